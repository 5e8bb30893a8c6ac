#pragma once

#include <string>

#include "explain/documents/fieldListing.h"
#include "explain/report/report.h"

#include <vector>

#include "settings/inspect/InspectSettings.h"
#include "settings/learn/LearnSettings.h"

// How a settings document loaded, as `paramtrans --explain` says it: where a load stopped,
// which of its members no record field takes as they stand, and which sections are read under
// one name and written under another. Derived from the documents' field lists.

namespace paramtrans::explain {

using settings::InspectSettings;
using settings::LearnSettings;

// Loads the document at path into record as the settings store does (a missing file leaves
// the defaults; a load error keeps what was read before it) without logging, and describes the
// outcome. document is the file as it stands: null when it is missing or not JSON.
DocumentLoad loadAndExplain(const std::string& path, InspectSettings& record, Json& document);
DocumentLoad loadAndExplain(const std::string& path, LearnSettings& record, Json& document);

// Both documents of a settings folder as loadAndExplain loads them: the records and the files.
struct SettingsFolder {
  InspectSettings inspect;
  LearnSettings learn;
  Json inspectFile;
  Json learnFile;
};
// Loads both documents of settingsDir, the inspect document first, and appends what each load
// did to documents.
SettingsFolder loadFolderAndExplain(const std::string& settingsDir,
                                    std::vector<DocumentLoad>& documents);

// Whether the file at path exists and can be read, found out without a log line: the loaders
// log a file they cannot open, and an explanation logs nothing.
bool readable(const std::string& path);
// The same probe that keeps the text it read: the whole text of the file at path into text,
// or false without a log line.
bool readText(const std::string& path, std::string& text);

}  // namespace paramtrans::explain
