#pragma once

#include <string>

#include "explain/fieldListing.h"

struct InspectSettings;
struct LearnSettings;

// What `paramtrans --explain` says about the two settings documents: how each was loaded (and
// where a load stopped), which of its members no record knows, and which fields the run changed.
// Everything is derived from the documents' field lists through the visitors of fieldListing.h.

namespace paramtrans::explain {

Listing listFields(const InspectSettings& settings);
Listing listFields(const LearnSettings& settings);

// The written value of the field at path in listing, or nothing (absent, or no such field).
std::optional<Json> listedValue(const Listing& listing, const std::string& path);

// One JSON object per changed field of after against before, in field-list order:
// {"key", "kind": "value" | "entry" | "list", "old"/"new" (omitted when absent) or
// "oldSize"/"newSize", "written", "line"}. An entry that before lacks is compared with its
// new-entry defaults; a list of another length is reported once, then its elements.
Json diffListings(const Listing& before, const Listing& after);

// Loads the document at path into record as the settings store does (a missing file leaves
// the defaults; a load error keeps what was read before it) without logging, and describes the
// outcome: {"file", "path", "state": "missing" | "unreadable" | "invalid" | "stopped" |
// "loaded", "stoppedAt", "error", "line", "notCarried": [{"key", "at", "reason", "line"}],
// "renamed": [{"key", "as", "line"}]}. "at" is the key path as its keys and indices; "reason"
// is "unknown-member", "no-rank", "other-name" (an entry read under a name the writer does not
// use), "not-an-object", "never-read", "not-a-list" or "not-read" (a section under the name it
// is written as). document is the file as it stands: null when it is missing or not JSON.
Json loadAndExplain(const std::string& path, InspectSettings& record, Json& document);
Json loadAndExplain(const std::string& path, LearnSettings& record, Json& document);

// One JSON object per difference between the document as it stands in the settings folder
// (file, loaded: what loadAndExplain said of it) and the document written from after, in
// field-list order, then the members of the file that are not carried as they stand:
// {"key", "kind": "value" | "entry" | "list" | "removed" | "document", "old"/"new" (omitted
// when absent) or
// "oldSize"/"newSize", "writtenAs" (a value written under another section's name), "written",
// "line"}. asRead is the record as loaded, before the translation: a value the translation left
// as loaded says why it is not the file's. A 32-bit float that reads as the written one is no
// difference. An entry the file lacks is reported once and its fields compared with what it
// started from; an entry that RankOptions cannot name is compared with asRead. A document the
// folder does not hold (missing, unreadable or not JSON) is one "document" change, and its
// fields are compared with asRead, the defaults.
Json diffWithFile(const Json& file, const Json& loaded, const Listing& asRead, const Listing& after,
                  const Json& written);

// Whether the file at path exists and can be read, found out without a log line: the loaders
// log a file they cannot open, and an explanation logs nothing.
bool readable(const std::string& path);

// "absent" or the JSON text of a value.
std::string showValue(const std::optional<Json>& value);
// The same for a field's value; a 32-bit float field (single) by the shortest text that reads
// back as the same float, as the user would write it.
std::string showValue(const std::optional<Json>& value, bool single);

}  // namespace paramtrans::explain

namespace paramtrans::explain {

// "null", "a boolean", "a number", "a string", "an array", "an object".
const char* describeType(const Json& value);

}  // namespace paramtrans::explain
