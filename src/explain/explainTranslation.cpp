#include "explain/explainTranslation.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <optional>

#include "convert/conversionTable.h"
#include "convert/targetPaths.h"
#include "entry/importUserConfig.h"
#include "explain/keyDistance.h"
#include "explain/settingsExplain.h"
#include "explain/sourceMap.h"
#include "explain/variantTables.h"
#include "explain/wording.h"
#include "jsonio/fileSystem.h"
#include "jsonio/jsonFile.h"
#include "settings/inspect/InspectSettings.h"
#include "settings/learn/LearnSettings.h"
#include "store/settingsStore.h"
#include "text/asciiCase.h"
#include "text/keyPath.h"
#include "usercfg/nodeKinds.h"
#include "usercfg/paramParser.h"

namespace paramtrans::explain {

namespace {

using paramtrans::text::joinKeyPath;
using paramtrans::usercfg::findNodeKind;
using paramtrans::usercfg::NodeKind;
using paramtrans::usercfg::nodeKindOf;

constexpr const char* kSchemaKey = "$schema";

// Where a finding is: the user-config keys in quotes joined by " / ", an index as "[i]".
struct Location {
  Json segments = Json::array();
  std::string text;

  Location key(const std::string& k) const {
    Location next = *this;
    next.segments.push_back(k);
    next.text += (text.empty() ? "\"" : " / \"") + k + "\"";
    return next;
  }
  Location index(std::size_t i) const {
    Location next = *this;
    next.segments.push_back(i);
    next.text += "[" + std::to_string(i) + "]";
    return next;
  }
};

std::string wordList(const std::vector<EnumWord>& words) {
  std::vector<std::string> texts;
  for (const EnumWord& word : words) texts.emplace_back(word.text);
  return joinQuoted(texts);
}

const ListedItem* findListed(const Listing& listing, const std::string& path) {
  for (const ListedItem& item : listing) {
    if (item.path == path) return &item;
  }
  return nullptr;
}

// The member lookup searches objects, null and empty arrays; anything else raises its error.
bool searchable(const Json& value) {
  return value.is_object() || value.is_null() || (value.is_array() && value.empty());
}

// The members a node of a kind reads, from the node-kind table.
std::vector<std::string> nodeKeys(std::int32_t type) {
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
const char* memberNeeds(std::int32_t type) {
  switch (type) {
    case kBoolNode:
      return "a boolean";
    case kEnumNode:
      return "a string";
    case kDoubleRangeNode:
      return "an array of two numbers";
    case kArrayNode:
      return "an array";
    default:
      return "a number";
  }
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
      return member + " is absent";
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

// "DOUBLE 75", "ENUM \"High\"", "ARRAY of 3".
std::string describeNode(const Json& value, const ParamNode& node) {
  const std::string kind = kindName(node.type);
  if (node.type == kArrayNode) {
    return kind + " of " + std::to_string(static_cast<const ArrayNode&>(node).children.size());
  }
  if (node.type == kSectionNode) return kind;
  return kind + " " + findMemberIgnoreCase(value, "Value").dump();
}

// A reason code (see the report's "reason") and the text of the line.
struct Problem {
  const char* reason = nullptr;  // nullptr: usable
  std::string text;
  const char* focus = nullptr;  // the member whose value is at fault (see finding)
};

// Whether the typed cast to the kind needed yields the node, and if not, why not.
Problem usability(const ParamNodePtr& node, const Json& value, std::int32_t needed) {
  if (!node) return {"no-value", "holds no value"};
  if (node->type != needed) {
    return {"wrong-kind", kindOrigin(value, *node) + ", needs " + withArticle(kindName(needed)),
            "ValueType"};
  }
  if (!node->valid) {
    return {"no-value",
            withArticle(kindName(node->type)) +
                " node that holds no value: " + whyNoValue(value, *node),
            node->missingMember};
  }
  return {};
}

// Gives a finding its severity and, when the text holds it, its place: the key of the member
// it is about (focus nullptr), its value (focus ""), or the value of the member focus inside
// that value, or else the key.
void placeFinding(Json& finding, const SourceMap* source, const char* focus) {
  finding["severity"] = isMistake(finding["reason"].get<std::string>()) ? "error" : "warning";
  if (source == nullptr) return;
  const Json& path = finding["parameter"];
  std::optional<SourcePlace> place;
  if (focus != nullptr && *focus == '\0') {
    place = source->valueAt(path);
  } else if (focus != nullptr) {
    Json inner = path;
    inner.push_back(focus);
    place = source->valueAt(inner);
  }
  // A hidden key is named as it is spelt; the lookup would find the one that hides it.
  if (!place) place = source->keyAt(path, finding["reason"] == "shadowed");
  if (place) finding["at"] = {{"line", place->line}, {"column", place->column}};
}

template <class Record>
class VariantExplainer {
  using Tables = VariantTables<Record>;

 public:
  VariantExplainer(const Json& userConfig, const InspectSettings& loaded, InspectSettings& after,
                   LearnSettings& afterLearn, Json& used, Json& notUsed, bool withUses,
                   bool withHarmless, const SourceMap* source)
      : withUses_(withUses),
        withHarmless_(withHarmless),
        source_(source),
        user_(userConfig),
        loaded_(loaded),
        after_(after),
        afterLearn_(afterLearn),
        used_(used),
        notUsed_(notUsed) {}

  // Reads and converts as the import does; false, with the error, when the reader raises.
  bool run(std::string& error) {
    try {
      record_ = Tables::read(user_);
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (record_) {
      Trace trace(withUses_);
      paramtrans::convert::runConversion(Tables::table(), after_, afterLearn_, *record_, &trace);
      told_ = std::move(trace.byParam);
      if (withUses_) {
        afterListing_ = listFields(after_);
        afterLearnListing_ = listFields(afterLearn_);
      }
    }
    walkRoot();
    return record_.has_value();
  }

 private:
  using Skip = paramtrans::convert::Skip;

  // What the walker told of one parameter: a write of a target (at a rank, from a child of a
  // ranked list) or a skip and why.
  struct Told {
    bool wrote = false;
    paramtrans::settings::FieldPath path;
    std::int32_t rank = 0;
    std::size_t child = 0;
    Skip why = Skip::kNotUsable;
  };

  class Trace : public paramtrans::convert::ConversionObserver<Record> {
   public:
    // withPaths: whether to keep the key path of each target written, which only what each
    // parameter set needs (a path is costly to make, and a long list writes many).
    explicit Trace(bool withPaths) : withPaths_(withPaths) {}
    void wrote(const paramtrans::convert::Step<Record>&,
               const paramtrans::convert::Value<Record>& value,
               const paramtrans::convert::AnyTarget& target, std::int32_t rank,
               std::size_t child) override {
      byParam[value.treeParam].push_back(
          {true,
           withPaths_ ? paramtrans::convert::keyPathOf(target) : paramtrans::settings::FieldPath{},
           rank, child});
    }
    void skipped(const paramtrans::convert::Step<Record>&,
                 const paramtrans::convert::Value<Record>& value, Skip why,
                 std::size_t child) override {
      byParam[value.treeParam].push_back({false, {}, 0, child, why});
    }
    std::map<const ParamSpec<Record>*, std::vector<Told>> byParam;

   private:
    bool withPaths_;
  };

  const std::vector<Told>& toldOf(const ParamSpec<Record>& param) const {
    static const std::vector<Told> kNothing;
    const auto it = told_.find(&param);
    return it == told_.end() ? kNothing : it->second;
  }

  bool toldSkip(const ParamSpec<Record>& param, Skip why) const {
    const std::vector<Told>& told = toldOf(param);
    return std::any_of(told.begin(), told.end(),
                       [&](const Told& t) { return !t.wrote && t.why == why; });
  }

  // focus: nullptr when the finding is about the member itself (its key), "" when about its
  // value, else the member of its value that is at fault ("Enable", "ValueType").
  void finding(const Location& where, const char* reason, const std::string& what,
               const char* focus = nullptr) {
    if (!withHarmless_ && !isMistake(reason)) return;
    notUsed_.push_back(
        {{"parameter", where.segments}, {"reason", reason}, {"line", where.text + ": " + what}});
    placeFinding(notUsed_.back(), source_, focus);
  }

  // A problem of a node: a wrong kind of a node whose "ValueType" names no kind takes the
  // place of the finding that said so, which is then the same mistake.
  void problemFinding(const Location& where, const ParamNodePtr& node, const Problem& problem,
                      const std::string& suffix = std::string()) {
    const auto named = node ? unknownKind_.find(node.get()) : unknownKind_.end();
    if (named != unknownKind_.end() && std::string(problem.reason) == "wrong-kind") {
      Json fresh = {{"parameter", where.segments},
                    {"reason", problem.reason},
                    {"line", where.text + ": " + problem.text + suffix}};
      Json& replaced = notUsed_[named->second];
      replaced.swap(fresh);
      placeFinding(replaced, source_, problem.focus);
      unknownKind_.erase(named);
      return;
    }
    finding(where, problem.reason, problem.text + suffix, problem.focus);
  }

  void notSearchable(const Location& where, const Json& value) {
    finding(where, "not-searchable",
            std::string("is ") + describeType(value) +
                ", not an object; the member lookup cannot search it and the translation stops "
                "with the JSON library's error 207",
            "");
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
        finding(where.key(key), "shadowed",
                "not read: " + inQuotes(seen->second) +
                    " has the same name ignoring letter case and is read instead");
        continue;
      }
      first.emplace(lower, key);
      const bool isKnown = std::any_of(known.begin(), known.end(), [&](const std::string& k) {
        return equalsIgnoreCaseAscii(k, key);
      });
      if (isKnown) continue;
      std::string what = "unknown key, " + context;
      const auto nearest = nearestKey(key, known);
      if (nearest) what += "; nearest known key: " + inQuotes(*nearest);
      if (const std::string* elsewhere = placeInTree(key)) {
        if (*elsewhere != where.key(key).text) what += "; the tree has it at " + *elsewhere;
      }
      finding(where.key(key), "unknown-key", what);
      if (nearest) notUsed_.back()["nearest"] = *nearest;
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
          explainParam(section.key, nullptr, *item.param, value, at);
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
      for (const auto& param : sub.params) explainParam(sectionKey, sub.key, param, value, at);
      return;
    }
    if (!sub.flagUsed) {
      if (!enable.is_null()) {
        finding(at.key("Enable"), "never-used",
                std::string("read but never used by the ") + Tables::kName + " variant");
      }
      for (const auto& param : sub.params) explainParam(sectionKey, sub.key, param, value, at);
      return;
    }
    const std::vector<std::string> switches = Tables::switches(sectionKey, sub.key);
    std::string notApplied;
    if (!given.empty()) notApplied = "; not applied: " + joinQuoted(given);
    if (enable.is_boolean()) {
      usedSwitch(sectionKey, at.key("Enable"), enable, sub, switches);
      if (enable.get<bool>()) {
        for (const auto& param : sub.params) explainParam(sectionKey, sub.key, param, value, at);
        return;
      }
      if (!given.empty()) {
        finding(at, "disabled", "sub-section disabled (\"Enable\" is false)" + notApplied,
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
      finding(at, "enable-not-boolean", what + notApplied, "Enable");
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
      finding(at, "unknown-value-type", kindOrigin(value, *node), "ValueType");
    }
    checkMembers(value, at, nodeKeys(node->type),
                 std::string("not read from ") + withArticle(kindName(node->type)) + " node");
    if (node->type == kArrayNode) {
      const auto& children = static_cast<const ArrayNode&>(*node).children;
      const Json& array = findMemberIgnoreCase(value, "Array");
      if (!array.is_array()) return;
      std::size_t child = 0;
      for (std::size_t i = 0; i < array.size() && child < children.size(); ++i) {
        if (array[i].is_null()) continue;
        checkNode(array[i], children[child++], at.key("Array").index(i));
      }
    } else if (node->type == kSectionNode) {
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
    const std::int32_t kind = named == nullptr ? 0 : named->type;
    const auto inner = [&](const Json& v, const Location& where) {
      if (!searchable(v)) {
        notSearchable(where, v);
      } else {
        checkUnparsedNode(v, where);
      }
    };
    if (kind == kArrayNode) {
      const Json& array = findMemberIgnoreCase(value, "Array");
      if (!array.is_array()) return;
      for (std::size_t i = 0; i < array.size(); ++i) {
        if (!array[i].is_null()) inner(array[i], at.key("Array").index(i));
      }
    } else if (kind == kSectionNode) {
      const Json& range = findMemberIgnoreCase(value, "Range");
      if (range.is_null()) return;
      inner(range, at.key("Range"));
      const Json& v = findMemberIgnoreCase(value, "Value");
      if (!v.is_null()) inner(v, at.key("Value"));
    }
  }

  void explainParam(const char* sectionKey, const char* subKey, const ParamSpec<Record>& param,
                    const Json& container, const Location& parentAt) {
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
      finding(at, "never-used",
              std::string("read but never used by the ") + Tables::kName + " variant");
      return;
    }
    const ParamRole role = Tables::role(sectionKey, subKey, param);
    const Problem problem = usability(node, value, kindFor(param.use));
    if (problem.reason != nullptr) {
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
          finding(at, "unknown-word",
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
    usedParam(at, value, *node, param, role);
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
    for (const Told& told : toldOf(param)) {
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
        finding(at.key("Array").index(earlier->second), "overwritten",
                "overwritten by " + childAt.text.substr(at.text.size() + 3) +
                    ", a later child of the same rank");
      }
      lastOfRank[told.rank] = i;
    }
  }

  void reportSkippedChild(const ParamNodePtr& node, const Json& element, const Location& childAt,
                          Skip why) {
    if (why == Skip::kChildNotUsable) {
      const Problem problem = usability(node, element, kDoubleNode);
      if (problem.reason != nullptr) problemFinding(childAt, node, problem);
      return;
    }
    if (why != Skip::kUnknownRank) return;
    std::vector<std::string> names;
    for (const auto& entry : loaded_.rankOptions) names.push_back(entry.first);
    finding(
        childAt, "unknown-rank",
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
      const Problem problem = usability(node, elements[i], kSectionNode);
      if (problem.reason != nullptr) {
        problemFinding(childAt, node, problem, "; the child is skipped");
        continue;
      }
      const auto& section = static_cast<const SectionNode&>(*node);
      for (const auto& [key, part] :
           {std::make_pair("Range", section.range), std::make_pair("Value", section.value)}) {
        const Problem p = usability(part, findMemberIgnoreCase(elements[i], key), kDoubleRangeNode);
        if (p.reason != nullptr) {
          problemFinding(childAt.key(key), part, p, "; the child is skipped");
          break;
        }
      }
    }
  }

  // What the settings hold at the paths that a change of the record reaches: the run compared
  // with the run that lacks the change.
  std::vector<std::string> reachedBy(const std::function<void(Record&)>& change) {
    Record changed = *record_;
    change(changed);
    InspectSettings settings = loaded_;
    settings.version = after_.version;
    paramtrans::convert::runConversion(Tables::table(), settings, changed);
    std::vector<std::string> keys;
    for (const Json& c : diffListings(listFields(settings), afterListing_)) {
      std::string key = c["key"];
      if (c["kind"] == "value") {
        const std::size_t bracket = key.find('[');
        if (bracket != std::string::npos) key = key.substr(0, bracket);
      }
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
    return keys;
  }

  Json setItem(const std::string& key) const {
    Json item = {{"document", kInspectSettingsFileName}, {"key", key}};
    const ListedItem* listed = findListed(afterListing_, key);
    if (listed == nullptr) {
      item["line"] = key;
    } else if (listed->kind == ListedItem::Kind::kList) {
      item["size"] = listed->size;
      item["line"] = key + " (" + std::to_string(listed->size) +
                     (listed->size == 1 ? " element)" : " elements)");
    } else if (listed->kind == ListedItem::Kind::kEntry) {
      item["line"] = key + " (entry)";
    } else {
      if (listed->value) item["value"] = *listed->value;
      item["line"] = key + " = " + showValue(listed->value, listed->single);
    }
    return item;
  }

  // A target's key path, in the entry of rank for a criterion entry's field, with the rank's
  // name as the document gives it.
  std::string rankKey(const paramtrans::settings::FieldPath& path, std::int32_t rank) const {
    if (!path.inItem) return path.path;
    return joinKeyPath(joinKeyPath(path.mapPath, entryKey(after_.rankOptions, rank)),
                       path.itemPath);
  }

  void addUsed(const Location& at, const std::string& node, std::vector<std::string> keys,
               const std::vector<std::string>& reached, bool learn, const std::string& by) {
    for (const std::string& key : reached) {
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
    Json set = Json::array();
    std::string line;
    for (const std::string& key : keys) {
      Json item = setItem(key);
      line += (line.empty() ? "" : ", ") + item["line"].get<std::string>();
      set.push_back(std::move(item));
    }
    if (learn) {
      const std::optional<Json> value = listedValue(afterLearnListing_, learnTarget());
      const ListedItem* listed = findListed(afterLearnListing_, learnTarget());
      Json item = {{"document", kLearnSettingsFileName}, {"key", learnTarget()}};
      if (value) item["value"] = *value;
      item["line"] = std::string(kLearnSettingsFileName) + " " + learnTarget() + " = " +
                     showValue(value, listed != nullptr && listed->single);
      line += (line.empty() ? "" : ", ") + item["line"].get<std::string>();
      set.push_back(std::move(item));
    }
    std::string text = at.text + " (" + node + ")";
    if (!by.empty()) text += " through the " + by + " step";
    if (line.empty()) {
      line = by.empty() ? "sets nothing"
                        : "sets nothing that the step would not also write without it";
    }
    text += ": " + line;
    used_.push_back({{"parameter", at.segments}, {"node", node}, {"set", set}, {"line", text}});
  }

  void usedSwitch(const char* sectionKey, const Location& at, const Json& enable,
                  const SubSectionSpec<Record>& sub, const std::vector<std::string>& switches) {
    if (!record_ || !withUses_) return;
    // Besides its switches, what the flag reaches beyond its own parameters' settings and the
    // criterion entries (such as the topology switches that two island flags decide).
    std::vector<std::string> reached;
    if (enable.get<bool>()) {
      std::vector<std::string> own;
      for (const auto& param : sub.params) {
        const ParamRole role = Tables::role(sectionKey, sub.key, param);
        own.insert(own.end(), role.targets.begin(), role.targets.end());
      }
      for (const std::string& key : reachedBy([&](Record& r) { sub.flag(r) = false; })) {
        if (key.find(".criterions") != std::string::npos) continue;
        if (std::find(own.begin(), own.end(), key) != own.end()) continue;
        reached.push_back(key);
      }
    }
    addUsed(at, enable.dump(), switches, reached, false, "");
  }

  void usedParam(const Location& at, const Json& value, const ParamNode& node,
                 const ParamSpec<Record>& param, const ParamRole& role) {
    if (!withUses_) return;
    // What the walker told it wrote for the parameter, each setting once.
    std::vector<std::string> keys;
    for (const Told& told : toldOf(param)) {
      if (!told.wrote) continue;
      const std::string key = rankKey(told.path, told.rank);
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
    // A parameter that a named step reads has no targets in the tables: what it reaches is
    // what the run without it does not write.
    std::vector<std::string> reached;
    if (role.paths.empty()) reached = reachedBy([&](Record& r) { param.member(r) = nullptr; });
    addUsed(at, describeNode(value, node), keys, reached, role.learn, role.procedure);
  }

  bool withUses_;      // whether to work out what each parameter and switch set
  bool withHarmless_;  // whether to report the findings that are no mistakes
  const SourceMap* source_;
  // Nodes whose "ValueType" names no kind, and their finding's index in notUsed_.
  std::map<const ParamNode*, std::size_t> unknownKind_;
  std::map<const ParamSpec<Record>*, std::vector<Told>> told_;
  const Json& user_;
  const InspectSettings& loaded_;
  InspectSettings& after_;
  LearnSettings& afterLearn_;
  Json& used_;
  Json& notUsed_;
  std::optional<Record> record_;
  Listing afterListing_;
  Listing afterLearnListing_;
  std::vector<std::string> places_;
};

// The key "Version" is written with in the user config, for the place of a finding.
Json versionKey(const Json& userConfig) {
  std::string found;
  for (const auto& member : userConfig.items()) {
    if (equalsIgnoreCaseAscii(member.key(), "Version") && (found.empty() || member.key() < found)) {
      found = member.key();
    }
  }
  return found.empty() ? Json::array() : Json::array({found});
}

// A version that names no variant is a mistake of the user config: nothing is translated.
void versionFinding(Json& notUsed, const SourceMap* source, const Json& userConfig,
                    const char* reason, const std::string& what,
                    const std::optional<std::string>& nearest) {
  Json finding = {{"parameter", versionKey(userConfig)},
                  {"reason", reason},
                  {"line", what + "; nothing is translated"}};
  if (nearest) finding["nearest"] = *nearest;
  placeFinding(finding, source, finding["parameter"].empty() ? nullptr : "");
  notUsed.push_back(std::move(finding));
}

// The version the user config names, as the import recognises it.
Json explainVersion(const Json& userConfig, std::string& variant, std::string& lowerVersion,
                    Json& notUsed, const SourceMap* source) {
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
                   version.is_null() ? "no-version" : "unknown-version",
                   what + " (known: " + joinQuoted(names) + ")", std::nullopt);
    return {{"recognised", false}, {"line", what + outcome}};
  }
  const std::string& text = version.get_ref<const std::string&>();
  lowerVersion = toLowerAscii(text);
  if (const UserConfigVariant* found = findUserConfigVariant(lowerVersion)) variant = found->name;
  if (variant.empty()) {
    std::string what = "\"Version\" " + inQuotes(text) +
                       " names no variant (known: " + joinQuoted(names) + ", letter case aside)";
    const auto nearest = nearestKey(text, names);
    if (nearest) what += "; nearest: " + inQuotes(*nearest);
    versionFinding(notUsed, source, userConfig, "unknown-version", what, nearest);
    return {{"recognised", false}, {"text", text}, {"line", what + outcome}};
  }
  return {{"recognised", true},
          {"text", text},
          {"variant", variant},
          {"line", "\"Version\" " + inQuotes(text) + " is the " + variant +
                       " variant; the inspect settings' Version is written as " +
                       inQuotes(lowerVersion)}};
}

// The user config's text as the loader read it, for the places of the findings.
std::optional<SourceMap> sourceOf(const std::string& userConfigPath) {
  std::string text;
  if (paramtrans::jsonio::readWholeFile(userConfigPath, text) ||
      paramtrans::jsonio::readWholeFile(paramtrans::jsonio::utf8PathToGb2312(userConfigPath),
                                        text)) {
    return SourceMap(text);
  }
  return std::nullopt;
}

Json readBack(const std::string& path) {
  Json document;
  if (!readable(path)) return document;
  try {
    loadJsonFile(path.c_str(), document);
  } catch (const std::exception&) {
    document = Json();
  }
  return document;
}

}  // namespace

bool isMistake(const std::string& reason) {
  return reason != "never-used" && reason != "disabled" && reason != "overwritten";
}

std::string diagnosticLine(const std::string& file, const Json& finding) {
  std::string place = file;
  if (finding.contains("at")) {
    place += ":" + finding["at"]["line"].dump() + ":" + finding["at"]["column"].dump();
  }
  return place + ": " + finding.value("severity", std::string("error")) + ": " +
         finding.value("line", std::string());
}

Explanation explainTranslation(const std::string& userConfigPath, const std::string& settingsDir,
                               Detail detail) {
  const bool full = detail == Detail::kFull;
  const bool mistakesOnly = detail == Detail::kMistakes;
  Explanation ex;
  Json& r = ex.report;
  r["userConfig"] = userConfigPath;
  r["settingsDir"] = settingsDir;

  InspectSettings inspect;
  LearnSettings learn;
  Json inspectFile;
  Json learnFile;
  r["documents"] =
      Json::array({loadAndExplain(inspectSettingsPath(settingsDir.c_str()), inspect, inspectFile),
                   loadAndExplain(learnSettingsPath(settingsDir.c_str()), learn, learnFile)});
  r["used"] = Json::array();
  r["notUsed"] = Json::array();
  r["changes"] = Json::array();

  Json userConfig;
  ex.userConfigOpened =
      readable(userConfigPath) && loadJsonFile(userConfigPath.c_str(), userConfig);
  // The text again, for the places of the findings. Without places but the version's, a text is
  // scanned only for a version finding, which comes before any other.
  std::optional<SourceMap> source;
  if (ex.userConfigOpened && !mistakesOnly) source = sourceOf(userConfigPath);
  const SourceMap* places = source ? &*source : nullptr;
  if (!ex.userConfigOpened) {
    r["version"] = {{"recognised", false},
                    {"line", "the user config " + userConfigPath +
                                 " cannot be opened: nothing is translated and nothing written"}};
    return ex;
  }

  InspectSettings afterInspect = inspect;
  LearnSettings afterLearn = learn;
  std::string variant;
  std::string lowerVersion;
  try {
    r["version"] = explainVersion(userConfig, variant, lowerVersion, r["notUsed"], places);
  } catch (const std::exception& e) {
    ex.stopped = true;
    ex.error = e.what();
    r["version"] = {{"recognised", false},
                    {"line", std::string("the user config is ") + describeType(userConfig) +
                                 ", not an object: the member lookup cannot search it"}};
  }
  if (mistakesOnly && !r["notUsed"].empty()) {
    source = sourceOf(userConfigPath);
    for (Json& finding : r["notUsed"]) {
      placeFinding(finding, source ? &*source : nullptr,
                   finding["parameter"].empty() ? nullptr : "");
    }
  }
  if (!variant.empty()) {
    afterInspect.version = lowerVersion;
    bool converted = true;
    if (variant == VariantTables<CopperUserConfig>::kName) {
      converted =
          VariantExplainer<CopperUserConfig>(userConfig, inspect, afterInspect, afterLearn,
                                             r["used"], r["notUsed"], full, !mistakesOnly, places)
              .run(ex.error);
    } else if (variant == VariantTables<PaperUserConfig>::kName) {
      converted =
          VariantExplainer<PaperUserConfig>(userConfig, inspect, afterInspect, afterLearn,
                                            r["used"], r["notUsed"], full, !mistakesOnly, places)
              .run(ex.error);
    } else {
      // A variant without tables here cannot be explained; say so rather than report a run
      // that did not happen.
      converted = false;
      ex.error = "no explanation for the " + variant + " variant";
    }
    ex.stopped = !converted;
  }

  if (ex.stopped) {
    r["translation"] = {
        {"stopped", true},
        {"error", ex.error},
        {"line", "the translation stops with an error and writes nothing: " + ex.error}};
    return ex;
  }
  r["translation"] = {{"stopped", false}};
  userConfig = Json();  // read no more: freed before the documents written are made
  inspectSettingsToJson(afterInspect, ex.inspectDocument);
  learnSettingsToJson(afterLearn, ex.learnDocument);
  if (!full) return ex;
  // Against the files as they stand: what a load leaves out is a change as much as what the
  // user config sets.
  r["changes"] =
      Json::array({{{"document", kInspectSettingsFileName},
                    {"changes", diffWithFile(inspectFile, r["documents"][0], listFields(inspect),
                                             listFields(afterInspect), ex.inspectDocument)}},
                   {{"document", kLearnSettingsFileName},
                    {"changes", diffWithFile(learnFile, r["documents"][1], listFields(learn),
                                             listFields(afterLearn), ex.learnDocument)}}});
  return ex;
}

void noteOutput(Explanation& ex, const std::string& outputDir, bool written) {
  Json& out = ex.report["output"];
  out = {{"dir", outputDir}, {"written", written}};
  if (!written) {
    out["line"] = "the documents were not (all) written to " + outputDir + "; the log says why";
    return;
  }
  const bool matches = !ex.stopped &&
                       readBack(inspectSettingsPath(outputDir.c_str())) == ex.inspectDocument &&
                       readBack(learnSettingsPath(outputDir.c_str())) == ex.learnDocument;
  out["matches"] = matches;
  out["line"] = "both documents written to " + outputDir +
                (matches ? std::string(", as explained above")
                         : std::string("; they differ from the documents explained above (did a "
                                       "file change during the run?)"));
}

void noteOutputError(Explanation& ex, const std::string& outputDir, const std::string& error) {
  ex.report["output"] = {
      {"dir", outputDir},
      {"written", false},
      {"error", error},
      {"line", "the translation into " + outputDir + " stopped with an error: " + error}};
}

}  // namespace paramtrans::explain
