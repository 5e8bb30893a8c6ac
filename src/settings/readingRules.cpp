/*
 * Turns JSON values into field values by strict type checks, and builds the JSON for pairs and
 * string lists. The scalar rules pick a conversion by the stored type of the value; the list rules
 * apply them to each element, and a refused type ends in typeMismatch(), which throws.
 */
#include "settings/readingRules.h"

#include "settings/numbers.h"

namespace paramtrans::settings::reading {

void typeMismatch(const char* expected, const Json& found) {
  throw Json::type_error::create(
      302, std::string("type must be ") + expected + ", but is " + found.type_name(), &found);
}

bool boolean(const Json& value) {
  if (!value.is_boolean()) typeMismatch("boolean", value);
  return value.get<bool>();
}

// Signed and unsigned integers are fetched as their own type: 2^63 read as signed would turn
// negative and clamp to the wrong end. 3000000000 gives 2147483647, and -3.9 gives -3.
std::int32_t int32(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_integer:
      return clampToInt32(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return clampToInt32(value.get<std::uint64_t>());
    case Json::value_t::number_float:
      return clampToInt32(value.get<double>());
    case Json::value_t::boolean:
      return value.get<bool>() ? 1 : 0;
    default:
      typeMismatch("number", value);
  }
}

float float32(const Json& value) {
  // An integer goes to float in one rounding: through double first, a value past 2^53 would
  // be rounded twice and could land on the wrong neighbour.
  switch (value.type()) {
    case Json::value_t::number_integer:
      return static_cast<float>(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return static_cast<float>(value.get<std::uint64_t>());
    case Json::value_t::number_float:
      return roundToFloat(value.get<double>());
    case Json::value_t::boolean:
      return value.get<bool>() ? 1.0f : 0.0f;
    default:
      typeMismatch("number", value);
  }
}

double float64(const Json& value) {
  if (!value.is_number()) typeMismatch("number", value);
  return value.get<double>();
}

std::string text(const Json& value) {
  if (!value.is_string()) typeMismatch("string", value);
  return value.get<std::string>();
}

// An empty array gives an empty list; the first element that is no string throws, and the partial
// list is lost.
std::vector<std::string> textList(const Json& value) {
  if (!value.is_array()) typeMismatch("array", value);
  std::vector<std::string> list;
  list.reserve(value.size());
  for (const Json& element : value) list.push_back(text(element));
  return list;
}

std::vector<std::int32_t> int32List(const Json& value) {
  if (!value.is_array()) typeMismatch("array", value);
  std::vector<std::int32_t> list;
  list.reserve(value.size());
  for (const Json& element : value) list.push_back(int32(element));
  return list;
}

// The test follows the rounding to float, so 0.5 is true but 1e-50, which rounds to zero, is
// false.
bool floatAsSwitch(const Json& value) {
  return float32(value) != 0.0f;
}

}  // namespace paramtrans::settings::reading

namespace paramtrans::settings::writing {

Json value(const std::pair<std::int32_t, std::int32_t>& v) {
  return Json::array({value(v.first), value(v.second)});
}

// Each half is widened to double, which is exact, so float32() gives back the same float.
Json value(const std::pair<float, float>& v) {
  return Json::array({value(v.first), value(v.second)});
}

// An empty vector becomes an empty array, not null, so textList() accepts it again.
Json value(const std::vector<std::string>& v) {
  return Json(v);
}

}  // namespace paramtrans::settings::writing
