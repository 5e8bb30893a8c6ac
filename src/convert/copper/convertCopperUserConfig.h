#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "convert/copper/CopperUserConfig.h"
#include "convert/enumWords.h"
#include "convert/treeReader.h"
#include "settings/inspect/InspectSettings.h"

// The Copper conversion as data: the steps in the order they run, each tied to its sub-section
// flag, the switches it writes, the parameters it reads and the settings they go to. One walker
// applies them; the few steps that are logic rather than a mapping name a short procedure.

namespace copper {

using SwitchField = std::optional<bool>& (*)(InspectSettings&);
using FloatField = std::optional<float>& (*)(InspectSettings&);
using DoubleField = std::optional<double>& (*)(InspectSettings&);
using Int32Field = std::optional<std::int32_t>& (*)(InspectSettings&);

struct SwitchTarget {
  const char* key;  // dotted key path in the inspect settings
  SwitchField field;
};

// A setting a value goes to. Criterion fields are named "Detector.criterions[0].field": only
// the rank-0 entry is written, and taking the field inserts the entry when the map lacks it.
struct ValueTarget {
  const char* key;
  std::variant<FloatField, DoubleField, Int32Field> field;
};

enum class ValueRule {
  kLengthToFloat,   // float f(v / 1000)
  kRatioToFloat,    // float f(v)
  kThroughFloat,    // double f(v), widened back
  kLengthAsDouble,  // double v / 1000, not rounded
  kAsGiven,         // double v, neither scaled nor rounded
  kWord,            // the text lower-cased and looked up among the step's words
};

using ::EnumWord;
using ::wordValue;

// One parameter of a step. A DOUBLE gives one target, a DOUBLE_RANGE two (low, then high), an
// ENUM one per target with the value of its word; a parameter that is not usable as `use`, or
// a word not listed, writes nothing.
struct ValueStep {
  const char* param;  // key inside the step's sub-section, or inside the section
  ParamUse use;
  const ParamNodePtr& (*node)(const CopperUserConfig&);
  ValueRule rule;
  std::vector<ValueTarget> targets;
  std::vector<EnumWord> words = {};
};

// A step writes each of its switches with its flag, in every case. Its procedure and then its
// values run when the flag is true; a step without a flag runs them always.
struct Step {
  int number;
  const char* section;
  const char* subSection;  // nullptr: no sub-section
  bool (*flag)(const CopperUserConfig&);
  std::vector<SwitchTarget> switches;
  std::vector<ValueStep> values;
  void (*procedure)(InspectSettings&, const CopperUserConfig&) = nullptr;
  const char* procedureName = nullptr;
};

// Steps 1 to 35 in the order they run.
const std::vector<Step>& conversionSteps();

void applyStep(InspectSettings& settings, const CopperUserConfig& config, const Step& step);

// The named procedures of the table.
void compareIslands(InspectSettings& settings, const CopperUserConfig& config);
void comparePinholes(InspectSettings& settings, const CopperUserConfig& config);
void applyOxideLevels(InspectSettings& settings, const CopperUserConfig& config);
void convertLineNickProt(InspectSettings& settings, const CopperUserConfig& config);
void convertLineWidths(InspectSettings& settings, const CopperUserConfig& config);
void convertPadNickProt(InspectSettings& settings, const CopperUserConfig& config);
void convertPadRadius(InspectSettings& settings, const CopperUserConfig& config);
void convertSmtNickProt(InspectSettings& settings, const CopperUserConfig& config);

// The oxide-filter level of each "Dishdown" / "Senstivety" word.
const std::vector<EnumWord>& oxideLevels();

}  // namespace copper
