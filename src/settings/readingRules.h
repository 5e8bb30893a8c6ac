#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "jsonio/jsonBasics.h"
// How a settings document's member becomes a field value, one rule per value type. A member
// of a type the rule does not take raises the JSON library's type error 302 ("type must be
// number, but is string" and its siblings); a JSON null is such a type, not a missing member.
namespace paramtrans::settings::reading {

bool boolean(const Json& value);        // a JSON boolean
std::int32_t int32(const Json& value);  // any number, or a boolean as 0 or 1; clamped
float float32(const Json& value);       // any number, or a boolean as 0 or 1; f(x)
double float64(const Json& value);      // any number; a boolean is refused
std::string text(const Json& value);    // a JSON string
std::vector<std::string> textList(const Json& value);    // an array of strings
std::vector<std::int32_t> int32List(const Json& value);  // an array, each element int32()
bool floatAsSwitch(const Json& value);                   // read as float32(); true when not 0

// Raises the JSON library's type error 302 "type must be <expected>, but is <found>".
[[noreturn]] void typeMismatch(const char* expected, const Json& found);

}  // namespace paramtrans::settings::reading

// How a field value is stored in a settings document.
namespace paramtrans::settings::writing {

inline Json value(bool v) {
  return Json(v);
}
inline Json value(std::int32_t v) {
  return Json(static_cast<std::int64_t>(v));
}
inline Json value(float v) {
  return Json(static_cast<double>(v));
}
inline Json value(double v) {
  return Json(v);
}
inline Json value(const std::string& v) {
  return Json(v);
}
Json value(const std::pair<std::int32_t, std::int32_t>& v);
Json value(const std::pair<float, float>& v);
Json value(const std::vector<std::string>& v);

}  // namespace paramtrans::settings::writing
