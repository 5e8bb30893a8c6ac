#include "explain/findings/parameterReach.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <unordered_map>
#include <utility>

#include "convert/targetPaths.h"
#include "explain/documents/fieldListing.h"
#include "explain/documents/settingsExplain.h"
#include "explain/findings/clamping.h"
#include "settings/inspect/InspectSettings.h"
#include "settings/learn/LearnSettings.h"
#include "store/settingsStore.h"
#include "text/keyPath.h"
#include "usercfg/paramParser.h"

namespace paramtrans::explain {

using convert::CopperUserConfig;
using convert::PaperUserConfig;
using convert::ParamSpec;
using convert::SubSectionSpec;
using settings::InspectSettings;
using settings::LearnSettings;
using store::kInspectSettingsFileName;
using store::kLearnSettingsFileName;
using usercfg::ArrayNode;
using usercfg::findMemberIgnoreCase;
using usercfg::NodeType;
using usercfg::ParamNode;
using usercfg::ParamNodePtr;

namespace {

using paramtrans::text::joinKeyPath;

template <class Record>
class Trace : public paramtrans::convert::ConversionObserver<Record> {
 public:
  Trace(const Record& record, bool withPaths) : record_(record), withPaths_(withPaths) {}
  void wrote(const paramtrans::convert::Step<Record>&,
             const paramtrans::convert::Value<Record>& value,
             const paramtrans::convert::AnyTarget& target, std::int32_t rank,
             std::size_t child) override {
    Told told;
    told.wrote = true;
    if (withPaths_) {
      // A target's path is found by walking the field list: once for all its writes.
      std::shared_ptr<const paramtrans::settings::FieldPath>& path = paths_[&target];
      if (!path) {
        path = std::make_shared<const paramtrans::settings::FieldPath>(
            paramtrans::convert::keyPathOf(target));
      }
      told.path = path;
    }
    told.rank = rank;
    told.child = child;
    const std::optional<double> number = writtenNumber(value, target, record_, child);
    if (number && clampedByRule(value.rule, *number)) {
      told.clamped = number;
      told.range = clampedRange(value.rule);
    }
    byParam[value.treeParam].push_back(std::move(told));
  }
  void skipped(const paramtrans::convert::Step<Record>&,
               const paramtrans::convert::Value<Record>& value, paramtrans::convert::Skip why,
               std::size_t child) override {
    Told told;
    told.child = child;
    told.why = why;
    byParam[value.treeParam].push_back(std::move(told));
  }
  ToldByParam<Record> byParam;

 private:
  const Record& record_;
  bool withPaths_;
  std::unordered_map<const paramtrans::convert::AnyTarget*,
                     std::shared_ptr<const paramtrans::settings::FieldPath>>
      paths_;
};

// A slot of a record set to another value while this lives; what it held is put back even when
// the run in between raises.
template <class Field>
class SetForNow {
 public:
  SetForNow(Field& slot, Field value) : slot_(slot), saved_(std::move(slot)) {
    slot_ = std::move(value);
  }
  ~SetForNow() { slot_ = std::move(saved_); }
  SetForNow(const SetForNow&) = delete;
  SetForNow& operator=(const SetForNow&) = delete;

 private:
  Field& slot_;
  Field saved_;
};

// A number of a node as the document held it: the JSON library shows an integer as one.
Json numberAsGiven(double number, usercfg::NumberForm form) {
  switch (form) {
    case usercfg::NumberForm::kInteger:
      return static_cast<std::int64_t>(number);
    case usercfg::NumberForm::kUnsigned:
      // The largest integers round up to 2^64, which no 64-bit integer holds.
      return number < 18446744073709551615.0 ? Json(static_cast<std::uint64_t>(number))
                                             : Json(std::numeric_limits<std::uint64_t>::max());
    default:
      return number;
  }
}

// A usable node's "Value" as the document held it: a boolean, a string, a number or two.
Json givenValue(const ParamNode& node) {
  switch (node.type) {
    case NodeType::kBool:
      return static_cast<const usercfg::BoolNode&>(node).value;
    case NodeType::kEnum:
      return static_cast<const usercfg::EnumNode&>(node).value;
    case NodeType::kArray:
    case NodeType::kSection:
      return Json();  // their "Value", if any, is none of theirs
    case NodeType::kDoubleRange: {
      const auto& range = static_cast<const usercfg::DoubleRangeNode&>(node);
      return Json::array({numberAsGiven(range.low, node.numberForms[0]),
                          numberAsGiven(range.high, node.numberForms[1])});
    }
    default:
      return numberAsGiven(static_cast<const usercfg::DoubleNode&>(node).value,
                           node.numberForms[0]);
  }
}

// "DOUBLE 75", "ENUM \"High\"", "ARRAY of 3".
std::string describeNode(const ParamNode& node) {
  const std::string kind = kindName(node.type);
  if (node.type == NodeType::kArray) {
    return kind + " of " + std::to_string(static_cast<const ArrayNode&>(node).children.size());
  }
  if (node.type == NodeType::kSection) return kind;
  return kind + " " + givenValue(node).dump();
}

}  // namespace

template <class Record>
ToldByParam<Record> runTraced(const Record& record, InspectSettings& after,
                              LearnSettings& afterLearn, bool withPaths) {
  Trace<Record> trace(record, withPaths);
  paramtrans::convert::runConversion(VariantTables<Record>::table(), after, afterLearn, record,
                                     &trace);
  return std::move(trace.byParam);
}

template <class Record>
ParameterReach<Record>::ParameterReach(Record& record, const InspectSettings& loaded,
                                       const InspectSettings& after,
                                       const LearnSettings& afterLearn,
                                       const ToldByParam<Record>& told, std::vector<Use>& used)
    : record_(record),
      loaded_(loaded),
      after_(after),
      told_(told),
      used_(used),
      afterTape_(outlineOf(after)),
      afterLearnTape_(tapeOf(afterLearn)) {}

template <class Record>
void ParameterReach<Record>::switchUse(const Location& at, bool enable,
                                       const SubSectionSpec<Record>& sub,
                                       const std::vector<std::string>& switches) {
  // Besides its switches, what the flag reaches beyond its own parameters' settings and the
  // criterion entries (such as the topology switches that two island flags decide).
  std::vector<std::string> reached;
  if (enable) {
    std::vector<std::string> own;
    for (const auto& param : sub.params) {
      const ParamRole role = Tables::role(param);
      own.insert(own.end(), role.targets.begin(), role.targets.end());
    }
    for (const std::string& key : reachedBy(sub.flag(record_), false)) {
      if (key.find(".criterions") != std::string::npos) continue;
      if (std::find(own.begin(), own.end(), key) != own.end()) continue;
      reached.push_back(key);
    }
  }
  addUsed(at, enable ? "true" : "false", switches, reached, false, "");
}

template <class Record>
void ParameterReach<Record>::paramUse(const Location& at, const ParamNode& node,
                                      const ParamSpec<Record>& param, const ParamRole& role) {
  // What the walker told it wrote for the parameter, each setting once.
  std::vector<std::string> keys;
  std::set<std::pair<const paramtrans::settings::FieldPath*, std::int32_t>> written;
  for (const Told& told : toldOf(told_, param)) {
    if (!told.wrote) continue;
    // Each target at each rank once: a long list writes one target for each of its children.
    if (!told.path || !written.insert({told.path.get(), told.rank}).second) continue;
    const std::string key = rankKey(*told.path, told.rank);
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  // A parameter that a named step reads has no targets in the tables: what it reaches is
  // what the run without it does not write.
  std::vector<std::string> reached;
  if (role.paths.empty()) reached = reachedBy(param.member(record_), ParamNodePtr());
  const Json given = givenValue(node);
  addUsed(at, describeNode(node), keys, reached, role.learn, role.procedure, &given);
}

// What the settings hold at the paths that a change of the record reaches: the run compared
// with the run that lacks the change.
template <class Record>
template <class Field>
std::vector<std::string> ParameterReach<Record>::reachedBy(Field& slot, Field value) {
  // The record's lists hold as many children as the user config gives: the one change is made
  // in place rather than on a copy.
  const SetForNow<Field> changed(slot, std::move(value));
  InspectSettings settings = loaded_;
  settings.version = after_.version;
  paramtrans::convert::runConversion(Tables::table(), settings, std::as_const(record_));
  return reachedKeys(settings, after_);
}

template <class Record>
SetItem ParameterReach<Record>::setItem(const std::string& key, const Json* given) const {
  SetItem item;
  item.document = kInspectSettingsFileName;
  item.key = key;
  std::optional<RecordTape::Found> listed = afterTape_.find(key);
  if (!listed && key.find('[') != std::string::npos) listed = tapeOf(after_).find(key);
  if (!listed) {
    item.line = key;
  } else if (listed->kind == RecordTape::Kind::kList) {
    item.size = listed->size;
    item.line = key + " (" + std::to_string(listed->size) +
                (listed->size == 1 ? " element)" : " elements)");
  } else if (listed->kind == RecordTape::Kind::kEntry) {
    item.line = key + " (entry)";
  } else {
    item.value = listed->value;
    item.line = key + " = " + showSetValue(listed->value, listed->single, given);
  }
  return item;
}

// A target's key path, in the entry of rank for a criterion entry's field, with the rank's
// name as the document gives it.
template <class Record>
std::string ParameterReach<Record>::rankKey(const paramtrans::settings::FieldPath& path,
                                            std::int32_t rank) const {
  if (!path.inItem) return path.path;
  return joinKeyPath(joinKeyPath(path.mapPath, entryKey(after_.rankOptions, rank)), path.itemPath);
}

template <class Record>
void ParameterReach<Record>::addUsed(const Location& at, const std::string& node,
                                     std::vector<std::string> keys,
                                     const std::vector<std::string>& reached, bool learn,
                                     const std::string& by, const Json* given) {
  for (const std::string& key : reached) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  Use use;
  use.parameter = at.segments;
  use.node = node;
  std::string line;
  for (const std::string& key : keys) {
    SetItem item = setItem(key, given);
    line += (line.empty() ? "" : ", ") + item.line;
    use.set.push_back(std::move(item));
  }
  if (learn) {
    const std::optional<RecordTape::Found> listed = afterLearnTape_.find(learnTarget());
    const std::optional<Json> value = listed ? listed->value : std::nullopt;
    SetItem item;
    item.document = kLearnSettingsFileName;
    item.key = learnTarget();
    item.value = value;
    item.line = std::string(kLearnSettingsFileName) + " " + learnTarget() + " = " +
                showSetValue(value, listed && listed->single, given);
    line += (line.empty() ? "" : ", ") + item.line;
    use.set.push_back(std::move(item));
  }
  std::string text = at.text + " (" + node + ")";
  if (!by.empty()) text += " through the " + by + " step";
  if (line.empty()) {
    line =
        by.empty() ? "sets nothing" : "sets nothing that the step would not also write without it";
  }
  use.line = text + ": " + line;
  used_.push_back(std::move(use));
}

template ToldByParam<CopperUserConfig> runTraced(const CopperUserConfig&, InspectSettings&,
                                                 LearnSettings&, bool);
template ToldByParam<PaperUserConfig> runTraced(const PaperUserConfig&, InspectSettings&,
                                                LearnSettings&, bool);
template class ParameterReach<CopperUserConfig>;
template class ParameterReach<PaperUserConfig>;

}  // namespace paramtrans::explain
