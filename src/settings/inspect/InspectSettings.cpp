#include "settings/inspect/InspectSettings.h"

#include <string>

#include "settings/documentText.h"
#include "settings/inspect/inspectSettingsFields.h"
#include "settings/readingRules.h"
#include "settings/stagedReader.h"

namespace paramtrans::settings {

void FieldRule<RankOptions>::read(const Json& v, RankOptions& ranks) {
  ranks.clear();
  // items() names an array's elements by their index and a lone number by "".
  for (const auto& item : v.items()) ranks[item.key()] = reading::int32(item.value());
}

Json FieldRule<RankOptions>::write(const RankOptions& ranks) {
  Json table = Json::object();
  for (const auto& [name, rank] : ranks) table[name] = writing::value(rank);
  return table;
}

}  // namespace paramtrans::settings

const std::string* rankName(const RankOptions& ranks, std::int32_t rank) {
  for (const auto& [name, value] : ranks) {
    if (value == rank) return name.empty() ? nullptr : &name;
  }
  return nullptr;
}

bool inspectSettingsToJson(const InspectSettings& settings, Json& target) {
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
