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
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "convert/copper/CopperUserConfig.h"
#include "convert/paper/PaperUserConfig.h"
#include "convert/userConfigPlaces.h"
#include "entry/importUserConfig.h"
#include "explain/explainTranslation.h"
#include "explain/findings/mistakeScreen.h"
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
using paramtrans::usercfg::NodeType;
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

// The user config's node tree built by both builders over the same bytes: from the parsed
// document and from the parse's events. The parse, both variants' records and the import must
// agree, errors alike. The bytes are also tried as the value of one parameter, so that every
// shape of node meets both builders where a reader parses it.
inline void runNodeTreeBuilders(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const std::string& text :
       {bytes,
        "{\"Version\": \"Paper\", \"General\": {\"ContourizeMiddleThreshold\": " + bytes + "}}"}) {
    require(detail::byEvents(text) == detail::byDocument(text),
            "the node tree built from the parse's events differs from the one built from the "
            "document");
  }
}

// What the driver's screen says of a user config's staged parse, and what the explanation
// finds in it, over the settings documents of settingsDir; the text is written to path first,
// for the explanation to read. The staging's parse errors pass to the caller.
struct ScreenOutcome {
  bool screened = false;  // the screen says the config may hold a mistake
  // The lines of the mistakes the explanation finds, and of the findings that the driver warns
  // of on every run (a number clamped).
  std::vector<std::string> mistakes;
  bool stopped = false;  // the explanation's translation stops with an error
};

inline ScreenOutcome screenAndExplain(const std::string& text, const std::string& settingsDir,
                                      const std::string& path) {
  ScreenOutcome outcome;
  const auto staged =
      paramtrans::usercfg::StagedUserConfig::stage(text, paramtrans::convert::userConfigPlaces());
  InspectSettings loaded;
  loadInspectSettings(loaded, settingsDir.c_str());
  outcome.screened = paramtrans::explain::mayHoldMistakes(staged, loaded);
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    require(static_cast<bool>(file), "the user config could not be written for the explanation");
  }
  const paramtrans::explain::Explanation explanation = paramtrans::explain::explainTranslation(
      path, settingsDir, paramtrans::explain::Detail::kMistakes);
  outcome.stopped = explanation.stopped;
  for (const paramtrans::explain::Finding& finding : explanation.model.notUsed) {
    if (paramtrans::explain::isMistake(finding.reason) ||
        paramtrans::explain::isRunWarning(finding.reason)) {
      outcome.mistakes.push_back(finding.line);
    }
  }
  return outcome;
}

// The screen against the explanation over the bytes as a user config (in the working folder)
// and the settings' defaults: a config in which the explanation finds a mistake, or which stops
// the translation, is never screened clean. Needs explain's objects besides the library's.
inline void runMistakeScreen(const std::uint8_t* data, std::size_t size) {
  ScreenOutcome outcome;
  try {
    outcome = screenAndExplain(std::string(reinterpret_cast<const char*>(data), size),
                               "mistakeScreen-settings",  // no such folder: the defaults
                               "mistakeScreen-userConfig.json");
  } catch (const nlohmann::json::exception&) {
    return;  // not JSON: the translation stops before any screen
  }
  require(outcome.screened || (outcome.mistakes.empty() && !outcome.stopped),
          "the screen passed a user config in which the explanation finds a mistake");
}

}  // namespace fuzzing
