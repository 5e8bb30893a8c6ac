#include "explain/findings/mistakeScreen.h"

#include <exception>
#include <set>
#include <vector>

#include "convert/conversionTable.h"
#include "entry/importUserConfig.h"
#include "explain/findings/clamping.h"
#include "explain/tables/variantTables.h"
#include "settings/inspect/InspectSettings.h"
#include "text/asciiCase.h"
#include "usercfg/stagedUserConfig.h"

namespace paramtrans::explain {

using convert::CopperUserConfig;
using convert::PaperUserConfig;
using convert::ParamSpec;
using convert::ParamUse;
using convert::SectionItem;
using convert::SectionSpec;
using convert::SubSectionSpec;
using convert::wordValue;
using settings::InspectSettings;
using text::toLowerAscii;
using usercfg::asArrayNode;
using usercfg::asEnumNode;
using usercfg::NodeType;
using usercfg::ParamNodePtr;
using usercfg::SectionNode;

namespace {

using usercfg::JsonShape;
using usercfg::StagedUserConfig;
using usercfg::StagedValue;

// The member lookup searches objects, null and empty arrays; anything else raises its error.
bool searchable(const StagedValue& value) {
  const JsonShape shape = value.shape();
  return shape == JsonShape::kObject || shape == JsonShape::kNull ||
         shape == JsonShape::kEmptyArray;
}

// Whether every member given in an object is one of keys, those that this variant's tree names
// there: a member that only the other variant reads is a mistake here (one that neither reads
// is a stray member, counted by the staging). keys must all be members of the staging's schema.
bool givesOnly(const StagedValue& object, const std::vector<const char*>& keys) {
  std::size_t given = 0;
  for (const char* key : keys) given += object.find(key).given() ? 1 : 0;
  return object.givenMembers() == given;
}

// Whether a node is usable as the kind needed: the typed cast yields it, with a value.
bool usable(const ParamNodePtr& node, NodeType needed) {
  return node && node->type == needed && node->valid;
}

// The parameters whose values the conversion skipped, for whatever reason, or clamped.
template <class Record>
class SkipTrace : public convert::ConversionObserver<Record> {
 public:
  explicit SkipTrace(const Record& record) : record_(record) {}
  void skipped(const convert::Step<Record>&, const convert::Value<Record>& value, convert::Skip,
               std::size_t) override {
    params.insert(value.treeParam);
  }
  void wrote(const convert::Step<Record>&, const convert::Value<Record>& value,
             const convert::AnyTarget& target, std::int32_t, std::size_t child) override {
    if (writeClamps(value, target, record_, child)) params.insert(value.treeParam);
  }
  std::set<const ParamSpec<Record>*> params;

 private:
  const Record& record_;
};

// The walk of explainTranslation's findings, asking of each place only whether a mistake could
// be found there. Every check errs towards "may hold one".
template <class Record>
class Screen {
  using Tables = VariantTables<Record>;

 public:
  Screen(const StagedUserConfig& userConfig, const InspectSettings& loaded,
         const std::string& lowerVersion)
      : record_(Tables::readStaged(userConfig)), trace_(record_) {
    InspectSettings settings = loaded;
    settings.version = lowerVersion;
    convert::runConversion(Tables::table(), settings, record_, &trace_);
    for (const ParamSpec<Record>* param : clampedLearnValues(Tables::table(), record_)) {
      trace_.params.insert(param);
    }
  }

  bool mayHoldMistakes(const StagedValue& root) {
    std::vector<const char*> rootKeys = {"Version"};
    for (const SectionSpec<Record>& section : Tables::tree()) rootKeys.push_back(section.key);
    if (!givesOnly(root, rootKeys)) return true;
    for (const SectionSpec<Record>& section : Tables::tree()) {
      const StagedValue value = root.find(section.key);
      if (value.is_null()) continue;
      if (!searchable(value)) return true;
      std::vector<const char*> keys;
      for (const SectionItem<Record>& item : section.items()) {
        keys.push_back(item.sub ? item.sub->key : item.param->key);
      }
      if (!givesOnly(value, keys)) return true;
      for (const SectionItem<Record>& item : section.items()) {
        const bool found = item.param != nullptr ? paramMayHoldMistakes(*item.param, value)
                                                 : subSectionMayHoldMistakes(*item.sub, value);
        if (found) return true;
      }
    }
    return false;
  }

 private:
  bool subSectionMayHoldMistakes(const SubSectionSpec<Record>& sub, const StagedValue& section) {
    const StagedValue value = section.find(sub.key);
    if (value.is_null()) return false;
    if (!searchable(value)) return true;
    std::vector<const char*> keys = {"Enable"};
    for (const ParamSpec<Record>& param : sub.params) keys.push_back(param.key);
    if (!givesOnly(value, keys)) return true;
    // A switch that the variant reads must be a boolean; a disabled sub-section's parameters
    // are only searched.
    const StagedValue enable = value.find("Enable");
    if (sub.flagUsed && !enable.is_boolean()) return true;
    const bool enabled = !sub.flagUsed || enable.flag();
    for (const ParamSpec<Record>& param : sub.params) {
      if (!enabled) {
        if (!searchable(value.find(param.key))) return true;
      } else if (paramMayHoldMistakes(param, value)) {
        return true;
      }
    }
    return false;
  }

  bool paramMayHoldMistakes(const ParamSpec<Record>& param, const StagedValue& container) {
    const StagedValue value = container.find(param.key);
    if (value.is_null()) return false;
    if (!searchable(value)) return true;
    // What a node holds besides what its kind reads is a stray member of the staging.
    if (param.use == ParamUse::kUnused) return false;
    const ParamNodePtr& node = param.member(record_);
    if (!usable(node, kindFor(param.use))) return true;
    // An unknown word, rank or child, or a number clamped.
    if (trace_.params.count(&param) != 0) return true;
    if (param.use == ParamUse::kEnum) {
      // A named procedure's words are its own; a value step tells its unknown words.
      const ParamRole role = Tables::role(param);
      if (role.paths.empty() && !wordValue(role.words, asEnumNode(node)->value)) return true;
    } else if (param.use == ParamUse::kRangeList) {
      for (const ParamNodePtr& child : asArrayNode(node)->children) {
        if (!usable(child, NodeType::kSection)) return true;
        const auto& section = static_cast<const SectionNode&>(*child);
        if (!usable(section.range, NodeType::kDoubleRange) ||
            !usable(section.value, NodeType::kDoubleRange))
          return true;
      }
    }
    return false;
  }

  Record record_;
  SkipTrace<Record> trace_;
};

template <class Record>
bool screened(const StagedUserConfig& userConfig, const InspectSettings& loaded,
              const std::string& lowerVersion) {
  return Screen<Record>(userConfig, loaded, lowerVersion).mayHoldMistakes(userConfig.root());
}

}  // namespace

bool mayHoldMistakes(const StagedUserConfig& userConfig, const InspectSettings& loaded) {
  if (userConfig.hasStrayMembers()) return true;
  try {
    const StagedValue version = userConfig.root().find("Version");
    if (!version.is_string()) return true;
    const std::string lowerVersion = toLowerAscii(version.text());
    const UserConfigVariant* variant = findUserConfigVariant(lowerVersion);
    if (variant == nullptr) return true;
    if (variant->name == VariantTables<CopperUserConfig>::kName) {
      return screened<CopperUserConfig>(userConfig, loaded, lowerVersion);
    }
    if (variant->name == VariantTables<PaperUserConfig>::kName) {
      return screened<PaperUserConfig>(userConfig, loaded, lowerVersion);
    }
  } catch (const std::exception&) {
    // A value that cannot be searched: the translation stops, and is explained then.
  }
  return true;
}

}  // namespace paramtrans::explain
