#include "explain/findings/userConfigFindings.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "entry/importUserConfig.h"
#include "explain/documents/settingsExplain.h"
#include "explain/findings/clamping.h"
#include "explain/findings/keyDistance.h"
#include "explain/findings/parameterReach.h"
#include "explain/report/wording.h"
#include "settings/inspect/InspectSettings.h"
#include "settings/learn/LearnSettings.h"
#include "text/asciiCase.h"
#include "usercfg/memberLookup.h"
#include "usercfg/nodeKinds.h"
#include "usercfg/paramParser.h"

namespace paramtrans::explain {

using convert::CopperUserConfig;
using convert::EnumWord;
using convert::PaperUserConfig;
using convert::ParamSpec;
using convert::ParamUse;
using convert::SubSectionSpec;
using convert::wordValue;
using settings::InspectSettings;
using settings::LearnSettings;
using text::toLowerAscii;
using usercfg::ArrayNode;
using usercfg::asArrayNode;
using usercfg::asEnumNode;
using usercfg::DoubleNode;
using usercfg::JsonShape;
using usercfg::KindChoice;
using usercfg::NodeType;
using usercfg::NoValue;
using usercfg::ParamNode;
using usercfg::ParamNodePtr;
using usercfg::Remark;
using usercfg::RemarkKind;
using usercfg::SectionNode;
using usercfg::StagedUserConfig;
using usercfg::StagedValue;

namespace {

using paramtrans::usercfg::NodeKind;
using paramtrans::usercfg::nodeKindOf;

constexpr const char* kSchemaKey = "$schema";

std::string wordList(const std::vector<EnumWord>& words) {
  std::vector<std::string> texts;
  for (const EnumWord& word : words) texts.emplace_back(word.text);
  return joinQuoted(texts);
}

// The member lookup searches objects, null and empty arrays; anything else raises its error.
bool searchable(JsonShape shape) {
  return shape == JsonShape::kObject || shape == JsonShape::kNull ||
         shape == JsonShape::kEmptyArray;
}

// The members a node of a kind reads, from the node-kind table.
std::vector<std::string> nodeKeys(NodeType type) {
  const NodeKind* kind = nodeKindOf(type);
  if (kind == nullptr) return {};
  return {kind->members.begin(), kind->members.end()};
}

// The node kind a "ValueType" text that names none most likely meant, if any is close.
std::optional<std::string> nearestKind(const std::string& valueType) {
  std::vector<std::string> names;
  for (const NodeKind& kind : paramtrans::usercfg::nodeKinds()) names.emplace_back(kind.name);
  return nearestKey(valueType, names);
}

// What a member of a node of each kind must be to give the node its value.
const char* memberNeeds(NodeType type) {
  switch (type) {
    case NodeType::kBool:
      return "a boolean";
    case NodeType::kEnum:
      return "a string";
    case NodeType::kDoubleRange:
      return "an array of two numbers";
    case NodeType::kArray:
      return "an array";
    default:
      return "a number";
  }
}

// Why the parser left a node without a value, as it recorded it.
std::string whyNoValue(const ParamNode& node) {
  if (node.missingMember == nullptr) return "it holds no value";
  const std::string member = inQuotes(node.missingMember);
  switch (node.noValue) {
    case NoValue::kNone:
      break;
    case NoValue::kMemberAbsent:
      // The parser finds no value in a member that is null, as in one that is not there.
      return member + (node.memberGiven ? " is null" : " is absent");
    case NoValue::kMemberWrongType:
      return member + " is " + describeShape(node.found) + ", not " + memberNeeds(node.type);
    case NoValue::kWrongCount:
      return member + " has " + std::to_string(node.elementCount) + " elements, needs 2";
    case NoValue::kElementNotNumber:
      return member + "[" + std::to_string(node.badElement) + "] is " + describeShape(node.found) +
             ", not a number";
  }
  return "it holds no value";
}

// A number as a user writes it: a whole number without ".0".
std::string numberText(double number) {
  if (std::floor(number) == number && std::fabs(number) < 1e15) {
    return std::to_string(static_cast<long long>(number));
  }
  return Json(number).dump();
}

// The place that a path names (from a place), with its text as the findings write it.
Location locationOf(const KeyPath& path, const Location& from = Location()) {
  Location where = from;
  for (const KeySegment& step : path) {
    where = step.index() == 0 ? where.key(std::get<std::string>(step))
                              : where.index(std::get<std::size_t>(step));
  }
  return where;
}

// The key of an object by the steps of its path, letter case aside: the remarks on its
// members are found under it.
std::string objectKey(const KeyPath& path, std::size_t steps) {
  std::string key;
  for (std::size_t i = 0; i < steps && i < path.size(); ++i) {
    if (path[i].index() == 0) {
      key += '\x1f' + toLowerAscii(std::get<std::string>(path[i]));
    } else {
      key += '\x1e' + std::to_string(std::get<std::size_t>(path[i]));
    }
  }
  return key;
}

// The reading's remarks, by the object that holds their member and by the node whose
// "ValueType" they are about; what the values the node parser cannot search are, by the
// parameter that holds them.
class RemarkIndex {
 public:
  explicit RemarkIndex(const std::vector<Remark>& remarks) {
    for (const Remark& remark : remarks) {
      if (remark.paramSteps != 0) params_.insert(objectKey(remark.path, remark.paramSteps));
      if (remark.kind == RemarkKind::kNotSearchable) {
        refusedIn_[objectKey(remark.path, remark.paramSteps)].push_back(&remark);
        continue;
      }
      if (remark.kind == RemarkKind::kUnknownValueType ||
          remark.kind == RemarkKind::kValueTypeNotText) {
        if (remark.node != nullptr) valueType_[remark.node] = &remark;
        continue;
      }
      if (remark.kind != RemarkKind::kDuplicate) {
        byObject_[objectKey(remark.path, remark.path.size() - 1)].push_back(&remark);
      }
    }
  }

  const std::vector<const Remark*>& in(const KeyPath& object) const {
    return lookup(byObject_, objectKey(object, object.size()));
  }
  const std::vector<const Remark*>& refusedIn(const KeyPath& param) const {
    return lookup(refusedIn_, objectKey(param, param.size()));
  }
  // Whether the reading remarked on anything inside the parameter's value.
  bool insideParam(const KeyPath& param) const {
    return params_.count(objectKey(param, param.size())) != 0;
  }
  const Remark* valueTypeOf(const ParamNode* node) const {
    const auto it = valueType_.find(node);
    return it == valueType_.end() ? nullptr : it->second;
  }

 private:
  using ByKey = std::unordered_map<std::string, std::vector<const Remark*>>;
  static const std::vector<const Remark*>& lookup(const ByKey& map, const std::string& key) {
    static const std::vector<const Remark*> kNone;
    const auto it = map.find(key);
    return it == map.end() ? kNone : it->second;
  }

  ByKey byObject_;
  ByKey refusedIn_;
  std::unordered_set<std::string> params_;
  std::unordered_map<const ParamNode*, const Remark*> valueType_;
};

const std::string& stepKey(const Remark& remark) {
  return std::get<std::string>(remark.path.back());
}

// A reason and the text of the line.
struct Problem {
  std::optional<Reason> reason;  // none: usable
  std::string text;
  const char* focus = nullptr;  // the member whose value is at fault (see FindingList::add)
};

// The walk of a user config as the variant's reader reads it: every key, node, rank, word or
// sub-section that is not used and why, and (through ParameterReach) what each given parameter
// and switch set.
template <class Record>
class VariantExplainer {
  using Tables = VariantTables<Record>;
  using Skip = paramtrans::convert::Skip;

 public:
  VariantExplainer(const StagedUserConfig& userConfig, const InspectSettings& loaded,
                   InspectSettings& after, LearnSettings& afterLearn, Report& report,
                   FindingList& findings, bool withUses, bool withHarmless)
      : withUses_(withUses),
        withHarmless_(withHarmless),
        user_(userConfig),
        remarks_(userConfig.remarks()),
        loaded_(loaded),
        after_(after),
        afterLearn_(afterLearn),
        used_(report.used),
        findings_(findings) {}

  // Reads and converts as the import does; false, with the error, when the reader raises.
  bool run(std::string& error) {
    try {
      record_ = Tables::readStaged(user_);
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (record_) {
      told_ = runTraced(*record_, after_, afterLearn_, withUses_);
      clampedLearn_ = clampedLearnValues(Tables::table(), *record_);
      if (withUses_) reach_.emplace(*record_, loaded_, after_, afterLearn_, told_, used_);
    }
    walkRoot();
    return record_.has_value();
  }

 private:
  bool toldSkip(const ParamSpec<Record>& param, Skip why) const {
    const std::vector<Told>& told = toldOf(told_, param);
    return std::any_of(told.begin(), told.end(),
                       [&](const Told& t) { return !t.wrote && t.why == why; });
  }

  // Whether a finding of this reason is wanted: the harmless ones only withHarmless.
  bool wanted(Reason reason) const {
    return withHarmless_ || isMistake(reason) || isRunWarning(reason);
  }

  void finding(const Location& where, Reason reason, const std::string& what,
               const char* focus = nullptr, const char* found = nullptr,
               const std::optional<std::string>& nearest = std::nullopt) {
    if (!wanted(reason)) return;
    Finding made;
    made.parameter = where.segments;
    made.reason = reason;
    made.line = where.text + ": " + what;
    made.found = found;
    made.nearest = nearest;
    findings_.add(std::move(made), focus);
  }

  // How the parser came to a node's kind, as it recorded it.
  std::string kindOrigin(const ParamNode& node) const {
    const std::string made = withArticle(kindName(node.type)) + " node";
    const Remark* valueType = remarks_.valueTypeOf(&node);
    switch (node.kindChoice) {
      case KindChoice::kNamed:
        break;
      case KindChoice::kUnknownName: {
        const std::string text = valueType != nullptr ? valueType->text : std::string();
        const std::optional<std::string> nearest = nearestKind(text);
        return "\"ValueType\" " + Json(text).dump() + " names no kind" +
               (nearest ? " (nearest: " + inQuotes(*nearest) + ")" : std::string()) +
               ", so it is " + made;
      }
      case KindChoice::kNoValueType:
        return "no \"ValueType\", so it is " + made;
      case KindChoice::kValueTypeNotText:
        return std::string("\"ValueType\" is ") +
               describeShape(valueType != nullptr ? valueType->found : JsonShape::kNumber) +
               ", so it is " + made;
    }
    return made;
  }

  // Whether the typed cast to the kind needed yields the node, and if not, why not.
  Problem usability(const ParamNodePtr& node, NodeType needed) const {
    if (!node) return {Reason::kNoValue, "holds no value"};
    if (node->type != needed) {
      return {Reason::kWrongKind, kindOrigin(*node) + ", needs " + withArticle(kindName(needed)),
              "ValueType"};
    }
    if (!node->valid) {
      return {Reason::kNoValue,
              withArticle(kindName(node->type)) + " node that holds no value: " + whyNoValue(*node),
              node->missingMember};
    }
    return {};
  }

  // A problem of a node: a wrong kind of a node whose "ValueType" names no kind takes the
  // place of the finding that said so, which is then the same mistake.
  void problemFinding(const Location& where, const ParamNodePtr& node, const Problem& problem,
                      const std::string& suffix = std::string()) {
    if (node && problem.reason == Reason::kWrongKind) unknownKind_.erase(node.get());
    finding(where, *problem.reason, problem.text + suffix, problem.focus);
  }

  // The findings on "ValueType"s that name no kind and that no wrong kind told already.
  void unknownKindFindings() {
    for (const auto& [node, where] : unknownKindOrder_) {
      if (unknownKind_.count(node) == 0) continue;
      finding(where, Reason::kUnknownValueType, kindOrigin(*node), "ValueType");
    }
    unknownKind_.clear();
    unknownKindOrder_.clear();
  }

  void notSearchable(const Location& where, JsonShape shape) {
    const char* found = describeShape(shape);
    finding(where, Reason::kNotSearchable,
            std::string("is ") + found +
                ", not an object; the member lookup cannot search it and the translation stops "
                "with the JSON library's error 207",
            "", found);
  }

  // Members that the reader never looks at, among those of the object at where: unknown keys,
  // and keys that another member with the same name in another letter case hides. names are
  // the members the reading found there; the remarks tell the rest.
  void checkMembers(const Location& where, const std::vector<std::string>& names,
                    const std::vector<std::string>& known, const std::string& context) {
    std::vector<std::string> spellings = names;
    for (const Remark* remark : remarks_.in(where.segments)) {
      spellings.push_back(stepKey(*remark));
      if (remark->kind == RemarkKind::kCaseVariant) spellings.push_back(remark->text);
    }
    if (spellings.empty()) return;
    std::sort(spellings.begin(), spellings.end());
    spellings.erase(std::unique(spellings.begin(), spellings.end()), spellings.end());
    // In byte order, as the document sorts its members: of one name in several letter cases
    // the first is the one the lookup finds.
    std::unordered_map<std::string, std::string> first;
    for (const std::string& key : spellings) {
      const std::string lower = toLowerAscii(key);
      const auto seen = first.find(lower);
      if (seen != first.end()) {
        finding(where.key(key), Reason::kShadowed,
                "not read: " + inQuotes(seen->second) +
                    " has the same name ignoring letter case and is read instead");
        continue;
      }
      first.emplace(lower, key);
      const bool isKnown = std::any_of(known.begin(), known.end(), [&](const std::string& k) {
        return usercfg::answersKey(key, k);
      });
      if (isKnown) continue;
      std::string what = "unknown key, " + context;
      const auto nearest = nearestKey(key, known);
      if (nearest) what += "; nearest known key: " + inQuotes(*nearest);
      if (const std::string* elsewhere = placeInTree(key)) {
        if (*elsewhere != where.key(key).text) what += "; the tree has it at " + *elsewhere;
      }
      finding(where.key(key), Reason::kUnknownKey, what, nullptr, nullptr, nearest);
    }
  }

  // Where the tree has a key of this name ignoring case, when it has it in one place only: a
  // key written at the wrong level is found there.
  const std::string* placeInTree(const std::string& key) {
    if (places_.empty()) {
      const Location root;
      const auto add = [&](const Location& at) { places_.emplace_back(at.text); };
      for (const auto& section : Tables::tree()) {
        const Location s = root.key(section.key);
        add(s);
        for (const auto& param : section.params) add(s.key(param.key));
        for (const auto& sub : section.subSections) {
          add(s.key(sub.key));
          for (const auto& param : sub.params) add(s.key(sub.key).key(param.key));
        }
      }
    }
    const std::string* found = nullptr;
    const std::string suffix = toLowerAscii("\"" + key + "\"");
    for (const std::string& place : places_) {
      const std::string lower = toLowerAscii(place);
      if (lower.size() < suffix.size() ||
          lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) != 0) {
        continue;
      }
      if (found != nullptr) return nullptr;
      found = &place;
    }
    return found;
  }

  std::string treeContext() const { return std::string("not in the ") + Tables::kName + " tree"; }

  void walkRoot() {
    const StagedValue root = user_.root();
    if (!searchable(root.shape())) return;  // the version lookup already stopped
    std::vector<std::string> known = {"Version"};
    for (const auto& section : Tables::tree()) known.emplace_back(section.key);
    const Location rootAt;
    // Where an editor finds the document's schema: no parameter, and nothing to report.
    known.emplace_back(kSchemaKey);
    checkMembers(rootAt, root.givenNames(), known, treeContext());
    for (const auto& section : Tables::tree()) {
      const StagedValue value = root.find(section.key);
      if (value.is_null()) continue;
      const Location at = rootAt.key(section.key);
      if (!searchable(value.shape())) {
        notSearchable(at, value.shape());
        continue;
      }
      std::vector<std::string> keys;
      for (const auto& item : section.items())
        keys.emplace_back(item.sub ? item.sub->key : item.param->key);
      checkMembers(at, value.givenNames(), keys, treeContext());
      for (const auto& item : section.items()) {
        if (item.param != nullptr) {
          explainParam(*item.param, value, at);
        } else {
          explainSubSection(section.key, *item.sub, value, at);
        }
      }
    }
  }

  void explainSubSection(const char* sectionKey, const SubSectionSpec<Record>& sub,
                         const StagedValue& sectionValue, const Location& sectionAt) {
    const StagedValue value = sectionValue.find(sub.key);
    if (value.is_null()) return;
    const Location at = sectionAt.key(sub.key);
    if (!searchable(value.shape())) {
      notSearchable(at, value.shape());
      return;
    }
    std::vector<std::string> keys = {"Enable"};
    std::vector<std::string> given;
    for (const auto& param : sub.params) {
      keys.emplace_back(param.key);
      if (!value.find(param.key).is_null()) given.emplace_back(param.key);
    }
    checkMembers(at, value.givenNames(), keys, treeContext());
    const StagedValue enable = value.find("Enable");
    if (!record_) {
      for (const auto& param : sub.params) explainParam(param, value, at);
      return;
    }
    if (!sub.flagUsed) {
      if (!enable.is_null()) {
        finding(at.key("Enable"), Reason::kNeverUsed,
                std::string("read but never used by the ") + Tables::kName + " variant");
      }
      for (const auto& param : sub.params) explainParam(param, value, at);
      return;
    }
    const std::vector<std::string> switches = Tables::switches(sectionKey, sub.key);
    std::string notApplied;
    if (!given.empty()) notApplied = "; not applied: " + joinQuoted(given);
    if (enable.is_boolean()) {
      if (reach_) reach_->switchUse(at.key("Enable"), enable.flag(), sub, switches);
      if (enable.flag()) {
        for (const auto& param : sub.params) explainParam(param, value, at);
        return;
      }
      if (!given.empty()) {
        finding(at, Reason::kDisabled, "sub-section disabled (\"Enable\" is false)" + notApplied,
                "Enable");
      }
    } else {
      std::string what = enable.is_null()
                             ? std::string("has no \"Enable\"")
                             : std::string("\"Enable\" is ") + describeShape(enable.shape()) + " " +
                                   enable.dump() + ", not a JSON boolean";
      std::string written;
      for (const std::string& key : switches) written += (written.empty() ? "" : ", ") + key;
      what += ", so it counts as disabled";
      if (!written.empty()) what += ": " + written + " written false";
      finding(at, Reason::kEnableNotBoolean, what + notApplied, "Enable");
    }
    // Parameters of a disabled sub-section are still parsed: one that cannot be searched stops.
    for (const auto& param : sub.params) {
      const StagedValue p = value.find(param.key);
      if (!searchable(p.shape())) notSearchable(at.key(param.key), p.shape());
    }
  }

  // Nodes inside a parameter that the reader parsed: unknown members, recursively.
  void checkNode(const ParamNodePtr& node, const Location& at) {
    if (!node) return;
    if (node->kindChoice == KindChoice::kUnknownName && remarks_.valueTypeOf(node.get())) {
      unknownKind_.insert(node.get());
      unknownKindOrder_.emplace_back(node.get(), at);
    }
    checkMembers(at, {}, nodeKeys(node->type),
                 std::string("not read from ") + withArticle(kindName(node->type)) + " node");
    if (node->type == NodeType::kArray) {
      const auto& array = static_cast<const ArrayNode&>(*node);
      for (std::size_t child = 0; child < array.children.size(); ++child) {
        checkNode(array.children[child], at.key("Array").index(array.elementIndex(child)));
      }
    } else if (node->type == NodeType::kSection) {
      const auto& section = static_cast<const SectionNode&>(*node);
      checkNode(section.range, at.key("Range"));
      checkNode(section.value, at.key("Value"));
    }
  }

  void explainParam(const ParamSpec<Record>& param, const StagedValue& container,
                    const Location& parentAt) {
    const StagedValue value = container.find(param.key);
    if (value.is_null()) return;
    const Location at = parentAt.key(param.key);
    if (!searchable(value.shape())) {
      notSearchable(at, value.shape());
      return;
    }
    if (!record_) {
      // Without a parsed record: only the values inside a node that the parser cannot search.
      for (const Remark* refused : remarks_.refusedIn(at.segments)) {
        // Under the parameter as the tree names it, the steps inside its value as remarked.
        const KeyPath inside(refused->path.begin() + static_cast<long>(at.segments.size()),
                             refused->path.end());
        notSearchable(locationOf(inside, at), refused->found);
      }
      return;
    }
    const ParamNodePtr& node = param.member(*record_);
    if (value.shape() == JsonShape::kObject && remarks_.insideParam(at.segments)) {
      checkNode(node, at);
    }
    explainUse(param, node, at);
    unknownKindFindings();
  }

  void explainUse(const ParamSpec<Record>& param, const ParamNodePtr& node, const Location& at) {
    if (param.use == ParamUse::kUnused) {
      finding(at, Reason::kNeverUsed,
              std::string("read but never used by the ") + Tables::kName + " variant");
      return;
    }
    const ParamRole role = Tables::role(param);
    const Problem problem = usability(node, kindFor(param.use));
    if (problem.reason) {
      problemFinding(at, node, problem);
      return;
    }
    switch (param.use) {
      case ParamUse::kEnum: {
        const std::string& text = asEnumNode(node)->value;
        // A value step tells its unknown words; a named procedure's words are its own.
        const bool unknown =
            role.paths.empty() ? !wordValue(role.words, text) : toldSkip(param, Skip::kUnknownWord);
        if (unknown) {
          finding(at, Reason::kUnknownWord,
                  inQuotes(text) + " matches none of the words " + wordList(role.words) +
                      " (letter case aside)",
                  "Value");
          return;
        }
        break;
      }
      case ParamUse::kRankedList:
        rankedChildren(*asArrayNode(node), at, param);
        break;
      case ParamUse::kRangeList:
        rangeChildren(*asArrayNode(node), at);
        break;
      default:
        break;
    }
    clampedNumbers(at, param);
    if (reach_) reach_->paramUse(at, *node, param, role);
  }

  // Each number of the parameter that a setting holds as the end of its range, once.
  void clampedNumbers(const Location& at, const ParamSpec<Record>& param) {
    std::set<std::pair<std::size_t, double>> seen;
    const auto add = [&](const Location& where, double number, const char* range) {
      finding(where, Reason::kClamped,
              numberText(number) + " is out of the range of a " + range +
                  ", so the setting holds the nearest end of that range",
              "Value");
    };
    const ArrayNode* list =
        param.use == ParamUse::kRankedList ? asArrayNode(param.member(*record_)).get() : nullptr;
    for (const Told& told : toldOf(told_, param)) {
      if (!told.clamped || !seen.insert({told.child, *told.clamped}).second) continue;
      Location where = at;
      // The parser skips null elements: the element of the child.
      if (list != nullptr && told.child < list->children.size()) {
        where = at.key("Array").index(list->elementIndex(told.child));
      }
      add(where, *told.clamped, told.range);
    }
    if (param.use == ParamUse::kDouble && seen.empty() && clampedLearn_.count(&param) != 0) {
      add(at, asDoubleNode(param.member(*record_))->value, "32-bit float");
    }
  }

  // Whether a finding of reason on element i of the list is wanted and would be kept; one that
  // would not is only counted, and never made: two million alike children cost no findings.
  bool listAdmits(const Location& list, Reason reason, std::size_t i) {
    return wanted(reason) && findings_.admits(list.segments, reason, i);
  }

  // The children of a ranked list that the walker skipped or that a later child of the same
  // rank overwrote, as it told them.
  void rankedChildren(const ArrayNode& array, const Location& at, const ParamSpec<Record>& param) {
    const Location list = at.key("Array");
    std::map<std::int32_t, std::size_t> lastOfRank;
    std::size_t lastChild = array.children.size();
    for (const Told& told : toldOf(told_, param)) {
      if (told.child >= array.children.size()) continue;
      const std::size_t i = array.elementIndex(told.child);
      if (!told.wrote) {
        reportSkippedChild(array.children[told.child], list, i, told.why);
        continue;
      }
      if (told.child == lastChild) continue;  // another target of the same child
      lastChild = told.child;
      const auto earlier = lastOfRank.find(told.rank);
      if (earlier != lastOfRank.end() && listAdmits(list, Reason::kOverwritten, earlier->second)) {
        finding(
            list.index(earlier->second), Reason::kOverwritten,
            "overwritten by \"Array\"[" + std::to_string(i) + "], a later child of the same rank");
      }
      lastOfRank[told.rank] = i;
    }
  }

  void reportSkippedChild(const ParamNodePtr& node, const Location& list, std::size_t i, Skip why) {
    if (why == Skip::kChildNotUsable) {
      const Problem problem = usability(node, NodeType::kDouble);
      if (!problem.reason) return;
      if (problem.reason == Reason::kWrongKind) unknownKind_.erase(node.get());
      if (listAdmits(list, *problem.reason, i)) problemFinding(list.index(i), node, problem);
      return;
    }
    if (why != Skip::kUnknownRank || !listAdmits(list, Reason::kUnknownRank, i)) return;
    std::vector<std::string> names;
    for (const auto& entry : loaded_.rankOptions) names.push_back(entry.first);
    finding(
        list.index(i), Reason::kUnknownRank,
        "rank " + inQuotes(static_cast<const DoubleNode&>(*node).rank) +
            " is not in RankOptions (" +
            (names.empty() ? std::string("RankOptions is empty") : "known: " + joinQuoted(names)) +
            ")",
        "Rank");
  }

  void rangeChildren(const ArrayNode& array, const Location& at) {
    const Location list = at.key("Array");
    for (std::size_t child = 0; child < array.children.size(); ++child) {
      const ParamNodePtr& node = array.children[child];
      const std::size_t i = array.elementIndex(child);
      const auto tell = [&](const ParamNodePtr& of, const Problem& problem, const char* key) {
        if (problem.reason == Reason::kWrongKind && of) unknownKind_.erase(of.get());
        if (!listAdmits(list, *problem.reason, i)) return;
        const Location childAt = list.index(i);
        problemFinding(key == nullptr ? childAt : childAt.key(key), of, problem,
                       "; the child is skipped");
      };
      const Problem problem = usability(node, NodeType::kSection);
      if (problem.reason) {
        tell(node, problem, nullptr);
        continue;
      }
      const auto& section = static_cast<const SectionNode&>(*node);
      for (const auto& [key, part] :
           {std::make_pair("Range", section.range), std::make_pair("Value", section.value)}) {
        const Problem p = usability(part, NodeType::kDoubleRange);
        if (p.reason) {
          tell(part, p, key);
          break;
        }
      }
    }
  }

  bool withUses_;      // whether to work out what each parameter and switch set
  bool withHarmless_;  // whether to report the findings that are no mistakes
  // Nodes whose "ValueType" names no kind, with their places, until their parameter is told.
  std::set<const ParamNode*> unknownKind_;
  std::vector<std::pair<const ParamNode*, Location>> unknownKindOrder_;
  ToldByParam<Record> told_;
  std::set<const ParamSpec<Record>*> clampedLearn_;
  const StagedUserConfig& user_;
  RemarkIndex remarks_;
  const InspectSettings& loaded_;
  InspectSettings& after_;
  LearnSettings& afterLearn_;
  std::vector<Use>& used_;
  FindingList& findings_;
  std::optional<Record> record_;
  std::optional<ParameterReach<Record>> reach_;
  std::vector<std::string> places_;
};

// A version that names no variant is a mistake of the user config: nothing is translated.
void versionFinding(FindingList& findings, const StagedValue& version, Reason reason,
                    const std::string& what, const std::optional<std::string>& nearest) {
  Finding finding;
  if (version.given()) finding.parameter = KeyPath{version.name()};
  finding.reason = reason;
  finding.line = what + "; nothing is translated";
  finding.nearest = nearest;
  const bool named = !finding.parameter.empty();
  findings.add(std::move(finding), named ? "" : nullptr);
}

// The last index in a finding's path: the list it names a child of ends before it.
std::optional<std::size_t> lastIndexStep(const KeyPath& path) {
  const auto index =
      std::find_if(path.rbegin(), path.rend(), [](const KeySegment& s) { return s.index() == 1; });
  if (index == path.rend()) return std::nullopt;
  return static_cast<std::size_t>(index.base() - 1 - path.begin());
}

}  // namespace

void FindingList::add(Finding finding, const char* focus) {
  finding.severity = isMistake(finding.reason) ? Severity::kError : Severity::kWarning;
  const std::size_t order = made_++;
  const std::optional<std::size_t> index =
      summarise_ ? lastIndexStep(finding.parameter) : std::nullopt;
  if (!index) {
    entries_.push_back({std::move(finding), focus, true, order});
    dropped_.push_back(false);
    return;
  }
  // Of a list's alike findings, those of the first kShownAlike + 1 children are kept (the last
  // of them stands for the rest): children come in element order, but a child's finding may
  // be told after a later one's.
  const KeyPath& path = finding.parameter;
  Alike& alike =
      alikeOf(KeyPath(path.begin(), path.begin() + static_cast<long>(*index)), finding.reason);
  ++alike.count;
  const auto elementOf = [&](std::size_t entry) {
    return std::get<std::size_t>(entries_[entry].finding.parameter[*index]);
  };
  const auto highest = [&]() {
    return std::max_element(
        alike.kept.begin(), alike.kept.end(),
        [&](std::size_t a, std::size_t b) { return elementOf(a) < elementOf(b); });
  };
  const std::size_t element = std::get<std::size_t>(path[*index]);
  if (alike.kept.size() > kShownAlike) {
    const auto last = highest();
    if (elementOf(*last) <= element) return;
    dropped_[*last] = true;
    entries_[*last].finding = Finding();
    alike.kept.erase(last);
  }
  alike.kept.push_back(entries_.size());
  entries_.push_back({std::move(finding), focus, true, order});
  dropped_.push_back(false);
  if (alike.kept.size() > kShownAlike) alike.lastKept = elementOf(*highest());
}

FindingList::Alike& FindingList::alikeOf(const KeyPath& list, Reason reason) {
  if (last_ != nullptr && lastKey_->second == reason && lastKey_->first == list) return *last_;
  const auto it = lists_.try_emplace({list, reason}).first;
  lastKey_ = &it->first;
  last_ = &it->second;
  return it->second;
}

bool FindingList::admits(const KeyPath& list, Reason reason, std::size_t element) {
  if (!summarise_) return true;
  Alike& alike = alikeOf(list, reason);
  if (alike.kept.size() <= kShownAlike || element < alike.lastKept) return true;
  ++alike.count;
  return false;
}

void FindingList::addPlaced(Finding finding) {
  finding.severity = isMistake(finding.reason) ? Severity::kError : Severity::kWarning;
  entries_.push_back({std::move(finding), nullptr, false, made_++});
  dropped_.push_back(false);
}

void FindingList::finish(const std::string* text, std::vector<Finding>& notUsed,
                         const std::function<bool(const Finding&)>& placed) {
  // Each finding placed asks for its focus's value (or its own) and for its key.
  std::vector<std::size_t> asked;
  std::vector<PlaceQuery> queries;
  if (text != nullptr) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const Entry& entry = entries_[i];
      if (dropped_[i] || !entry.hasPlace || !placed(entry.finding)) continue;
      asked.push_back(i);
      PlaceQuery value;
      value.path = entry.finding.parameter;
      if (entry.focus != nullptr && *entry.focus != '\0') value.path.emplace_back(entry.focus);
      PlaceQuery key;
      key.path = entry.finding.parameter;
      // A hidden key is named as it is spelt; the lookup would find the one that hides it.
      key.exactLast = entry.finding.reason == Reason::kShadowed;
      queries.push_back(std::move(value));
      queries.push_back(std::move(key));
    }
  }
  const std::vector<FoundPlace> places =
      queries.empty() ? std::vector<FoundPlace>() : locatePlaces(*text, queries);
  for (std::size_t k = 0; k < asked.size(); ++k) {
    Entry& entry = entries_[asked[k]];
    std::optional<SourcePlace> place;
    if (entry.focus != nullptr) place = places[2 * k].value;
    if (!place) place = places[2 * k + 1].key;
    entry.finding.at = place;
  }
  std::vector<Finding> made;
  made.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (!dropped_[i]) made.push_back(std::move(entries_[i].finding));
  }
  entries_.clear();
  dropped_.clear();
  if (summarise_) {
    sortByPlace(made);
    std::map<std::pair<KeyPath, Reason>, std::size_t> notShown;
    for (const auto& [list, alike] : lists_) {
      if (alike.count > alike.kept.size()) notShown[list] = alike.count - alike.kept.size();
    }
    summariseAlike(made, notShown);
  }
  lists_.clear();
  last_ = nullptr;
  lastKey_ = nullptr;
  for (Finding& finding : made) notUsed.push_back(std::move(finding));
}

VersionOutcome explainVersion(const StagedUserConfig& userConfig, std::string& variant,
                              std::string& lowerVersion, FindingList& findings) {
  const StagedValue version = userConfig.root().find("Version");
  const std::string outcome =
      ": \"User config version is invalid.\" is logged and the user config changes nothing";
  std::vector<std::string> names;
  for (const UserConfigVariant& known : userConfigVariants()) names.push_back(known.name);
  if (!version.is_string()) {
    const std::string what = version.is_null()
                                 ? std::string("\"Version\" is absent")
                                 : std::string("\"Version\" is ") + describeShape(version.shape()) +
                                       " " + version.dump() + ", not a string";
    versionFinding(findings, version,
                   version.is_null() ? Reason::kNoVersion : Reason::kUnknownVersion,
                   what + " (known: " + joinQuoted(names) + ")", std::nullopt);
    VersionOutcome out;
    out.line = what + outcome;
    return out;
  }
  const std::string& text = version.text();
  lowerVersion = toLowerAscii(text);
  if (const UserConfigVariant* found = findUserConfigVariant(lowerVersion)) variant = found->name;
  if (variant.empty()) {
    std::string what = "\"Version\" " + inQuotes(text) +
                       " names no variant (known: " + joinQuoted(names) + ", letter case aside)";
    const auto nearest = nearestKey(text, names);
    if (nearest) what += "; nearest: " + inQuotes(*nearest);
    versionFinding(findings, version, Reason::kUnknownVersion, what, nearest);
    VersionOutcome out;
    out.text = text;
    out.line = what + outcome;
    return out;
  }
  VersionOutcome out;
  out.recognised = true;
  out.text = text;
  out.variant = variant;
  out.line = "\"Version\" " + inQuotes(text) + " is the " + variant +
             " variant; the inspect settings' Version is written as " + inQuotes(lowerVersion);
  return out;
}

void addDuplicateFindings(const std::vector<Remark>& remarks, FindingList& findings) {
  for (const Remark& remark : remarks) {
    if (remark.kind != RemarkKind::kDuplicate || !remark.readInstead) continue;
    const Location where = locationOf(remark.path);
    Finding finding;
    finding.parameter = where.segments;
    finding.reason = Reason::kDuplicateKey;
    finding.line = where.text + ": given again at line " +
                   std::to_string(remark.readInstead->line) + ", column " +
                   std::to_string(remark.readInstead->column) +
                   ", which is read instead; this one is not read";
    finding.at = SourcePlace{remark.at.line, remark.at.column};
    finding.readInsteadAt = SourcePlace{remark.readInstead->line, remark.readInstead->column};
    findings.addPlaced(std::move(finding));
  }
}

void sortByPlace(std::vector<Finding>& findings) {
  std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    if (!a.at || !b.at) return a.at.has_value() && !b.at.has_value();
    return std::make_pair(a.at->line, a.at->column) < std::make_pair(b.at->line, b.at->column);
  });
}

void summariseAlike(std::vector<Finding>& findings,
                    const std::map<std::pair<KeyPath, Reason>, std::size_t>& notShown) {
  struct Alike {
    std::size_t count = 0;
    std::size_t summary = 0;  // its index in kept
  };
  std::map<std::pair<KeyPath, Reason>, Alike> lists;
  std::vector<Finding> kept;
  for (Finding& finding : findings) {
    const std::optional<std::size_t> index = lastIndexStep(finding.parameter);
    if (!index) {
      kept.push_back(std::move(finding));
      continue;
    }
    KeyPath list(finding.parameter.begin(), finding.parameter.begin() + static_cast<long>(*index));
    Alike& alike = lists[{list, finding.reason}];
    if (++alike.count <= kShownAlike) {
      kept.push_back(std::move(finding));
    } else if (alike.count == kShownAlike + 1) {
      alike.summary = kept.size();
      finding.parameter = std::move(list);
      finding.nearest.reset();
      finding.found = nullptr;
      finding.readInsteadAt.reset();
      finding.leftOut = 1;
      kept.push_back(std::move(finding));
    } else {
      ++kept[alike.summary].leftOut;
    }
  }
  for (const auto& entry : lists) {
    if (entry.second.count <= kShownAlike) continue;
    Finding& summary = kept[entry.second.summary];
    const auto more = notShown.find(entry.first);
    if (more != notShown.end()) summary.leftOut += more->second;
    const Location where = locationOf(summary.parameter);
    summary.line = where.text + ": " + std::to_string(summary.leftOut) +
                   " more children with the finding \"" + reasonName(summary.reason) +
                   "\", not listed";
  }
  findings = std::move(kept);
}

template <class Record>
bool explainVariant(const StagedUserConfig& userConfig, const InspectSettings& loaded,
                    InspectSettings& after, LearnSettings& afterLearn, Report& report,
                    FindingList& findings, bool withUses, bool withHarmless, std::string& error) {
  return VariantExplainer<Record>(userConfig, loaded, after, afterLearn, report, findings, withUses,
                                  withHarmless)
      .run(error);
}

template bool explainVariant<CopperUserConfig>(const StagedUserConfig&, const InspectSettings&,
                                               InspectSettings&, LearnSettings&, Report&,
                                               FindingList&, bool, bool, std::string&);
template bool explainVariant<PaperUserConfig>(const StagedUserConfig&, const InspectSettings&,
                                              InspectSettings&, LearnSettings&, Report&,
                                              FindingList&, bool, bool, std::string&);

}  // namespace paramtrans::explain
