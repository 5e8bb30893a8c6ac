/*
 * Builds the JSON nodes of a user config from plain numbers and words, each value node tagged with
 * a ValueType, so that tests can nest the calls into whole sections.
 */
#pragma once

#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

// User-config nodes as a Copper config writes them, for building test configs in place.
namespace copper_nodes {

using Json = nlohmann::json;

inline Json dbl(double v) {
  return {{"ValueType", "DOUBLE"}, {"Value", v}};
}
inline Json word(const std::string& v) {
  return {{"ValueType", "ENUM"}, {"Value", v}};
}
inline Json range(double low, double high) {
  return {{"ValueType", "DOUBLE_RANGE"}, {"Value", {low, high}}};
}
inline Json band(double rangeLow, double rangeHigh, double valueLow, double valueHigh) {
  return {{"ValueType", "SECTION"},
          {"Range", range(rangeLow, rangeHigh)},
          {"Value", range(valueLow, valueHigh)}};
}
inline Json list(std::initializer_list<Json> children) {
  // Starts as an explicit array so that a call with no children still gives an empty array and not
  // null.
  Json items = Json::array();
  for (const Json& child : children) items.push_back(child);
  return {{"ValueType", "ARRAY"}, {"Array", items}};
}
inline Json versionOnly() {
  return {{"Version", "Copper"}};
}

}  // namespace copper_nodes
