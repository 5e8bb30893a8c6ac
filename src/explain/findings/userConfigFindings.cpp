#include "explain/findings/userConfigFindings.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <optional>
#include <set>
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
using text::equalsIgnoreCaseAscii;
using text::toLowerAscii;
using usercfg::ArrayNode;
using usercfg::asArrayNode;
using usercfg::asEnumNode;
using usercfg::DoubleNode;
using usercfg::findMemberIgnoreCase;
using usercfg::KindChoice;
using usercfg::NodeType;
using usercfg::NoValue;
using usercfg::ParamNode;
using usercfg::ParamNodePtr;
using usercfg::SectionNode;

namespace {

using paramtrans::usercfg::findNodeKind;
using paramtrans::usercfg::NodeKind;
using paramtrans::usercfg::nodeKindOf;

constexpr const char* kSchemaKey = "$schema";

std::string wordList(const std::vector<EnumWord>& words) {
  std::vector<std::string> texts;
  for (const EnumWord& word : words) texts.emplace_back(word.text);
  return joinQuoted(texts);
}

// The member lookup searches objects, null and empty arrays; anything else raises its error.
bool searchable(const Json& value) {
  return value.is_object() || value.is_null() || (value.is_array() && value.empty());
}

// The members a node of a kind reads, from the node-kind table.
std::vector<std::string> nodeKeys(NodeType type) {
  const NodeKind* kind = nodeKindOf(type);
  if (kind == nullptr) return {};
  return {kind->members.begin(), kind->members.end()};
}

// The node kind a "ValueType" text that names none most likely meant, if any is close.
std::optional<std::string> nearestKind(const Json& valueType) {
  if (!valueType.is_string()) return std::nullopt;
  std::vector<std::string> names;
  for (const NodeKind& kind : paramtrans::usercfg::nodeKinds()) names.emplace_back(kind.name);
  return nearestKey(valueType.get<std::string>(), names);
}

// How the parser came to a node's kind, as it recorded it.
std::string kindOrigin(const Json& value, const ParamNode& node) {
  const std::string made = withArticle(kindName(node.type)) + " node";
  const Json& valueType = findMemberIgnoreCase(value, "ValueType");
  switch (node.kindChoice) {
    case KindChoice::kNamed:
      break;
    case KindChoice::kUnknownName: {
      const std::optional<std::string> nearest = nearestKind(valueType);
      return "\"ValueType\" " + valueType.dump() + " names no kind" +
             (nearest ? " (nearest: " + inQuotes(*nearest) + ")" : std::string()) + ", so it is " +
             made;
    }
    case KindChoice::kNoValueType:
      return "no \"ValueType\", so it is " + made;
    case KindChoice::kValueTypeNotText:
      return std::string("\"ValueType\" is ") + describeType(valueType) + ", so it is " + made;
  }
  return made;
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

// Whether an object has a member of this key, in any letter case.
bool holdsMember(const Json& object, const char* key) {
  if (!object.is_object()) return false;
  for (const auto& member : object.items()) {
    if (equalsIgnoreCaseAscii(member.key(), key)) return true;
  }
  return false;
}

// Why the parser left a node without a value, as it recorded it.
std::string whyNoValue(const Json& value, const ParamNode& node) {
  if (node.missingMember == nullptr) return "it holds no value";
  const std::string member = inQuotes(node.missingMember);
  const Json& v = findMemberIgnoreCase(value, node.missingMember);
  switch (node.noValue) {
    case NoValue::kNone:
      break;
    case NoValue::kMemberAbsent:
      // The parser finds no value in a member that is null, as in one that is not there.
      return member + (holdsMember(value, node.missingMember) ? " is null" : " is absent");
    case NoValue::kMemberWrongType:
      return member + " is " + describeType(v) + ", not " + memberNeeds(node.type);
    case NoValue::kWrongCount:
      return member + " has " + std::to_string(v.size()) + " elements, needs 2";
    case NoValue::kElementNotNumber:
      return member + "[" + std::to_string(node.badElement) + "] is " +
             describeType(v[node.badElement]) + ", not a number";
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

// A reason and the text of the line.
struct Problem {
  std::optional<Reason> reason;  // none: usable
  std::string text;
  const char* focus = nullptr;  // the member whose value is at fault (see finding)
};

// Whether the typed cast to the kind needed yields the node, and if not, why not.
Problem usability(const ParamNodePtr& node, const Json& value, NodeType needed) {
  if (!node) return {Reason::kNoValue, "holds no value"};
  if (node->type != needed) {
    return {Reason::kWrongKind,
            kindOrigin(value, *node) + ", needs " + withArticle(kindName(needed)), "ValueType"};
  }
  if (!node->valid) {
    return {Reason::kNoValue,
            withArticle(kindName(node->type)) +
                " node that holds no value: " + whyNoValue(value, *node),
            node->missingMember};
  }
  return {};
}

// The walk of a user config as the variant's reader reads it: every key, node, rank, word or
// sub-section that is not used and why, and (through ParameterReach) what each given parameter
// and switch set.
template <class Record>
class VariantExplainer {
  using Tables = VariantTables<Record>;
  using Skip = paramtrans::convert::Skip;

 public:
  VariantExplainer(const Json& userConfig, const InspectSettings& loaded, InspectSettings& after,
                   LearnSettings& afterLearn, Report& report, bool withUses, bool withHarmless,
                   const SourceMap* source)
      : withUses_(withUses),
        withHarmless_(withHarmless),
        source_(source),
        user_(userConfig),
        loaded_(loaded),
        after_(after),
        afterLearn_(afterLearn),
        used_(report.used),
        notUsed_(report.notUsed) {}

  // Reads and converts as the import does; false, with the error, when the reader raises.
  bool run(std::string& error) {
    try {
      record_ = Tables::read(user_);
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

  // focus: nullptr when the finding is about the member itself (its key), "" when about its
  // value, else the member of its value that is at fault ("Enable", "ValueType").
  // The finding added, or nullptr when it is harmless and not wanted.
  Finding* finding(const Location& where, Reason reason, const std::string& what,
                   const char* focus = nullptr) {
    if (!withHarmless_ && !isMistake(reason) && !isRunWarning(reason)) return nullptr;
    notUsed_.push_back(makeFinding(where, reason, what));
    placeFinding(notUsed_.back(), source_, focus);
    return &notUsed_.back();
  }

  static Finding makeFinding(const Location& where, Reason reason, const std::string& what) {
    Finding made;
    made.parameter = where.segments;
    made.reason = reason;
    made.line = where.text + ": " + what;
    return made;
  }

  // A problem of a node: a wrong kind of a node whose "ValueType" names no kind takes the
  // place of the finding that said so, which is then the same mistake.
  void problemFinding(const Location& where, const ParamNodePtr& node, const Problem& problem,
                      const std::string& suffix = std::string()) {
    const auto named = node ? unknownKind_.find(node.get()) : unknownKind_.end();
    if (named != unknownKind_.end() && problem.reason == Reason::kWrongKind) {
      Finding& replaced = notUsed_[named->second];
      replaced = makeFinding(where, *problem.reason, problem.text + suffix);
      placeFinding(replaced, source_, problem.focus);
      unknownKind_.erase(named);
      return;
    }
    finding(where, *problem.reason, problem.text + suffix, problem.focus);
  }

  void notSearchable(const Location& where, const Json& value) {
    Finding* added =
        finding(where, Reason::kNotSearchable,
                std::string("is ") + describeType(value) +
                    ", not an object; the member lookup cannot search it and the translation stops "
                    "with the JSON library's error 207",
                "");
    added->found = describeType(value);
  }

  // Members that the reader never looks at: unknown keys, and keys that another member with
  // the same name in another letter case hides.
  void checkMembers(const Json& object, const Location& where,
                    const std::vector<std::string>& known, const std::string& context) {
    if (!object.is_object()) return;
    std::map<std::string, std::string> first;
    for (const auto& member : object.items()) {
      const std::string& key = member.key();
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
      Finding* added = finding(where.key(key), Reason::kUnknownKey, what);
      if (nearest) added->nearest = *nearest;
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
    if (!searchable(user_)) return;  // the version lookup already stopped
    std::vector<std::string> known = {"Version"};
    for (const auto& section : Tables::tree()) known.emplace_back(section.key);
    const Location root;
    // Where an editor finds the document's schema: no parameter, and nothing to report.
    known.emplace_back(kSchemaKey);
    checkMembers(user_, root, known, treeContext());
    for (const auto& section : Tables::tree()) {
      const Json& value = findMemberIgnoreCase(user_, section.key);
      if (value.is_null()) continue;
      const Location at = root.key(section.key);
      if (!searchable(value)) {
        notSearchable(at, value);
        continue;
      }
      std::vector<std::string> keys;
      for (const auto& item : section.items())
        keys.emplace_back(item.sub ? item.sub->key : item.param->key);
      checkMembers(value, at, keys, treeContext());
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
                         const Json& sectionValue, const Location& sectionAt) {
    const Json& value = findMemberIgnoreCase(sectionValue, sub.key);
    if (value.is_null()) return;
    const Location at = sectionAt.key(sub.key);
    if (!searchable(value)) {
      notSearchable(at, value);
      return;
    }
    std::vector<std::string> keys = {"Enable"};
    std::vector<std::string> given;
    for (const auto& param : sub.params) {
      keys.emplace_back(param.key);
      if (!findMemberIgnoreCase(value, param.key).is_null()) given.emplace_back(param.key);
    }
    checkMembers(value, at, keys, treeContext());
    const Json& enable = findMemberIgnoreCase(value, "Enable");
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
      if (reach_) reach_->switchUse(at.key("Enable"), enable, sub, switches);
      if (enable.get<bool>()) {
        for (const auto& param : sub.params) explainParam(param, value, at);
        return;
      }
      if (!given.empty()) {
        finding(at, Reason::kDisabled, "sub-section disabled (\"Enable\" is false)" + notApplied,
                "Enable");
      }
    } else {
      std::string what = enable.is_null() ? std::string("has no \"Enable\"")
                                          : std::string("\"Enable\" is ") + describeType(enable) +
                                                " " + enable.dump() + ", not a JSON boolean";
      std::string written;
      for (const std::string& key : switches) written += (written.empty() ? "" : ", ") + key;
      what += ", so it counts as disabled";
      if (!written.empty()) what += ": " + written + " written false";
      finding(at, Reason::kEnableNotBoolean, what + notApplied, "Enable");
    }
    // Parameters of a disabled sub-section are still parsed: one that cannot be searched stops.
    for (const auto& param : sub.params) {
      const Json& p = findMemberIgnoreCase(value, param.key);
      if (!searchable(p)) notSearchable(at.key(param.key), p);
    }
  }

  // Nodes inside a parameter that the reader parsed: unknown members, recursively.
  void checkNode(const Json& value, const ParamNodePtr& node, const Location& at) {
    if (!node || !value.is_object()) return;
    if (node->kindChoice == KindChoice::kUnknownName) {
      unknownKind_[node.get()] = notUsed_.size();
      finding(at, Reason::kUnknownValueType, kindOrigin(value, *node), "ValueType");
    }
    checkMembers(value, at, nodeKeys(node->type),
                 std::string("not read from ") + withArticle(kindName(node->type)) + " node");
    if (node->type == NodeType::kArray) {
      const auto& children = static_cast<const ArrayNode&>(*node).children;
      const Json& array = findMemberIgnoreCase(value, "Array");
      if (!array.is_array()) return;
      std::size_t child = 0;
      for (std::size_t i = 0; i < array.size() && child < children.size(); ++i) {
        if (array[i].is_null()) continue;
        checkNode(array[i], children[child++], at.key("Array").index(i));
      }
    } else if (node->type == NodeType::kSection) {
      const auto& section = static_cast<const SectionNode&>(*node);
      checkNode(findMemberIgnoreCase(value, "Range"), section.range, at.key("Range"));
      checkNode(findMemberIgnoreCase(value, "Value"), section.value, at.key("Value"));
    }
  }

  // Without a parsed record: only the values inside a node that the parser cannot search.
  void checkUnparsedNode(const Json& value, const Location& at) {
    if (!value.is_object()) return;
    const Json& valueType = findMemberIgnoreCase(value, "ValueType");
    const NodeKind* named =
        valueType.is_string() ? findNodeKind(valueType.get_ref<const std::string&>()) : nullptr;
    const std::optional<NodeType> kind =
        named == nullptr ? std::nullopt : std::optional<NodeType>(named->type);
    const auto inner = [&](const Json& v, const Location& where) {
      if (!searchable(v)) {
        notSearchable(where, v);
      } else {
        checkUnparsedNode(v, where);
      }
    };
    if (kind == NodeType::kArray) {
      const Json& array = findMemberIgnoreCase(value, "Array");
      if (!array.is_array()) return;
      for (std::size_t i = 0; i < array.size(); ++i) {
        if (!array[i].is_null()) inner(array[i], at.key("Array").index(i));
      }
    } else if (kind == NodeType::kSection) {
      const Json& range = findMemberIgnoreCase(value, "Range");
      if (range.is_null()) return;
      inner(range, at.key("Range"));
      const Json& v = findMemberIgnoreCase(value, "Value");
      if (!v.is_null()) inner(v, at.key("Value"));
    }
  }

  void explainParam(const ParamSpec<Record>& param, const Json& container,
                    const Location& parentAt) {
    const Json& value = findMemberIgnoreCase(container, param.key);
    if (value.is_null()) return;
    const Location at = parentAt.key(param.key);
    if (!searchable(value)) {
      notSearchable(at, value);
      return;
    }
    if (!record_) {
      checkUnparsedNode(value, at);
      return;
    }
    const ParamNodePtr& node = param.member(*record_);
    checkNode(value, node, at);
    if (param.use == ParamUse::kUnused) {
      finding(at, Reason::kNeverUsed,
              std::string("read but never used by the ") + Tables::kName + " variant");
      return;
    }
    const ParamRole role = Tables::role(param);
    const Problem problem = usability(node, value, kindFor(param.use));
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
        rankedChildren(value, *asArrayNode(node), at, param);
        break;
      case ParamUse::kRangeList:
        rangeChildren(value, *asArrayNode(node), at);
        break;
      default:
        break;
    }
    clampedNumbers(value, at, param);
    if (reach_) reach_->paramUse(at, value, *node, param, role);
  }

  // Each number of the parameter that a setting holds as the end of its range, once.
  void clampedNumbers(const Json& value, const Location& at, const ParamSpec<Record>& param) {
    std::set<std::pair<std::size_t, double>> seen;
    const auto add = [&](const Location& where, double number, const char* range) {
      finding(where, Reason::kClamped,
              numberText(number) + " is out of the range of a " + range +
                  ", so the setting holds the nearest end of that range",
              "Value");
    };
    for (const Told& told : toldOf(told_, param)) {
      if (!told.clamped || !seen.insert({told.child, *told.clamped}).second) continue;
      Location where = at;
      if (param.use == ParamUse::kRankedList) {
        // The parser skips null elements: the element of the child.
        const Json& elements = findMemberIgnoreCase(value, "Array");
        std::size_t child = 0;
        for (std::size_t i = 0; i < elements.size(); ++i) {
          if (elements[i].is_null()) continue;
          if (child++ == told.child) where = at.key("Array").index(i);
        }
      }
      add(where, *told.clamped, told.range);
    }
    if (param.use == ParamUse::kDouble && seen.empty() && clampedLearn_.count(&param) != 0) {
      add(at, asDoubleNode(param.member(*record_))->value, "32-bit float");
    }
  }

  // The children of a ranked list that the walker skipped or that a later child of the same
  // rank overwrote, as it told them.
  void rankedChildren(const Json& value, const ArrayNode& array, const Location& at,
                      const ParamSpec<Record>& param) {
    const Json& elements = findMemberIgnoreCase(value, "Array");
    // The parser skips null elements: the element index of each child.
    std::vector<std::size_t> elementOf;
    for (std::size_t i = 0; i < elements.size(); ++i) {
      if (!elements[i].is_null()) elementOf.push_back(i);
    }
    std::map<std::int32_t, std::size_t> lastOfRank;
    std::size_t lastChild = array.children.size();
    for (const Told& told : toldOf(told_, param)) {
      if (told.child >= elementOf.size() || told.child >= array.children.size()) continue;
      const std::size_t i = elementOf[told.child];
      const Location childAt = at.key("Array").index(i);
      if (!told.wrote) {
        reportSkippedChild(array.children[told.child], elements[i], childAt, told.why);
        continue;
      }
      if (told.child == lastChild) continue;  // another target of the same child
      lastChild = told.child;
      const auto earlier = lastOfRank.find(told.rank);
      if (earlier != lastOfRank.end()) {
        finding(at.key("Array").index(earlier->second), Reason::kOverwritten,
                "overwritten by " + childAt.text.substr(at.text.size() + 3) +
                    ", a later child of the same rank");
      }
      lastOfRank[told.rank] = i;
    }
  }

  void reportSkippedChild(const ParamNodePtr& node, const Json& element, const Location& childAt,
                          Skip why) {
    if (why == Skip::kChildNotUsable) {
      const Problem problem = usability(node, element, NodeType::kDouble);
      if (problem.reason) problemFinding(childAt, node, problem);
      return;
    }
    if (why != Skip::kUnknownRank) return;
    std::vector<std::string> names;
    for (const auto& entry : loaded_.rankOptions) names.push_back(entry.first);
    finding(
        childAt, Reason::kUnknownRank,
        "rank " + inQuotes(static_cast<const DoubleNode&>(*node).rank) +
            " is not in RankOptions (" +
            (names.empty() ? std::string("RankOptions is empty") : "known: " + joinQuoted(names)) +
            ")",
        "Rank");
  }

  void rangeChildren(const Json& value, const ArrayNode& array, const Location& at) {
    const Json& elements = findMemberIgnoreCase(value, "Array");
    std::size_t child = 0;
    for (std::size_t i = 0; i < elements.size() && child < array.children.size(); ++i) {
      if (elements[i].is_null()) continue;
      const ParamNodePtr& node = array.children[child++];
      const Location childAt = at.key("Array").index(i);
      const Problem problem = usability(node, elements[i], NodeType::kSection);
      if (problem.reason) {
        problemFinding(childAt, node, problem, "; the child is skipped");
        continue;
      }
      const auto& section = static_cast<const SectionNode&>(*node);
      for (const auto& [key, part] :
           {std::make_pair("Range", section.range), std::make_pair("Value", section.value)}) {
        const Problem p =
            usability(part, findMemberIgnoreCase(elements[i], key), NodeType::kDoubleRange);
        if (p.reason) {
          problemFinding(childAt.key(key), part, p, "; the child is skipped");
          break;
        }
      }
    }
  }

  bool withUses_;      // whether to work out what each parameter and switch set
  bool withHarmless_;  // whether to report the findings that are no mistakes
  const SourceMap* source_;
  // Nodes whose "ValueType" names no kind, and their finding's index in notUsed_.
  std::map<const ParamNode*, std::size_t> unknownKind_;
  ToldByParam<Record> told_;
  std::set<const ParamSpec<Record>*> clampedLearn_;
  const Json& user_;
  const InspectSettings& loaded_;
  InspectSettings& after_;
  LearnSettings& afterLearn_;
  std::vector<Use>& used_;
  std::vector<Finding>& notUsed_;
  std::optional<Record> record_;
  std::optional<ParameterReach<Record>> reach_;
  std::vector<std::string> places_;
};

// The key "Version" is written with in the user config, for the place of a finding.
KeyPath versionKey(const Json& userConfig) {
  if (!userConfig.is_object()) return KeyPath();
  const auto* found =
      usercfg::lookupMember(userConfig.get_ref<const Json::object_t&>(), "Version",
                            [](const auto& member) -> const std::string& { return member.first; });
  return found == nullptr ? KeyPath() : KeyPath{found->first};
}

// A version that names no variant is a mistake of the user config: nothing is translated.
void versionFinding(std::vector<Finding>& notUsed, const SourceMap* source, const Json& userConfig,
                    Reason reason, const std::string& what,
                    const std::optional<std::string>& nearest) {
  Finding finding;
  finding.parameter = versionKey(userConfig);
  finding.reason = reason;
  finding.line = what + "; nothing is translated";
  finding.nearest = nearest;
  placeFinding(finding, source, finding.parameter.empty() ? nullptr : "");
  notUsed.push_back(std::move(finding));
}

// The version the user config names, as the import recognises it.
}  // namespace

VersionOutcome explainVersion(const Json& userConfig, std::string& variant,
                              std::string& lowerVersion, std::vector<Finding>& notUsed,
                              const SourceMap* source) {
  const Json& version = findMemberIgnoreCase(userConfig, "Version");
  const std::string outcome =
      ": \"User config version is invalid.\" is logged and the user config changes nothing";
  std::vector<std::string> names;
  for (const UserConfigVariant& known : userConfigVariants()) names.push_back(known.name);
  if (!version.is_string()) {
    const std::string what = version.is_null()
                                 ? std::string("\"Version\" is absent")
                                 : std::string("\"Version\" is ") + describeType(version) + " " +
                                       version.dump() + ", not a string";
    versionFinding(notUsed, source, userConfig,
                   version.is_null() ? Reason::kNoVersion : Reason::kUnknownVersion,
                   what + " (known: " + joinQuoted(names) + ")", std::nullopt);
    VersionOutcome out;
    out.line = what + outcome;
    return out;
  }
  const std::string& text = version.get_ref<const std::string&>();
  lowerVersion = toLowerAscii(text);
  if (const UserConfigVariant* found = findUserConfigVariant(lowerVersion)) variant = found->name;
  if (variant.empty()) {
    std::string what = "\"Version\" " + inQuotes(text) +
                       " names no variant (known: " + joinQuoted(names) + ", letter case aside)";
    const auto nearest = nearestKey(text, names);
    if (nearest) what += "; nearest: " + inQuotes(*nearest);
    versionFinding(notUsed, source, userConfig, Reason::kUnknownVersion, what, nearest);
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

void addRemarkFindings(const std::vector<usercfg::Remark>& remarks, std::vector<Finding>& notUsed) {
  for (const usercfg::Remark& remark : remarks) {
    if (remark.kind != usercfg::RemarkKind::kDuplicate || !remark.readInstead) continue;
    Location where;
    for (const usercfg::PathStep& step : remark.path) {
      where = step.index() == 0 ? where.key(std::get<std::string>(step))
                                : where.index(std::get<std::size_t>(step));
    }
    Finding finding;
    finding.parameter = where.segments;
    finding.reason = Reason::kDuplicateKey;
    finding.severity = Severity::kWarning;
    finding.line = where.text + ": given again at line " +
                   std::to_string(remark.readInstead->line) + ", column " +
                   std::to_string(remark.readInstead->column) +
                   ", which is read instead; this one is not read";
    finding.at = SourcePlace{remark.at.line, remark.at.column};
    finding.readInsteadAt = SourcePlace{remark.readInstead->line, remark.readInstead->column};
    notUsed.push_back(std::move(finding));
  }
}

void sortByPlace(std::vector<Finding>& findings) {
  std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    if (!a.at || !b.at) return a.at.has_value() && !b.at.has_value();
    return std::make_pair(a.at->line, a.at->column) < std::make_pair(b.at->line, b.at->column);
  });
}

void summariseAlike(std::vector<Finding>& findings) {
  struct Alike {
    std::size_t count = 0;
    std::size_t summary = 0;  // its index in kept
  };
  std::map<std::pair<KeyPath, Reason>, Alike> lists;
  std::vector<Finding> kept;
  for (Finding& finding : findings) {
    const auto index = std::find_if(finding.parameter.rbegin(), finding.parameter.rend(),
                                    [](const KeySegment& s) { return s.index() == 1; });
    if (index == finding.parameter.rend()) {
      kept.push_back(std::move(finding));
      continue;
    }
    KeyPath list(finding.parameter.begin(), index.base() - 1);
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
    Location where;
    for (const KeySegment& segment : summary.parameter) {
      where = segment.index() == 0 ? where.key(std::get<std::string>(segment))
                                   : where.index(std::get<std::size_t>(segment));
    }
    summary.line = where.text + ": " + std::to_string(summary.leftOut) +
                   " more children with the finding \"" + reasonName(summary.reason) +
                   "\", not listed";
  }
  findings = std::move(kept);
}

void placeFinding(Finding& finding, const SourceMap* source, const char* focus) {
  finding.severity = isMistake(finding.reason) ? Severity::kError : Severity::kWarning;
  if (source == nullptr) return;
  const Json path = toJson(finding.parameter);
  std::optional<SourcePlace> place;
  if (focus != nullptr && *focus == '\0') {
    place = source->valueAt(path);
  } else if (focus != nullptr) {
    Json inner = path;
    inner.push_back(focus);
    place = source->valueAt(inner);
  }
  // A hidden key is named as it is spelt; the lookup would find the one that hides it.
  if (!place) place = source->keyAt(path, finding.reason == Reason::kShadowed);
  finding.at = place;
}

template <class Record>
bool explainVariant(const Json& userConfig, const InspectSettings& loaded, InspectSettings& after,
                    LearnSettings& afterLearn, Report& report, bool withUses, bool withHarmless,
                    const SourceMap* source, std::string& error) {
  return VariantExplainer<Record>(userConfig, loaded, after, afterLearn, report, withUses,
                                  withHarmless, source)
      .run(error);
}

template bool explainVariant<CopperUserConfig>(const Json&, const InspectSettings&,
                                               InspectSettings&, LearnSettings&, Report&, bool,
                                               bool, const SourceMap*, std::string&);
template bool explainVariant<PaperUserConfig>(const Json&, const InspectSettings&, InspectSettings&,
                                              LearnSettings&, Report&, bool, bool, const SourceMap*,
                                              std::string&);

}  // namespace paramtrans::explain
