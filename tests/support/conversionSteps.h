#pragma once

#include <string>
#include <variant>

#include "convert/conversionTable.h"

namespace testing_support {

// A step as the documented run order names it: "Section/SubSection" for a step that hangs on a
// sub-section, else its procedure's name, else the keys of its parameters.
template <class Record>
std::string stepName(const paramtrans::convert::Step<Record>& step) {
  if (step.subSection != nullptr) {
    return std::string(step.section->key) + "/" + step.subSection->key;
  }
  if (step.procedure.name != nullptr) return step.procedure.name;
  std::string name;
  for (const auto& value : step.values)
    name += (name.empty() ? "" : "+") + std::string(value.treeParam->key);
  return name;
}

// Whether the rule of value makes values of the type its target stores.
template <class Record>
bool ruleFitsTargets(const paramtrans::convert::Value<Record>& value) {
  using paramtrans::convert::Rule;
  const paramtrans::convert::RuleValue made =
      value.rule == Rule::kWord ? paramtrans::convert::RuleValue(std::int32_t{0})
                                : paramtrans::convert::numberRuleValue(value.rule, 1.0);
  for (const auto& target : value.targets) {
    if (target.index() != made.index()) return false;
  }
  return true;
}

}  // namespace testing_support
