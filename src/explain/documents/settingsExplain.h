#pragma once

#include <optional>
#include <string>

#include "explain/documents/fieldListing.h"

namespace paramtrans::settings {
struct InspectSettings;
struct LearnSettings;
}  // namespace paramtrans::settings

// The two settings records as `paramtrans --explain` lists and shows them: every field by its
// key path and written value, through the visitors of fieldListing.h. How a document loaded
// is documentLoad.h's; the written document against the file, documentDiff.h's.

namespace paramtrans::explain {

using settings::InspectSettings;
using settings::LearnSettings;

Listing listFields(const InspectSettings& settings);
Listing listFields(const LearnSettings& settings);
// Every field of settings to io, for a lister that hands its items on as they are made.
void listFields(const InspectSettings& settings, FieldLister& io);
void listFields(const LearnSettings& settings, FieldLister& io);

// The written value of the field at path in listing, or nothing (absent, or no such field).
std::optional<Json> listedValue(const Listing& listing, const std::string& path);

// "absent" or the JSON text of a value.
std::string showValue(const std::optional<Json>& value);
// The same for a field's value; a 32-bit float field (single) by the shortest text that reads
// back as the same float, as the user would write it.
std::string showValue(const std::optional<Json>& value, bool single);

// A value that a parameter set, given the user's number given (nullptr for none): where the
// setting holds the number only as a 32-bit float, both ("42.3 -> 42.29999923706055 (as
// float)"), else as showValue.
std::string showSetValue(const std::optional<Json>& value, bool single, const Json* given);

// "null", "a boolean", "a number", "a string", "an array", "an object".
const char* describeType(const Json& value);

}  // namespace paramtrans::explain
