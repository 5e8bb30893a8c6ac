/*
 * Answers where each parameter and each sub-section switch of a variant's user config ends up, by
 * joining the variant's tree with its conversion table. The per-variant sources supply those two,
 * and the templates do the same work on either. Parameter roles are worked out together on the
 * first request and looked up from then on, while switch keys are gathered anew on each call. Tree
 * entries are recognised by address, so a caller must pass a parameter taken from the variant's
 * own tree, not a copy of it.
 */
#include "explain/tables/variantTables.h"

#include <cstring>
#include <map>
#include <stdexcept>

#include "convert/copper/convertCopperUserConfig.h"
#include "convert/paper/convertPaperUserConfig.h"
#include "convert/targetPaths.h"
#include "settings/learn/LearnSettings.h"
#include "settings/numbers.h"
#include "usercfg/nodeKinds.h"
#include "usercfg/paramParser.h"

namespace paramtrans::explain {

using convert::CopperUserConfig;
using convert::copperUserConfigTree;
using convert::PaperUserConfig;
using convert::paperUserConfigTree;
using convert::ParamSpec;
using convert::ParamUse;
using convert::readCopperUserConfig;
using convert::readPaperUserConfig;
using convert::TreeSpec;
using usercfg::NodeType;

namespace {

namespace convert = paramtrans::convert;

// Two null keys count as equal and a null never equals a text. The null test comes first because
// strcmp must not be given a null pointer.
bool sameKey(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return std::strcmp(a, b) == 0;
}

// Compares addresses, not keys, so param has to be the very entry that the learn values point to;
// an equal copy gives false.
template <class Record>
bool feedsLearnSetting(const convert::ConversionTable<Record>& table,
                       const ParamSpec<Record>& param) {
  for (const convert::LearnValue<Record>& value : table.learnValues()) {
    if (value.treeParam == &param) return true;
  }
  return false;
}

// A step placed on a section alone has no subSection and never matches, whatever is asked. The
// null test must stay first, since the key is read through that pointer. The section is read
// without a test, so a step that names a sub-section must have its section too.
template <class Record>
bool atSubSection(const convert::Step<Record>& step, const char* section, const char* subSection) {
  return step.subSection != nullptr && sameKey(step.section->key, section) &&
         sameKey(step.subSection->key, subSection);
}

// With mapPath "A.b" and itemPath "c", a ranked parameter gives "A.b.{rank}.c" and any other
// "A.b[0].c".
std::string targetText(const paramtrans::settings::FieldPath& path, bool ranked) {
  if (!path.inItem) return path.path;
  return path.mapPath + (ranked ? ".{rank}." : "[0].") + path.itemPath;
}

// The role of every parameter of the tree, from one walk of the table's steps: the targets of
// the value steps that read it, in the steps' order, and for a sub-section's parameter that no
// value step reads, the named procedure of its sub-section.
template <class Record>
std::map<const ParamSpec<Record>*, ParamRole> rolesOf(
    const TreeSpec<Record>& tree, const convert::ConversionTable<Record>& table) {
  std::map<const ParamSpec<Record>*, ParamRole> roles;
  const auto add = [&](const ParamSpec<Record>& param) {
    ParamRole& role = roles[&param];
    role.learn = feedsLearnSetting(table, param);
    role.ranked = param.use == ParamUse::kRankedList;
  };
  // Every tree parameter gets its entry before any step is looked at, so one that no step reads
  // still has a role, and ranked is already set when the target texts are built from it.
  for (const convert::SectionSpec<Record>& section : tree) {
    for (const ParamSpec<Record>& param : section.params) add(param);
    for (const convert::SubSectionSpec<Record>& sub : section.subSections) {
      for (const ParamSpec<Record>& param : sub.params) add(param);
    }
  }
  for (const convert::Step<Record>& step : table.steps()) {
    for (const convert::Value<Record>& value : step.values) {
      const auto found = roles.find(value.treeParam);
      if (found == roles.end()) continue;
      ParamRole& role = found->second;
      for (const convert::AnyTarget& target : value.targets) {
        role.paths.push_back(convert::keyPathOf(target));
        role.targets.push_back(targetText(role.paths.back(), role.ranked));
      }
      // A value without words leaves those of an earlier value in place; when several bring words,
      // the last one's stay.
      if (value.words != nullptr) role.words = *value.words;
    }
  }
  // This pass must come after the one above: empty paths mean that no value step reads the
  // parameter only once all steps have been seen. Parameters that sit directly in a section are
  // not visited, so they never get a procedure.
  for (const convert::SectionSpec<Record>& section : tree) {
    for (const convert::SubSectionSpec<Record>& sub : section.subSections) {
      for (const convert::Step<Record>& step : table.steps()) {
        if (step.procedure.run == nullptr || !atSubSection(step, section.key, sub.key)) continue;
        for (const ParamSpec<Record>& param : sub.params) {
          ParamRole& role = roles[&param];
          if (!role.paths.empty()) continue;
          role.procedure = step.procedure.name;
          if (param.use == ParamUse::kEnum && step.procedure.words != nullptr) {
            role.words = *step.procedure.words;
          }
        }
      }
    }
  }
  return roles;
}

// Throws instead of handing out an empty role, so a parameter from outside the tree is not
// mistaken for one that sets nothing.
template <class Record>
const ParamRole& roleOf(const std::map<const ParamSpec<Record>*, ParamRole>& roles,
                        const ParamSpec<Record>& param) {
  const auto found = roles.find(&param);
  if (found == roles.end())
    throw std::logic_error(std::string("\"") + param.key + "\" is not in the tree");
  return found->second;
}

// Keys come in the order of the steps and, within a step, of its switches. Repeated keys are kept,
// and a sub-section without switches gives an empty list.
template <class Record>
std::vector<std::string> switchesIn(const convert::ConversionTable<Record>& table,
                                    const char* section, const char* subSection) {
  std::vector<std::string> keys;
  for (const convert::Step<Record>& step : table.steps()) {
    if (!atSubSection(step, section, subSection)) continue;
    for (const convert::Target<bool>& target : step.switches) {
      keys.push_back(convert::keyPathOf(target).path);
    }
  }
  return keys;
}

}  // namespace

const std::string& learnTarget() {
  static const std::string key =
      convert::keyPathOf(convert::copper::conversionTable().learnValues().at(0).target).path;
  return key;
}

const TreeSpec<CopperUserConfig>& VariantSources<CopperUserConfig>::tree() {
  return copperUserConfigTree();
}

CopperUserConfig VariantSources<CopperUserConfig>::read(const nlohmann::json& userConfig) {
  return readCopperUserConfig(userConfig);
}

CopperUserConfig VariantSources<CopperUserConfig>::readStaged(
    const usercfg::StagedUserConfig& userConfig) {
  return convert::readStagedCopperUserConfig(userConfig);
}

const convert::ConversionTable<CopperUserConfig>& VariantSources<CopperUserConfig>::table() {
  return convert::copper::conversionTable();
}

const TreeSpec<PaperUserConfig>& VariantSources<PaperUserConfig>::tree() {
  return paperUserConfigTree();
}

PaperUserConfig VariantSources<PaperUserConfig>::read(const nlohmann::json& userConfig) {
  return readPaperUserConfig(userConfig);
}

PaperUserConfig VariantSources<PaperUserConfig>::readStaged(
    const usercfg::StagedUserConfig& userConfig) {
  return convert::readStagedPaperUserConfig(userConfig);
}

const convert::ConversionTable<PaperUserConfig>& VariantSources<PaperUserConfig>::table() {
  return convert::paper::conversionTable();
}

template <class Record>
const ParamRole& VariantTables<Record>::role(const ParamSpec<Record>& param) {
  // There is one index per Record type, never changed after it is built, so the returned
  // references stay valid. Its keys are addresses inside the tree, which therefore has to stay in
  // place as long as the index is used.
  static const auto roles =
      rolesOf(VariantSources<Record>::tree(), VariantSources<Record>::table());
  return roleOf(roles, param);
}

template <class Record>
std::vector<std::string> VariantTables<Record>::switches(const char* section,
                                                         const char* subSection) {
  return switchesIn(VariantSources<Record>::table(), section, subSection);
}

// The member templates are defined in this source file, so other sources can link to them only for
// the variants instantiated here; a further variant needs its own line.
template struct VariantTables<CopperUserConfig>;
template struct VariantTables<PaperUserConfig>;

const char* kindName(usercfg::NodeType type) {
  const paramtrans::usercfg::NodeKind* kind = paramtrans::usercfg::nodeKindOf(type);
  return kind == nullptr ? "?" : kind->name;
}

usercfg::NodeType kindFor(ParamUse use) {
  // Without a default label, a compiler that checks enum switches can point out a use that was
  // added without a kind.
  switch (use) {
    case ParamUse::kEnum:
      return NodeType::kEnum;
    case ParamUse::kDouble:
      return NodeType::kDouble;
    case ParamUse::kDoubleRange:
      return NodeType::kDoubleRange;
    case ParamUse::kRankedList:
    case ParamUse::kRangeList:
      return NodeType::kArray;
    case ParamUse::kUnused:
      break;
  }
  // kUnused needs no kind and is never asked; a node without "ValueType" is a DOUBLE.
  return usercfg::NodeType::kDouble;
}

}  // namespace paramtrans::explain
