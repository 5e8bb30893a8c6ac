/*
 * Answers, for either variant, which settings a parameter or a sub-section's switches go to, by
 * searching the variant's step lists on every call. A parameter and a step are matched through the
 * record member both refer to: each is applied to the same throwaway record and the resulting
 * addresses are compared. A copper step may also hand its sub-section to a named procedure, so the
 * copper search has a second stage that goes by section and sub-section keys. The paper search
 * goes by the member alone, trying scalar steps before ranked lists.
 */
#include "explain/variantTables.h"

#include <cstring>

#include "convert/copper/convertCopperUserConfig.h"
#include "convert/paper/paperSteps.h"
#include "settings/learn/LearnSettings.h"
#include "settings/numbers.h"
#include "usercfg/paramParser.h"

namespace explain {

namespace {

// Null stands for a key that is absent: two nulls match, and strcmp never receives one.
bool sameKey(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return std::strcmp(a, b) == 0;
}

// The words of enum parameters that a named procedure, not a value step, looks up.
const std::vector<EnumWord>* procedureWords(void (*procedure)(InspectSettings&,
                                                              const CopperUserConfig&)) {
  // The procedure is recognised by its address, so another one that looks up enum words needs its
  // own line here; without it, null is returned and the role gets no words from the procedure.
  if (procedure == &copper::applyOxideLevels) return &copper::oxideLevels();
  return nullptr;
}

template <class Record>
bool feedsLearnSetting(const ParamSpec<Record>& param) {
  // No value is read from this record. It only gives both sides a common object, so that equal
  // addresses mean the same member.
  Record probe;
  return &param.member(probe) == &probe.general.contourizeMiddleThreshold;
}

}  // namespace

const TreeSpec<CopperUserConfig>& VariantTables<CopperUserConfig>::tree() {
  return copperUserConfigTree();
}

CopperUserConfig VariantTables<CopperUserConfig>::read(const nlohmann::json& userConfig) {
  return readCopperUserConfig(userConfig);
}

void VariantTables<CopperUserConfig>::convert(InspectSettings& settings,
                                              const CopperUserConfig& config) {
  convertCopperUserConfig(settings, config);
}

ParamRole VariantTables<CopperUserConfig>::role(const char* section, const char* subSection,
                                                const ParamSpec<CopperUserConfig>& param) {
  ParamRole role;
  role.learn = feedsLearnSetting(param);
  CopperUserConfig probe;
  // This address must come from the same probe that the steps are applied to below; members of two
  // different records would never compare equal.
  const ParamNodePtr* member = &param.member(probe);
  for (const copper::Step& step : copper::conversionSteps()) {
    for (const copper::ValueStep& value : step.values) {
      if (&value.node(probe) != member) continue;
      for (const copper::ValueTarget& target : value.targets) role.targets.push_back(target.key);
      role.words = value.words;
      // The first value step that reads the member settles the role, so later steps and the
      // procedures are not consulted.
      return role;
    }
  }
  // Procedures are searched only for a parameter of a sub-section; a section's own parameter that
  // no value step reads returns here without targets.
  if (subSection == nullptr) return role;
  for (const copper::Step& step : copper::conversionSteps()) {
    if (step.procedure == nullptr || !sameKey(step.section, section) ||
        !sameKey(step.subSection, subSection)) {
      continue;
    }
    // The loop goes on after a match, so with several procedures at one sub-section the last name
    // stays.
    role.procedure = step.procedureName;
    if (param.use == ParamUse::kEnum) {
      if (const auto* words = procedureWords(step.procedure)) role.words = *words;
    }
  }
  return role;
}

// A null subSection selects the steps that have none themselves, so the switches of a section as a
// whole can be asked for too.
std::vector<std::string> VariantTables<CopperUserConfig>::switches(const char* section,
                                                                   const char* subSection) {
  std::vector<std::string> keys;
  for (const copper::Step& step : copper::conversionSteps()) {
    if (!sameKey(step.section, section) || !sameKey(step.subSection, subSection)) continue;
    for (const copper::SwitchTarget& target : step.switches) keys.push_back(target.key);
  }
  return keys;
}

const TreeSpec<PaperUserConfig>& VariantTables<PaperUserConfig>::tree() {
  return paperUserConfigTree();
}

PaperUserConfig VariantTables<PaperUserConfig>::read(const nlohmann::json& userConfig) {
  return readPaperUserConfig(userConfig);
}

void VariantTables<PaperUserConfig>::convert(InspectSettings& settings,
                                             const PaperUserConfig& config) {
  convertPaperUserConfig(settings, config);
}

ParamRole VariantTables<PaperUserConfig>::role(const char* /*section*/, const char* /*subSection*/,
                                               const ParamSpec<PaperUserConfig>& param) {
  ParamRole role;
  role.learn = feedsLearnSetting(param);
  PaperUserConfig probe;
  const ParamNodePtr* member = &param.member(probe);
  for (const PaperScalarStep& step : paperScalarSteps()) {
    if (&step.node(probe) != member) continue;
    role.targets.push_back(step.setting);
    // Words are filled in only for the merge type rule; a scalar step with another rule leaves
    // them untouched.
    if (step.rule == PaperValueRule::kMergeType) role.words = mergeTypeWords();
    return role;
  }
  // Unlike the scalar search, this one does not stop at a match: every list that reads the member
  // adds a target. A criterionMap "M" with a list target "t" gives "M.{rank}.t".
  for (const PaperSwitchStep& step : paperSwitchSteps()) {
    for (const PaperRankedList& list : step.lists) {
      if (&list.node(probe) != member) continue;
      role.ranked = true;
      role.targets.push_back(std::string(step.criterionMap) + ".{rank}." + list.target);
    }
  }
  return role;
}

std::vector<std::string> VariantTables<PaperUserConfig>::switches(const char* section,
                                                                  const char* subSection) {
  std::vector<std::string> keys;
  for (const PaperSwitchStep& step : paperSwitchSteps()) {
    if (sameKey(step.section, section) && sameKey(step.subSection, subSection)) {
      // A paper switch step carries a single setting, so each matching step adds exactly one key,
      // in step order.
      keys.push_back(step.setting);
    }
  }
  return keys;
}

const char* kindName(std::int32_t type) {
  switch (type) {
    case kBoolNode:
      return "BOOL";
    case kEnumNode:
      return "ENUM";
    case kDoubleNode:
      return "DOUBLE";
    case kDoubleRangeNode:
      return "DOUBLE_RANGE";
    case kSectionNode:
      return "SECTION";
    case kArrayNode:
      return "ARRAY";
    // The parameter is a plain integer and can hold codes outside the cases above; they still get
    // a printable text.
    default:
      return "?";
  }
}

std::int32_t kindFor(ParamUse use) {
  switch (use) {
    case ParamUse::kEnum:
      return kEnumNode;
    case ParamUse::kDouble:
      return kDoubleNode;
    case ParamUse::kDoubleRange:
      return kDoubleRangeNode;
    case ParamUse::kRankedList:
    case ParamUse::kRangeList:
      return kArrayNode;
    // Leaves the switch for the 0 below, which is also the result for a value that matches no
    // case.
    case ParamUse::kUnused:
      break;
  }
  return 0;
}

}  // namespace explain
