#include "explain/documents/settingsExplain.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "explain/report/wording.h"
#include "settings/inspect/InspectSettings.h"
#include "settings/inspect/inspectSettingsFields.h"
#include "settings/learn/LearnSettings.h"
#include "settings/learn/learnSettingsFields.h"
#include "settings/numbers.h"

namespace paramtrans::explain {

using settings::InspectSettings;
using settings::LearnSettings;
using settings::mapInspectSettings;
using settings::mapLearnSettings;

namespace {

template <class Settings, class Map>
Listing listValues(const Settings& settings, Map map,
                   FieldLister::Mode mode = FieldLister::Mode::kValues) {
  Listing listing;
  FieldLister io(listing, mode);
  map(io, settings);
  return listing;
}

// A widened 32-bit float by the shortest text that reads back as the same float: 0.3 for
// 0.30000001192092896. Anything else as the document holds it.
std::string shortestFloat(const Json& value) {
  if (value.is_array()) {
    std::string text;
    for (const Json& item : value) text += (text.empty() ? "[" : ",") + shortestFloat(item);
    return text.empty() ? value.dump() : text + "]";
  }
  if (!value.is_number_float()) return value.dump();
  const double wide = value.get<double>();
  const float single = static_cast<float>(wide);
  if (!std::isfinite(wide) || static_cast<double>(single) != wide) return value.dump();
  // The fewest significant digits that read back as the float, then written as the documents
  // write a number: the double nearest those digits has them as its own shortest text, so
  // 70 is "70.0", not "7e+01".
  char text[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*e", digits - 1, wide);
    if (std::strtof(text, nullptr) == single) break;
  }
  return Json(std::strtod(text, nullptr)).dump();
}

bool isNumber(const std::optional<Json>& value) {
  return value && value->is_number();
}

}  // namespace

std::string showValue(const std::optional<Json>& value, bool single) {
  if (!value || !single) return showValue(value);
  return shortestFloat(*value);
}

std::string showSetValue(const std::optional<Json>& value, bool single, const Json* given) {
  const std::string shown = showValue(value, single);
  if (given == nullptr || !given->is_number() || !isNumber(value)) return shown;
  const double wanted = given->get<double>();
  const double held = value->get<double>();
  // A number the setting holds only to a float's precision: the text given, then the value.
  if (wanted == held || settings::roundToFloat(wanted) != settings::roundToFloat(held))
    return shown;
  const std::string givenText = given->dump();
  return givenText == shown ? shown : givenText + " -> " + shown + " (as float)";
}

const char* describeType(const Json& value) {
  using usercfg::JsonShape;
  switch (value.type()) {
    case Json::value_t::null:
      return describeShape(JsonShape::kNull);
    case Json::value_t::boolean:
      return describeShape(JsonShape::kBoolean);
    case Json::value_t::string:
      return describeShape(JsonShape::kString);
    case Json::value_t::array:
      return describeShape(JsonShape::kArray);
    case Json::value_t::object:
      return describeShape(JsonShape::kObject);
    default:
      return describeShape(JsonShape::kNumber);
  }
}

Listing listFields(const InspectSettings& settings) {
  return listValues(settings,
                    [](FieldLister& io, const InspectSettings& s) { mapInspectSettings(io, s); });
}

Listing listFields(const LearnSettings& settings) {
  return listValues(settings,
                    [](FieldLister& io, const LearnSettings& s) { mapLearnSettings(io, s); });
}

void listFields(const InspectSettings& settings, FieldLister& io) {
  mapInspectSettings(io, settings);
}

void listFields(const LearnSettings& settings, FieldLister& io) {
  mapLearnSettings(io, settings);
}

std::optional<Json> listedValue(const Listing& listing, const std::string& path) {
  for (const ListedItem& item : listing) {
    if (item.path == path) return item.value;
  }
  return std::nullopt;
}

std::string showValue(const std::optional<Json>& value) {
  return value ? value->dump() : "absent";
}

}  // namespace paramtrans::explain
