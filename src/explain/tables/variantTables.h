#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "convert/conversionTable.h"
#include "convert/copper/CopperUserConfig.h"
#include "convert/enumWords.h"
#include "convert/paper/PaperUserConfig.h"
#include "convert/treeReader.h"
#include "settings/fieldPaths.h"

namespace paramtrans::settings {
struct InspectSettings;
struct LearnSettings;
}  // namespace paramtrans::settings

// What each variant's tables say about one parameter or sub-section, gathered for the report
// and the schema: the tree gives the parameters and the node kind each needs; the conversion
// steps give the settings each parameter and switch goes to (their key paths from the field
// lists), and the enum words. A parameter is tied to its step by the tree's own entry, which
// the conversion table found by the record member.

namespace paramtrans::explain {

using convert::CopperUserConfig;
using convert::EnumWord;
using convert::PaperUserConfig;
using convert::ParamSpec;
using convert::ParamUse;
using convert::TreeSpec;

using settings::InspectSettings;
using settings::LearnSettings;

struct ParamRole {
  // The inspect settings it goes to, and the same as text: a criterion entry's field written
  // as "Detector.criterions[0].field" for the rank-0 entry, "Detector.criterions.{rank}.field"
  // for each child's rank when ranked.
  std::vector<paramtrans::settings::FieldPath> paths;
  std::vector<std::string> targets;
  bool ranked = false;          // per child rank
  std::vector<EnumWord> words;  // an enum parameter's words
  std::string procedure;        // a named step that reads the parameter itself
  bool learn = false;           // also sets the learn setting learnTarget()
};

// The key path of the one learn setting that a user config governs: the target of the learn
// value that both variants' tables share.
const std::string& learnTarget();

// What tells the variants apart: the name, the tree, the readers and the conversion table.
template <class Record>
struct VariantSources;

template <>
struct VariantSources<CopperUserConfig> {
  static constexpr const char* kName = "Copper";
  static const TreeSpec<CopperUserConfig>& tree();
  static CopperUserConfig read(const nlohmann::json& userConfig);
  static CopperUserConfig readStaged(const usercfg::StagedUserConfig& userConfig);
  static const paramtrans::convert::ConversionTable<CopperUserConfig>& table();
};

template <>
struct VariantSources<PaperUserConfig> {
  static constexpr const char* kName = "Paper";
  static const TreeSpec<PaperUserConfig>& tree();
  static PaperUserConfig read(const nlohmann::json& userConfig);
  static PaperUserConfig readStaged(const usercfg::StagedUserConfig& userConfig);
  static const paramtrans::convert::ConversionTable<PaperUserConfig>& table();
};

// A variant's tables, and what is worked out from them alike for each variant.
template <class Record>
struct VariantTables : VariantSources<Record> {
  // The role of a parameter of the tree, from an index built once.
  static const ParamRole& role(const ParamSpec<Record>& param);
  static std::vector<std::string> switches(const char* section, const char* subSection);
};

// "DOUBLE", "ENUM", ... for a node kind; "?" for none.
const char* kindName(usercfg::NodeType type);
// The node kind a use needs; not asked for kUnused, which needs none.
usercfg::NodeType kindFor(ParamUse use);

}  // namespace paramtrans::explain
