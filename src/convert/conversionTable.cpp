#include "convert/conversionTable.h"

#include "settings/numbers.h"
#include "text/asciiCase.h"

namespace paramtrans::convert {

using settings::clampToInt32;
using settings::InspectSettings;
using settings::roundThroughFloat;
using settings::roundToFloat;
using text::equalsIgnoreCaseAscii;

RuleValue numberRuleValue(Rule rule, double v) {
  switch (rule) {
    case Rule::kThroughFloat:
      return roundThroughFloat(v);
    case Rule::kThousandth:
      return v / kLengthScale;
    case Rule::kAsGiven:
      return v;
    case Rule::kFloat:
      return roundToFloat(v);
    case Rule::kLength:
      return roundToFloat(v / kLengthScale);
    case Rule::kArea:
      return roundToFloat(v / kLengthScale / kLengthScale);
    case Rule::kOneMinusFloat:
      return 1.0f - roundToFloat(v);
    case Rule::kFloatMinusOne:
      return roundToFloat(v) - 1.0f;
    case Rule::kTruncate:
    case Rule::kWord:
      break;
  }
  return clampToInt32(v);
}

void store(InspectSettings& settings, const AnyTarget& target, std::int32_t rank,
           const RuleValue& value) {
  std::visit(
      [&](const auto& typed) {
        using T = typename std::decay_t<decltype(typed)>::Value;
        // The factories pair each rule with targets of its type, so the value always fits.
        if (const T* v = std::get_if<T>(&value)) typed.field(settings, rank) = *v;
      },
      target);
}

std::int32_t findRankValue(const InspectSettings& settings, const std::string& rankName) {
  // The table is ordered by exact name, so a case-blind match has to walk it.
  for (const auto& [name, value] : settings.rankOptions) {
    if (equalsIgnoreCaseAscii(name, rankName)) return value;
  }
  return kNoRankValue;
}

}  // namespace paramtrans::convert
