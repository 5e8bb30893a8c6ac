#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "convert/paper/PaperUserConfig.h"
#include "convert/treeReader.h"
#include "settings/inspect/InspectSettings.h"

// The Paper conversion as data: five scalar steps, then seventeen switch steps, each with the
// ranked lists it applies when its sub-section is enabled. convertPaperUserConfig walks these
// tables in order; they also tell a reader which parameter went where and by what rule.

// How a step turns a parameter node into the value it writes (v: the node's value).
enum class PaperValueRule {
  kFloatWidened,   // f(v), widened back for a double setting
  kThousandth,     // v / 1000 in double, not rounded
  kFloat,          // f(v)
  kMergeType,      // enum text folded to lower case: "none" 0, "sametype" 1, "priority" 2
  kLength,         // f(v / 1000)
  kArea,           // f(v / 1000 / 1000)
  kOneMinusFloat,  // 1 - f(v), subtracted in float
  kFloatMinusOne,  // f(v) - 1, subtracted in float
  kTruncate,       // toward zero, clamped to the int32 range
};

// A rule's value, typed for the field it is meant for.
using PaperValue = std::variant<double, float, std::int32_t>;

// The value rule makes of node: nothing when the node is not usable for the rule (a DoubleNode,
// or an EnumNode for kMergeType) or the enum text names no merge mode.
std::optional<PaperValue> paperRuleValue(PaperValueRule rule, const ParamNodePtr& node);

// A settings field that a step writes, of one of the three value types. Called, it finds the
// field; a criterion field also takes the rank's entry (inserting a new one) and, for a field of
// a list element, first leaves that list exactly one element.
template <typename... Args>
using PaperFieldRef =
    std::variant<std::optional<double>& (*)(Args...), std::optional<float>& (*)(Args...),
                 std::optional<std::int32_t>& (*)(Args...)>;
using PaperSettingRef = PaperFieldRef<InspectSettings&>;
using PaperCriterionRef = PaperFieldRef<InspectSettings&, std::int32_t>;

using PaperNodeRef = const ParamNodePtr& (*)(const PaperUserConfig&);

struct PaperScalarStep {
  const char* section;
  const char* param;
  PaperNodeRef node;
  ParamUse use;
  const char* setting;  // its key path in the inspect settings
  PaperValueRule rule;
  PaperSettingRef field;
};

// One ranked list: each usable child of a known rank writes the rule's value of the child into
// target of that rank's criterion entry; a later child of a rank overwrites an earlier one.
struct PaperRankedList {
  const char* param;  // key inside the sub-section
  PaperNodeRef node;
  const char* target;  // key inside the criterion entry, e.g. "nick[0].disAbsolute"
  PaperValueRule rule;
  PaperCriterionRef field;
};

// The switch is always written with the sub-section's flag; the lists only when it is true.
struct PaperSwitchStep {
  const char* section;
  const char* subSection;
  bool (*flag)(const PaperUserConfig&);
  const char* setting;  // the switch's key path
  std::optional<bool>& (*switchField)(InspectSettings&);
  const char* criterionMap;  // key path of the criterion map the lists write into
  std::vector<PaperRankedList> lists;
};

const std::vector<PaperScalarStep>& paperScalarSteps();
const std::vector<PaperSwitchStep>& paperSwitchSteps();
