#pragma once

// What each fuzz target does with one input. The libFuzzer targets call these, and the
// regression tests under tests/fuzz_regressions run the same on every input kept in
// tests/data/fuzz, so a fixed finding stays fixed in the normal and the sanitizer builds.
//
// The JSON library's exceptions are the library's error model and pass by design; they are
// caught here. Anything else that leaves these functions (a Finding for a broken property, or
// any other exception), and any crash or sanitizer report, is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "convert/copper/CopperUserConfig.h"
#include "convert/paper/PaperUserConfig.h"
#include "convert/userConfigPlaces.h"
#include "entry/importUserConfig.h"
#include "explain/explainTranslation.h"
#include "jsonio/jsonFile.h"
#include "jsonio/jsonInternals.h"
#include "jsonio/jsonSax.h"
#include "settings/inspect/InspectSettings.h"
#include "settings/inspect/inspectSettingsFields.h"
#include "settings/learn/LearnSettings.h"
#include "settings/learn/learnSettingsFields.h"
#include "store/settingsStore.h"
#include "text/asciiCase.h"
#include "usercfg/ParamNode.h"
#include "usercfg/nodeEvents.h"
#include "usercfg/nodeKinds.h"
#include "usercfg/paramParser.h"
#include "usercfg/stagedUserConfig.h"

using paramtrans::importStagedUserConfigToSettings;
using paramtrans::importUserConfigToSettings;
using paramtrans::Json;
using paramtrans::convert::copperUserConfigTree;
using paramtrans::convert::paperUserConfigTree;
using paramtrans::convert::ParamSpec;
using paramtrans::convert::readCopperUserConfig;
using paramtrans::convert::readPaperUserConfig;
using paramtrans::convert::readStagedCopperUserConfig;
using paramtrans::convert::readStagedPaperUserConfig;
using paramtrans::convert::SectionItem;
using paramtrans::convert::SectionSpec;
using paramtrans::convert::TreeSpec;
using paramtrans::jsonio::kMaxJsonDepth;
using paramtrans::jsonio::parseJsonText;
using paramtrans::jsonio::parseJsonTextAsItStands;
using paramtrans::jsonio::parseJsonWith;
using paramtrans::settings::InspectSettings;
using paramtrans::settings::inspectSettingsFromJson;
using paramtrans::settings::inspectSettingsFromText;
using paramtrans::settings::inspectSettingsText;
using paramtrans::settings::inspectSettingsToJson;
using paramtrans::settings::LearnSettings;
using paramtrans::settings::learnSettingsFromJson;
using paramtrans::settings::learnSettingsFromText;
using paramtrans::settings::learnSettingsText;
using paramtrans::settings::learnSettingsToJson;
using paramtrans::settings::mapInspectSettings;
using paramtrans::settings::mapLearnSettings;
using paramtrans::store::loadInspectSettings;
using paramtrans::store::loadLearnSettings;
using paramtrans::text::equalsIgnoreCaseAscii;
using paramtrans::usercfg::ArrayNode;
using paramtrans::usercfg::asArrayNode;
using paramtrans::usercfg::asDoubleNode;
using paramtrans::usercfg::asDoubleRangeNode;
using paramtrans::usercfg::asEnumNode;
using paramtrans::usercfg::asSectionNode;
using paramtrans::usercfg::BoolNode;
using paramtrans::usercfg::DoubleNode;
using paramtrans::usercfg::DoubleRangeNode;
using paramtrans::usercfg::EnumNode;
using paramtrans::usercfg::findMemberIgnoreCase;
using paramtrans::usercfg::findNodeKind;
using paramtrans::usercfg::KindChoice;
using paramtrans::usercfg::NodeKind;
using paramtrans::usercfg::nodeKindOf;
using paramtrans::usercfg::NodeType;
using paramtrans::usercfg::NoValue;
using paramtrans::usercfg::ParamNode;
using paramtrans::usercfg::ParamNodePtr;
using paramtrans::usercfg::parseParamNode;
using paramtrans::usercfg::readEnableFlag;
using paramtrans::usercfg::SectionNode;

namespace fuzzing {

// A property that must hold for every input did not.
struct Finding : std::logic_error {
  using std::logic_error::logic_error;
};

inline void require(bool condition, const char* what) {
  if (!condition) throw Finding(what);
}

namespace detail {

// Values read from the nodes land here, so that every field of every node is touched.
inline volatile double gSink = 0.0;

inline void visitNode(const ParamNodePtr& node, int depth) {
  if (!node) return;
  require(depth <= kMaxJsonDepth, "node tree deeper than any accepted document");
  require(node->type >= NodeType::kBool && node->type <= NodeType::kArray, "node of no known kind");

  const auto asEnum = asEnumNode(node);
  const auto asDouble = asDoubleNode(node);
  const auto asRange = asDoubleRangeNode(node);
  const auto asSection = asSectionNode(node);
  const auto asArray = asArrayNode(node);
  const int casts = (asEnum ? 1 : 0) + (asDouble ? 1 : 0) + (asRange ? 1 : 0) +
                    (asSection ? 1 : 0) + (asArray ? 1 : 0);
  const bool castable = node->valid && node->type != NodeType::kBool;
  require(casts == (castable ? 1 : 0), "a cast disagrees with the node's kind or validity");
  if (asEnum) gSink = gSink + static_cast<double>(asEnum->value.size());
  if (asDouble) gSink = gSink + asDouble->value + static_cast<double>(asDouble->rank.size());
  if (asRange) gSink = gSink + asRange->low - asRange->high;

  // Children are walked whether or not their parent is valid: a half-built composite still
  // owns what it parsed.
  switch (node->type) {
    case NodeType::kBool:
      gSink = gSink + (static_cast<const BoolNode&>(*node).value ? 1.0 : 0.0);
      break;
    case NodeType::kSection: {
      const auto& section = static_cast<const SectionNode&>(*node);
      visitNode(section.range, depth + 1);
      visitNode(section.value, depth + 1);
      break;
    }
    case NodeType::kArray:
      for (const ParamNodePtr& child : static_cast<const ArrayNode&>(*node).children) {
        require(child != nullptr, "an array holds an empty child");
        visitNode(child, depth + 1);
      }
      break;
    default:
      break;
  }
}

inline std::string dumpOrFind(const Json& value, const char* what) {
  try {
    return value.dump(4);
  } catch (const nlohmann::json::exception&) {
    throw Finding(what);
  }
}

// Writes the record, reads what was written into a new record, and writes that again. Our own
// output must always read back, and one more round must change nothing. The text the store
// writes, made without the document, must be the document's text.
template <typename Record, typename ToJson, typename ToText, typename FromJson>
void writeBack(const Record& record, ToJson toJson, ToText toText, FromJson fromJson) {
  Json first;
  require(toJson(record, first), "writing a record failed");
  const std::string text = dumpOrFind(first, "a written document cannot be serialised");
  std::string direct;
  try {
    direct = toText(record);
  } catch (const nlohmann::json::exception&) {
    throw Finding("the text of a record cannot be made");
  }
  require(direct == text, "the text made without the document differs from its dump");

  Record second;
  Json secondJson;
  try {
    fromJson(first, second);
  } catch (const nlohmann::json::exception&) {
    throw Finding("a written document does not read back");
  }
  toJson(second, secondJson);

  Record third;
  Json thirdJson;
  try {
    fromJson(secondJson, third);
  } catch (const nlohmann::json::exception&) {
    throw Finding("a rewritten document does not read back");
  }
  toJson(third, thirdJson);
  require(secondJson == thirdJson, "reading and writing again changed the document");
}

// What one reader left of a record read from a text: its written text, the error raised
// (its id and text) and the last member looked up.
struct ReadOutcome {
  std::string record;
  int errorId = 0;
  std::string error;
  std::string stoppedAt;
  bool operator==(const ReadOutcome& o) const {
    return record == o.record && errorId == o.errorId && error == o.error &&
           stoppedAt == o.stoppedAt;
  }
};

template <typename Record, typename Read, typename ToText>
ReadOutcome readOutcome(Read read, ToText toText) {
  Record record;
  ReadOutcome outcome;
  try {
    read(record, outcome.stoppedAt);
  } catch (const nlohmann::json::exception& error) {
    outcome.errorId = error.id;
    outcome.error = error.what();
  }
  try {
    outcome.record = toText(record);
  } catch (const nlohmann::json::exception&) {
    throw Finding("the text of a record read from a text cannot be made");
  }
  return outcome;
}

// The document reader over the parsed text and the staged reader over the text itself must
// leave the same record, raise the same error and stop at the same member.
template <typename Record, typename MapRecord, typename FromText, typename ToText>
void compareReaders(const std::string& text, MapRecord map, FromText fromText, ToText toText,
                    const char* what) {
  const ReadOutcome byDocument = readOutcome<Record>(
      [&](Record& record, std::string& last) {
        Json document;
        parseJsonText(text, document);
        paramtrans::settings::FieldReader io(document, &last);
        map(io, record);
      },
      toText);
  const ReadOutcome staged = readOutcome<Record>(
      [&](Record& record, std::string& last) { fromText(text, record, &last); }, toText);
  require(staged == byDocument, what);
}

// A node as text, every field of it, children included: two builders built the same tree
// exactly when the texts are equal. A tree is as deep as its document may nest, so it is
// walked with a stack of its own: each entry a node still to describe, or a text to add.
inline void describeNode(const ParamNodePtr& root, std::string& out) {
  struct Step {
    ParamNodePtr node;
    const char* text;  // added as it stands when not null
  };
  std::vector<Step> steps{{root, nullptr}};
  const auto number = [&out](double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", value);
    out += text;
  };
  const auto words = [&out](const std::string& text) {
    out += std::to_string(text.size()) + ":" + text;
  };
  while (!steps.empty()) {
    const Step step = std::move(steps.back());
    steps.pop_back();
    if (step.text != nullptr) {
      out += step.text;
      continue;
    }
    const ParamNodePtr& node = step.node;
    if (!node) {
      out += "none";
      continue;
    }
    out += "{type " + std::to_string(static_cast<int>(node->type)) +
           (node->valid ? " valid" : " invalid");
    out += " choice " + std::to_string(static_cast<int>(node->kindChoice));
    out += " novalue " + std::to_string(static_cast<int>(node->noValue));
    out += " bad " + std::to_string(node->badElement);
    out += " missing " + std::string(node->missingMember ? node->missingMember : "-") + " ";
    switch (node->type) {
      case NodeType::kBool:
        out += static_cast<const BoolNode&>(*node).value ? "true" : "false";
        break;
      case NodeType::kEnum:
        words(static_cast<const EnumNode&>(*node).value);
        break;
      case NodeType::kDouble:
        number(static_cast<const DoubleNode&>(*node).value);
        out += " ";
        words(static_cast<const DoubleNode&>(*node).rank);
        break;
      case NodeType::kDoubleRange:
        number(static_cast<const DoubleRangeNode&>(*node).low);
        out += " ";
        number(static_cast<const DoubleRangeNode&>(*node).high);
        break;
      case NodeType::kSection: {
        const auto& section = static_cast<const SectionNode&>(*node);
        steps.push_back({nullptr, "}"});
        steps.push_back({section.value, nullptr});
        steps.push_back({section.range, nullptr});
        continue;
      }
      case NodeType::kArray: {
        const auto& children = static_cast<const ArrayNode&>(*node).children;
        out += "[";
        steps.push_back({nullptr, "}"});
        steps.push_back({nullptr, "]"});
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
          steps.push_back({*child, nullptr});
        }
        continue;
      }
      default:
        out += "?";
        break;
    }
    out += "}";
  }
}

// A variant's record as text: every switch and every parameter's node, in reading order.
template <typename Record>
std::string describeRecord(Record record, const TreeSpec<Record>& tree) {
  std::string out;
  for (const SectionSpec<Record>& section : tree) {
    for (const SectionItem<Record>& item : section.items()) {
      if (item.param != nullptr) {
        out += std::string(section.key) + "/" + item.param->key + " ";
        describeNode(item.param->member(record), out);
        out += "\n";
        continue;
      }
      out += std::string(section.key) + "/" + item.sub->key +
             (item.sub->flag(record) ? " on\n" : " off\n");
      for (const ParamSpec<Record>& param : item.sub->params) {
        out += std::string(section.key) + "/" + item.sub->key + "/" + param.key + " ";
        describeNode(param.member(record), out);
        out += "\n";
      }
    }
  }
  return out;
}

// What a step gave, or the JSON library's error it raised (its type, id and text).
template <typename Step>
std::string outcomeOf(Step step) {
  try {
    return step();
  } catch (const nlohmann::json::exception& error) {
    return std::string("error ") + typeid(error).name() + " " + std::to_string(error.id) + ": " +
           error.what();
  }
}

// What each builder makes of a text: the parse, then each variant's record read whatever the
// text's "Version", then the whole import over new records.
struct BuilderOutcomes {
  std::string parse;
  std::string copper;
  std::string paper;
  std::string import;
};

inline std::string importOutcome(
    const std::function<void(InspectSettings&, LearnSettings&)>& import) {
  InspectSettings inspect;
  LearnSettings learn;
  std::string out = outcomeOf([&] {
    import(inspect, learn);
    return std::string("imported");
  });
  return out + "\n" + inspectSettingsText(inspect) + learnSettingsText(learn);
}

// The node tree built from the parsed document, by the node parser.
inline BuilderOutcomes byDocument(const std::string& text) {
  BuilderOutcomes out;
  Json document;
  out.parse = outcomeOf([&] {
    parseJsonText(text, document);
    return std::string("parsed");
  });
  if (out.parse != "parsed") return out;
  out.copper = outcomeOf(
      [&] { return describeRecord(readCopperUserConfig(document), copperUserConfigTree()); });
  out.paper = outcomeOf(
      [&] { return describeRecord(readPaperUserConfig(document), paperUserConfigTree()); });
  out.import = importOutcome([&](InspectSettings& inspect, LearnSettings& learn) {
    importUserConfigToSettings(document, inspect, learn);
  });
  return out;
}

// The node tree built from the parse's events.
inline BuilderOutcomes byEvents(const std::string& text) {
  BuilderOutcomes out;
  paramtrans::usercfg::StagedUserConfig staged;
  out.parse = outcomeOf([&] {
    staged =
        paramtrans::usercfg::StagedUserConfig::stage(text, paramtrans::convert::userConfigPlaces());
    return std::string("parsed");
  });
  if (out.parse != "parsed") return out;
  out.copper = outcomeOf(
      [&] { return describeRecord(readStagedCopperUserConfig(staged), copperUserConfigTree()); });
  out.paper = outcomeOf(
      [&] { return describeRecord(readStagedPaperUserConfig(staged), paperUserConfigTree()); });
  out.import = importOutcome([&](InspectSettings& inspect, LearnSettings& learn) {
    importStagedUserConfigToSettings(staged, inspect, learn);
  });
  return out;
}

inline bool operator==(const BuilderOutcomes& a, const BuilderOutcomes& b) {
  return a.parse == b.parse && a.copper == b.copper && a.paper == b.paper && a.import == b.import;
}

// The parse events of a text handed to the node builder, as the staging hands it a parameter's
// value; the draft of the value once it is complete.
class EventsToNodeBuilder {
 public:
  bool null() { return feed(builder_.null()); }
  bool boolean(bool value) { return feed(builder_.boolean(value)); }
  bool number_integer(std::int64_t value) { return feed(builder_.number(value)); }
  bool number_unsigned(std::uint64_t value) { return feed(builder_.number(value)); }
  bool number_float(double value, const std::string&) { return feed(builder_.number(value)); }
  bool string(std::string& value) { return feed(builder_.string(value)); }
  bool binary(Json::binary_t&) { return false; }
  bool start_object(std::size_t) { return feed(builder_.startObject()); }
  bool key(std::string& value) { return feed(builder_.key(value)); }
  bool end_object() { return feed(builder_.endObject()); }
  bool start_array(std::size_t) { return feed(builder_.startArray()); }
  bool end_array() { return feed(builder_.endArray()); }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    throw error;
  }

  paramtrans::usercfg::NodeDraft draft;

 private:
  bool feed(bool completed) {
    if (completed) draft = builder_.take();
    return true;
  }
  paramtrans::usercfg::NodeEventBuilder builder_;
};

// The kind a value's "ValueType" names, and how: what the kind table gives for the text, a
// DOUBLE for anything else.
struct KindNamed {
  NodeType type;
  KindChoice choice;
};

inline KindNamed kindNamedBy(const Json& object) {
  const Json& named = findMemberIgnoreCase(object, "ValueType");
  if (named.is_null()) return {NodeType::kDouble, KindChoice::kNoValueType};
  if (!named.is_string()) return {NodeType::kDouble, KindChoice::kValueTypeNotText};
  const NodeKind* kind = findNodeKind(named.get_ref<const std::string&>());
  if (kind == nullptr) return {NodeType::kDouble, KindChoice::kUnknownName};
  return {kind->type, KindChoice::kNamed};
}

// Whether everything the node parser searches of a value can be searched: the value itself
// (null, an object or an empty array), a section's "Range" and, when that is given, its
// "Value", and each element of a list's "Array" but null ones. A value of which any part it
// searches cannot be searched is refused with the member lookup's error 207. Walked with a
// list of its own, as a value may nest as deep as a document.
inline bool searchableAsNode(const Json& root) {
  std::vector<const Json*> work{&root};
  while (!work.empty()) {
    const Json& value = *work.back();
    work.pop_back();
    if (value.is_null() || (value.is_array() && value.empty())) continue;
    if (!value.is_object()) return false;
    const NodeType type = kindNamedBy(value).type;
    if (type == NodeType::kSection) {
      const Json& range = findMemberIgnoreCase(value, "Range");
      if (range.is_null()) continue;
      work.push_back(&range);
      const Json& sub = findMemberIgnoreCase(value, "Value");
      if (!sub.is_null()) work.push_back(&sub);
    } else if (type == NodeType::kArray) {
      const Json& items = findMemberIgnoreCase(value, "Array");
      if (!items.is_array()) continue;
      for (const Json& item : items) {
        if (!item.is_null()) work.push_back(&item);
      }
    }
  }
  return true;
}

// The node built from a searchable value holds what the kind table says of it, and so does
// every node under it: its kind as "ValueType" names it, valid exactly when the members its
// kind reads are there and of their types (then with their values), and otherwise naming one
// of those members as the one missing; a section's and a list's nodes those of its members.
inline void checkNodeOf(const Json& root, const ParamNodePtr& rootNode) {
  std::vector<std::pair<const Json*, const ParamNode*>> work{{&root, rootNode.get()}};
  while (!work.empty()) {
    const auto [value, node] = work.back();
    work.pop_back();
    require(node != nullptr, "a value that can be searched gave no node");
    require(node->valid == (node->noValue == NoValue::kNone),
            "a node's validity disagrees with its reason for holding no value");
    if (!value->is_object()) {
      require(node->type == NodeType::kDouble && !node->valid &&
                  node->kindChoice == KindChoice::kNoValueType &&
                  node->noValue == NoValue::kMemberAbsent,
              "a null or empty value gave another node than a DOUBLE without a value");
      continue;
    }
    const KindNamed kind = kindNamedBy(*value);
    require(node->type == kind.type && node->kindChoice == kind.choice,
            "a node's kind is not the one its \"ValueType\" names");
    if (!node->valid) {
      bool read = false;
      for (const char* member : nodeKindOf(node->type)->members) {
        read = read || (node->missingMember != nullptr &&
                        equalsIgnoreCaseAscii(member, node->missingMember));
      }
      require(read, "a node without a value names no member its kind reads");
    }
    const Json& given = findMemberIgnoreCase(*value, "Value");
    bool valid = false;
    switch (kind.type) {
      case NodeType::kBool:
        valid = given.is_boolean();
        require(!valid || static_cast<const BoolNode&>(*node).value == given.get<bool>(),
                "a BOOL holds another value than its \"Value\"");
        break;
      case NodeType::kEnum:
        valid = given.is_string();
        require(!valid || static_cast<const EnumNode&>(*node).value == given.get<std::string>(),
                "an ENUM holds another value than its \"Value\"");
        break;
      case NodeType::kDouble: {
        valid = given.is_number();
        const Json& rank = findMemberIgnoreCase(*value, "Rank");
        const auto& number = static_cast<const DoubleNode&>(*node);
        require(!valid || (number.value == given.get<double>() &&
                           number.rank == (rank.is_string() ? rank.get<std::string>()
                                                            : std::string("Default"))),
                "a DOUBLE holds another value or rank than its members");
        break;
      }
      case NodeType::kDoubleRange: {
        valid =
            given.is_array() && given.size() == 2 && given[0].is_number() && given[1].is_number();
        const auto& range = static_cast<const DoubleRangeNode&>(*node);
        require(
            !valid || (range.low == given[0].get<double>() && range.high == given[1].get<double>()),
            "a DOUBLE_RANGE holds other bounds than its \"Value\"");
        break;
      }
      case NodeType::kSection: {
        const Json& range = findMemberIgnoreCase(*value, "Range");
        valid = !range.is_null() && !given.is_null();
        const auto& section = static_cast<const SectionNode&>(*node);
        require(
            (section.range != nullptr) == !range.is_null() && (section.value != nullptr) == valid,
            "a SECTION holds other nodes than its \"Range\" and \"Value\" give");
        if (section.range) work.emplace_back(&range, section.range.get());
        if (section.value) work.emplace_back(&given, section.value.get());
        break;
      }
      case NodeType::kArray: {
        const Json& items = findMemberIgnoreCase(*value, "Array");
        valid = items.is_array();
        const auto& children = static_cast<const ArrayNode&>(*node).children;
        std::size_t next = 0;
        for (std::size_t i = 0; valid && i < items.size(); ++i) {
          if (items[i].is_null()) continue;
          require(next < children.size(), "an ARRAY holds fewer nodes than its elements");
          work.emplace_back(&items[i], children[next++].get());
        }
        require(next == children.size(), "an ARRAY holds more nodes than its elements");
        break;
      }
    }
    require(node->valid == valid, "a node's validity is not what its kind's members give");
  }
}

}  // namespace detail

// The parameter tree: the bytes as a document, the node built from it, and every typed cast
// on every node of the tree.
inline void runParamTree(const std::uint8_t* data, std::size_t size) {
  try {
    Json value;
    parseJsonText(std::string(reinterpret_cast<const char*>(data), size), value);
    ParamNodePtr node;
    parseParamNode(value, node);
    require(node != nullptr, "parsing left no node");
    detail::visitNode(node, 0);

    bool flag = false;
    readEnableFlag(flag, value);
    findMemberIgnoreCase(value, "Value");
  } catch (const nlohmann::json::exception&) {
  }
}

// A settings document: the bytes laid over a new record of each kind, then written back. A
// document that stops the reading half-way still leaves a record that must write and read.
inline void runSettingsDocument(const std::uint8_t* data, std::size_t size) {
  Json document;
  try {
    parseJsonText(std::string(reinterpret_cast<const char*>(data), size), document);
  } catch (const nlohmann::json::exception&) {
    return;
  }

  InspectSettings inspect;
  try {
    inspectSettingsFromJson(document, inspect);
  } catch (const nlohmann::json::exception&) {
  }
  detail::writeBack(inspect, inspectSettingsToJson, inspectSettingsText, inspectSettingsFromJson);

  LearnSettings learn;
  try {
    learnSettingsFromJson(document, learn);
  } catch (const nlohmann::json::exception&) {
  }
  detail::writeBack(learn, learnSettingsToJson, learnSettingsText, learnSettingsFromJson);
}

// A settings document read from its text by both readers, over new records of each kind.
// The text parsed through its copy without white space runs and as it stands: the same
// document, or the same error with the same message (and so the same place in the text).
inline void compareParses(const std::string& text) {
  // A parse's document as text, or its error's type and message.
  const auto outcome = [](auto parse) {
    Json value;
    try {
      parse(value);
    } catch (const nlohmann::json::exception& error) {
      return std::string(typeid(error).name()) + ": " + error.what();
    }
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
  };
  const std::string asItStands = outcome([&](Json& value) {
    paramtrans::jsonio::JsonDocumentBuilder builder(value, true);
    parseJsonTextAsItStands(text, builder);
  });
  require(outcome([&](Json& value) { parseJsonText(text, value); }) == asItStands,
          "a text parsed without its white space runs gave another document or error");
  // Cut in chunks of a few characters, so that runs, strings and escapes straddle them.
  require(outcome([&](Json& value) {
            paramtrans::jsonio::JsonDocumentBuilder builder(value, true);
            parseJsonWith(text, builder, 1 + text.size() % 7);
          }) == asItStands,
          "a text cut in small chunks gave another document or error");
}

inline void runStagedReading(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  compareParses(text);
  detail::compareReaders<InspectSettings>(
      text, [](auto& io, InspectSettings& s) { mapInspectSettings(io, s); },
      inspectSettingsFromText, inspectSettingsText,
      "the staged reader read an inspect settings text otherwise than the document reader");
  detail::compareReaders<LearnSettings>(
      text, [](auto& io, LearnSettings& s) { mapLearnSettings(io, s); }, learnSettingsFromText,
      learnSettingsText,
      "the staged reader read a learn settings text otherwise than the document reader");
}

// The user config: the bytes after the first as a document, imported over a new pair of
// records, which are then written back. The first byte picks the variant: 0 keeps the
// document's own "Version", 1 makes it Copper and 2 Paper (modulo 3, so the digits "0", "1" and
// "2" read the same), so that mutations of the tree reach both readers and conversions.
inline void runUserConfig(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  Json config;
  try {
    parseJsonText(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), config);
  } catch (const nlohmann::json::exception&) {
    return;
  }
  const int selector = data[0] % 3;
  if (selector != 0 && config.is_object()) {
    for (auto it = config.begin(); it != config.end();) {
      it = equalsIgnoreCaseAscii(it.key(), "Version") ? config.erase(it) : std::next(it);
    }
    config["Version"] = selector == 1 ? "Copper" : "Paper";
  }

  InspectSettings inspect;
  LearnSettings learn;
  try {
    importUserConfigToSettings(config, inspect, learn);
  } catch (const nlohmann::json::exception&) {
  }
  require(!inspect.version || *inspect.version == "copper" || *inspect.version == "paper",
          "the import recorded a version that names no variant");
  detail::writeBack(inspect, inspectSettingsToJson, inspectSettingsText, inspectSettingsFromJson);
  detail::writeBack(learn, learnSettingsToJson, learnSettingsText, learnSettingsFromJson);
}

// The node builder over a value: the text's events handed to it as the staging hands them,
// the parsed document replayed into it, and the text as the value of a parameter of a staged
// Paper config read by the variant's reader. Each of them refuses the value exactly when a part
// of it that the node parser searches cannot be searched, and otherwise builds a tree that
// holds what the kind table says of the value.
inline void runNodeTreeBuilder(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Json document;
  try {
    parseJsonText(text, document);
  } catch (const nlohmann::json::exception& error) {  // not JSON, or a number out of range
    int raised = 0;
    try {
      detail::EventsToNodeBuilder events;
      paramtrans::jsonio::parseJsonWith(text, events);
    } catch (const nlohmann::json::exception& eventsError) {
      raised = eventsError.id;
    }
    require(raised == error.id,
            "the events of a text that does not parse gave a value or another error");
    return;
  }
  const bool searchable = detail::searchableAsNode(document);
  const auto check = [&](bool refused, const ParamNodePtr& node, const char* what) {
    require(refused == !searchable, what);
    if (!refused) detail::checkNodeOf(document, node);
  };
  // Each source refuses by the member lookup's error 207 and nothing else.
  const auto refusedBy = [](const auto& read) {
    try {
      read();
    } catch (const nlohmann::json::invalid_iterator& error) {
      require(error.id == 207, "a value was refused with another error than 207");
      return true;
    }
    return false;
  };

  detail::EventsToNodeBuilder events;
  paramtrans::jsonio::parseJsonWith(text, events);
  check(events.draft.refused, events.draft.node,
        "the builder over the text's events refused a value that can be searched, or took one "
        "that cannot");

  ParamNodePtr replayed;
  check(refusedBy([&] { parseParamNode(document, replayed); }), replayed,
        "the builder over the document refused a value that can be searched, or took one that "
        "cannot");

  // As a parameter, when the text holds one value alone, and nothing that ends the text for the
  // parser before the config around it closes (a NUL byte, which the parser takes for the end
  // of its input) or belongs only at its start (a byte-order mark), and nests shallow enough for
  // the config around it.
  if (!Json::accept(text) || text.find('\0') != std::string::npos ||
      text.rfind("\xEF\xBB\xBF", 0) == 0) {
    return;
  }
  paramtrans::usercfg::StagedUserConfig staged;
  try {
    staged = paramtrans::usercfg::StagedUserConfig::stage(
        "{\"Version\": \"Paper\", \"General\": {\"ContourizeMiddleThreshold\": " + text + "}}",
        paramtrans::convert::userConfigPlaces());
  } catch (const nlohmann::json::parse_error& error) {
    require(std::string(error.what()).find("nested deeper than") != std::string::npos,
            "a config around a value that parses does not parse");
    return;
  }
  paramtrans::convert::PaperUserConfig record;
  check(refusedBy([&] { record = readStagedPaperUserConfig(staged); }),
        record.general.contourizeMiddleThreshold,
        "the staged reader refused a parameter that can be searched, or took one that cannot");
}

// The driver's own warnings, explained from the library's staged config at its hook, against
// --check's findings, explained from the text, over the bytes as a user config (in the working
// folder) and the settings' defaults: every mistake that --check lists one by one is among the
// driver's, and both stop the translation alike. Needs explain's objects besides the library's.
inline void runExplanation(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string path = "explanation-userConfig.json";
  const std::string settingsDir = "explanation-settings";  // no such folder: the defaults
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    require(static_cast<bool>(file), "the user config could not be written for the explanation");
  }
  paramtrans::explain::Explanation checked;
  try {
    checked = paramtrans::explain::explainTranslation(path, settingsDir,
                                                      paramtrans::explain::Detail::kFindings);
  } catch (const nlohmann::json::exception&) {
    return;  // not JSON: the translation stops before its hook
  }
  const auto staged =
      paramtrans::usercfg::StagedUserConfig::stage(text, paramtrans::convert::userConfigPlaces());
  InspectSettings inspect;
  LearnSettings learn;
  loadInspectSettings(inspect, settingsDir.c_str());
  loadLearnSettings(learn, settingsDir.c_str());
  paramtrans::explain::Explanation warned = paramtrans::explain::explainTranslation(
      path, settingsDir, paramtrans::explain::Detail::kLoads);
  paramtrans::explain::explainStaged(warned, staged, inspect, learn, false);
  require(warned.stopped == checked.stopped,
          "the driver's explanation and --check's do not stop the translation alike");
  std::multiset<std::string> lines;
  for (const paramtrans::explain::Finding& finding : warned.model.notUsed) {
    lines.insert(finding.line);
  }
  for (const paramtrans::explain::Finding& finding : checked.model.notUsed) {
    if (!paramtrans::explain::isMistake(finding.reason) || finding.leftOut != 0) continue;
    require(lines.count(finding.line) != 0,
            "a mistake that --check lists is not among the driver's own findings");
  }
}

}  // namespace fuzzing
