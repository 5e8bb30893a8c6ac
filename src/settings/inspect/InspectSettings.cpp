/*
 * Converts the inspect settings record to and from JSON, as document or text, by walking one field
 * list, mapInspectSettings, with a different visitor for each direction and form.
 */
#include "settings/inspect/InspectSettings.h"

#include <string>

#include "settings/documentText.h"
#include "settings/inspect/inspectSettingsFields.h"
#include "settings/stagedReader.h"

namespace paramtrans::settings {

bool inspectSettingsToJson(const InspectSettings& settings, Json& target) {
  // clear() keeps the JSON type: an object becomes {}, while 5 becomes 0 and is then replaced by
  // null below.
  target.clear();
  // A scalar or an array cannot take members; start such a target afresh so that writing
  // never fails.
  if (!target.is_object()) target = Json();
  paramtrans::settings::FieldWriter io(target);
  mapInspectSettings(io, settings);
  return true;
}

std::string inspectSettingsText(const InspectSettings& settings) {
  paramtrans::settings::DocumentParts parts;
  paramtrans::settings::TextWriter io(parts);
  mapInspectSettings(io, settings);
  return parts.text();
}

bool inspectSettingsFromJson(const Json& source, InspectSettings& settings) {
  // With a source that is not an object every lookup finds nothing, so the record stays unchanged.
  paramtrans::settings::FieldReader io(source);
  mapInspectSettings(io, settings);
  return true;
}

bool inspectSettingsFromText(const std::string& text, InspectSettings& settings,
                             std::string* stoppedAt) {
  paramtrans::settings::readStaged(
      text, settings, [](auto& io, InspectSettings& s) { mapInspectSettings(io, s); }, stoppedAt);
  return true;
}

}  // namespace paramtrans::settings
