#pragma once

#include <string>

#include "explain/fieldListing.h"
#include "explain/report.h"

namespace paramtrans::settings {
struct InspectSettings;
struct LearnSettings;
}  // namespace paramtrans::settings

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

// Whether the file at path exists and can be read, found out without a log line: the loaders
// log a file they cannot open, and an explanation logs nothing.
bool readable(const std::string& path);

}  // namespace paramtrans::explain
