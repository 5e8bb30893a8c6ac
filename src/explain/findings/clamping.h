#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <set>

#include "convert/conversionTable.h"
#include "usercfg/paramParser.h"

// A user's number past the range of the setting that takes it: the conversion writes the
// nearest end of the range (the largest float, the largest or smallest 32-bit integer), which
// the user did not give. The findings (userConfigFindings.cpp) find such numbers here, as each
// write is told.

namespace paramtrans::explain {

// Whether rule takes v past the range of its setting's type. A double setting takes any
// number; an enum's word is no number.
inline bool clampedByRule(convert::Rule rule, double v) {
  using convert::Rule;
  constexpr double kFloatMax = std::numeric_limits<float>::max();
  switch (rule) {
    case Rule::kThroughFloat:
    case Rule::kFloat:
    case Rule::kOneMinusFloat:
    case Rule::kFloatMinusOne:
      return std::fabs(v) > kFloatMax;
    case Rule::kLength:
      return std::fabs(v / convert::kLengthScale) > kFloatMax;
    case Rule::kArea:
      return std::fabs(v / convert::kLengthScale / convert::kLengthScale) > kFloatMax;
    case Rule::kTruncate:
      return v >= 2147483648.0 || v <= -2147483649.0;
    case Rule::kThousandth:
    case Rule::kAsGiven:
    case Rule::kWord:
      break;
  }
  return false;
}

// The name of the range that rule writes into: "32-bit float", "32-bit integer".
inline const char* clampedRange(convert::Rule rule) {
  return rule == convert::Rule::kTruncate ? "32-bit integer" : "32-bit float";
}

// The number of the user config that one write of value took: the node's, a range's low or
// high (by its target), a ranked list's child; nothing for an enum's word.
template <class Record>
std::optional<double> writtenNumber(const convert::Value<Record>& value,
                                    const convert::AnyTarget& target, const Record& config,
                                    std::size_t child) {
  const usercfg::ParamNodePtr& node = value.param(config);
  switch (value.treeParam->use) {
    case convert::ParamUse::kDouble:
      if (const auto d = usercfg::asDoubleNode(node)) return d->value;
      break;
    case convert::ParamUse::kDoubleRange:
      if (const auto r = usercfg::asDoubleRangeNode(node)) {
        return &target == &value.targets.at(0) ? r->low : r->high;
      }
      break;
    case convert::ParamUse::kRankedList:
      if (const auto array = usercfg::asArrayNode(node)) {
        if (child < array->children.size()) {
          if (const auto d = usercfg::asDoubleNode(array->children[child])) return d->value;
        }
      }
      break;
    default:
      break;
  }
  return std::nullopt;
}

// Whether this write of value clamped the user's number.
template <class Record>
bool writeClamps(const convert::Value<Record>& value, const convert::AnyTarget& target,
                 const Record& config, std::size_t child) {
  const std::optional<double> number = writtenNumber(value, target, config, child);
  return number && clampedByRule(value.rule, *number);
}

// The parameters whose learn value is clamped (a learn setting takes its number through a
// rule like any other setting).
template <class Record>
std::set<const convert::ParamSpec<Record>*> clampedLearnValues(
    const convert::ConversionTable<Record>& table, const Record& config) {
  std::set<const convert::ParamSpec<Record>*> clamped;
  for (const convert::LearnValue<Record>& value : table.learnValues()) {
    if (const auto d = usercfg::asDoubleNode(value.param(config))) {
      if (clampedByRule(value.rule, d->value)) clamped.insert(value.treeParam);
    }
  }
  return clamped;
}

}  // namespace paramtrans::explain
