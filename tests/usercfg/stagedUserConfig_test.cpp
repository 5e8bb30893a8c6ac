// The call stages the user config from the parse's events, without its document: the places
// of both variants' trees, their members found by the member lookup in text order, the
// "Version" text and the switches, and each parameter's events handed to the node builder.
// A parameter's node is held to what the node rules give it (a table of values and the nodes
// they make); the places are held to what the parsed document reads, on every text: the parse
// error, each variant's record (every switch and every node, field by field) or the error its
// reading raises, and the whole import, each case read both ways from the same bytes.
#include "usercfg/stagedUserConfig.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <filesystem>

#include "../../fuzz/fuzzInputs.h"
#include "convert/userConfigPlaces.h"
#include "nodeText.h"
#include "repositoryDocuments.h"
#include "testSupport.h"
#include "usercfg/nodeKinds.h"

using paramtrans::Json;
using paramtrans::convert::readStagedCopperUserConfig;
using paramtrans::convert::readStagedPaperUserConfig;
using paramtrans::jsonio::kMaxJsonDepth;
using paramtrans::jsonio::parseJsonText;

namespace {

namespace fs = std::filesystem;
using testing_support::examplesPath;
using testing_support::nodeText;
using testing_support::readFile;
using testing_support::TempDirTest;
using testing_support::testDataPath;

// The import logs into the working folder: the fixture keeps that out of the tree.
class StagedUserConfigTest : public TempDirTest {};

void expectSameTree(const std::string& text) {
  const fuzzing::detail::BuilderOutcomes document = fuzzing::detail::byDocument(text);
  const fuzzing::detail::BuilderOutcomes events = fuzzing::detail::byEvents(text);
  EXPECT_EQ(events.parse, document.parse);
  EXPECT_EQ(events.copper, document.copper);
  EXPECT_EQ(events.paper, document.paper);
  EXPECT_EQ(events.import, document.import);
}

// A user config of variant whose "General" / "ContourizeMiddleThreshold" is node: each
// variant's reader parses it, and the import takes the learn setting from it.
std::string withParam(const std::string& node, const char* variant = "Paper") {
  return std::string("{\"Version\": \"") + variant +
         "\", \"General\": {\"ContourizeMiddleThreshold\": " + node + "}}";
}

// Sections nested levels deep, each with a DOUBLE range and the next as its value.
std::string nestedSections(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) {
    text += R"({"ValueType": "SECTION", "Range": {"Value": 1}, "Value": )";
  }
  text += R"({"Value": 2})";
  for (int i = 0; i < levels; ++i) text += "}";
  return text;
}

}  // namespace

// Every document of the repository: the examples, the fixtures and golden documents, and the
// inputs kept from fuzzing; each as a user config, and each parameter node in it as the value
// of a parameter that both readers parse.
TEST_F(StagedUserConfigTest, EveryRepositoryConfigBuildsTheTreeTheDocumentGives) {
  const std::vector<fs::path> documents = testing_support::repositoryDocuments();
  ASSERT_GE(documents.size(), 10u);
  for (const fs::path& document : documents) {
    SCOPED_TRACE(document.string());
    const std::string text = readFile(document.string());
    expectSameTree(text);
    Json parsed;
    try {
      parseJsonText(text, parsed);
    } catch (const nlohmann::json::exception&) {
      continue;
    }
    std::vector<std::string> nodes;
    testing_support::collectParamNodes(parsed, nodes);
    for (const std::string& node : nodes) {
      SCOPED_TRACE(node);
      expectSameTree(withParam(node));
    }
  }
}

// The node a staged config's parameter holds, by the rules of the node parser's tables
// (tests/usercfg/paramParser_test.cpp), whatever order the members come in and whatever a text
// holds that a document cannot: one name given twice, in text order, and values the staging
// skips. Read by each variant's reader; "refused" for a value the reading raises 207 on.
TEST_F(StagedUserConfigTest, NodesMeetTheirMembersInTextOrder) {
  std::string deepSections = "double(2,Default)";
  for (int i = 0; i < 20; ++i) deepSections = "section(double(1,Default);" + deepSections + ")";
  const struct {
    const char* what;
    std::string node;
    std::string built;
  } cases[] = {
      {"kind after its value", R"({"Value": [1, 2], "ValueType": "DOUBLE_RANGE"})", "range(1,2)"},
      {"nested sections", nestedSections(20), deepSections},
      {"section in a list in a section", R"({"ValueType": "SECTION", "Range": {"ValueType":
          "ARRAY", "Array": [{"ValueType": "SECTION", "Range": {}, "Value": {"Value": 1}}]},
          "Value": {"ValueType": "ARRAY", "Array": [[], null]}})",
       "section(array[section(double!(0,);double(1,Default))];array[double!(0,)])"},
      // Member names as the lookup finds them: letter case ignored, the name that sorts first,
      // the later of one name given twice.
      {"names in other cases", R"({"valuetype": "DOUBLE", "VALUE": 3, "rank": "c"})",
       "double(3,c)"},
      {"two cases of one name", R"({"value": 2, "Value": 1})", "double(1,Default)"},
      {"two cases, first sorts first", R"({"Value": 1, "value": 2})", "double(1,Default)"},
      {"three cases", R"({"vALUE": 3, "value": 2, "VaLuE": 1})", "double(1,Default)"},
      {"repeated name", R"({"Value": 1, "Value": 2})", "double(2,Default)"},
      {"repeated name around another case", R"({"Value": 1, "value": 2, "Value": 3})",
       "double(3,Default)"},
      {"repeated kind", R"({"ValueType": "ENUM", "Value": "a", "ValueType": "DOUBLE"})",
       "double!(0,)"},
      {"kinds in two cases", R"({"VALUETYPE": "ENUM", "ValueType": "BOOL", "Value": "a"})",
       "enum(a)"},
      {"refused list replaced", R"({"ValueType": "ARRAY", "Array": [1], "Array": [{}]})",
       "array[double!(0,)]"},
      {"list replaced by a refused one", R"({"ValueType": "ARRAY", "Array": [{}],
                                             "Array": [1]})",
       "refused"},
      {"refused list in the other case", R"({"ValueType": "ARRAY", "array": [1],
                                             "Array": [{"Value": 1}]})",
       "array[double(1,Default)]"},
      {"refused list that sorts first", R"({"ValueType": "ARRAY", "array": [{}],
                                            "Array": [1]})",
       "refused"},
      {"range replaced by an object", R"({"ValueType": "DOUBLE_RANGE", "Value": [1, 2],
                                          "Value": {}})",
       "range!(0,0)"},
      {"empty name", R"({"": 1, "Value": 2})", "double(2,Default)"},
      {"names of other lengths", R"({"Values": 1, "Valu": 2, "ValueTypes": "ENUM"})",
       "double!(0,)"},
      {"other members skipped", R"({"Extra": [[[{"Value": 1}]]], "Value": 1, "More": {
                                    "ValueType": "ARRAY", "Array": [1]}})",
       "double(1,Default)"},
      {"escaped names", R"({"V\u0061lue": 4, "\u0056alueType": "DOUBLE"})", "double(4,Default)"},
      {"text of any bytes", "{\"ValueType\": \"ENUM\", \"Value\": \"\\u00e9\\ud83d\\ude00\"}",
       "enum(\xC3\xA9\xF0\x9F\x98\x80)"},
      // Values that are no object.
      {"number", "3", "refused"},
      {"text", "\"x\"", "refused"},
      {"boolean", "true", "refused"},
      {"null", "null", "double!(0,)"},
      {"empty array", "[]", "double!(0,)"},
      {"array", "[{}]", "refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* variant : {"Paper", "Copper"}) {
      SCOPED_TRACE(variant);
      const auto staged = paramtrans::usercfg::StagedUserConfig::stage(
          withParam(c.node, variant), paramtrans::convert::userConfigPlaces());
      std::string built = "refused";
      try {
        built =
            std::string(variant) == "Paper"
                ? nodeText(readStagedPaperUserConfig(staged).general.contourizeMiddleThreshold)
                : nodeText(readStagedCopperUserConfig(staged).general.contourizeMiddleThreshold);
      } catch (const nlohmann::json::invalid_iterator& error) {
        EXPECT_EQ(error.id, 207);
      }
      EXPECT_EQ(built, c.built);
    }
  }
}

TEST_F(StagedUserConfigTest, HandWrittenConfigsBuildAsTheDocumentGivesThem) {
  const std::string refused = R"({"Value": [1]})";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      // "Version".
      {"no version", R"({"General": {"MergeDistance": {"Value": 1}}})"},
      {"version in capitals", R"({"Version": "PAPER"})"},
      {"version in small letters", R"({"version": "copper"})"},
      {"version with a blank", R"({"Version": "Copper "})"},
      {"empty version", R"({"Version": ""})"},
      {"version that is a number", R"({"Version": 1})"},
      {"version that is an object", R"({"Version": {"Version": "Paper"}})"},
      {"version that is an array", R"({"Version": ["Paper"]})"},
      {"version that is null", R"({"Version": null})"},
      {"two cases of the version", R"({"version": "Paper", "Version": "Copper"})"},
      {"repeated version", R"({"Version": "Paper", "Version": "Copper"})"},
      {"version after the sections", R"({"DRC": {"Island": {"Enable": true, "Size":
                                         {"ValueType": "ARRAY", "Array": [{"Value": 1,
                                         "Rank": "critical"}]}}}, "Version": "Paper"})"},
      // The root.
      {"empty object", "{}"},
      {"root that is an empty array", "[]"},
      {"root that is an array", "[{\"Version\": \"Paper\"}]"},
      {"root that is a number", "5"},
      {"root that is text", "\"Paper\""},
      {"root that is null", "null"},
      {"root that is a boolean", "false"},
      // Sections and sub-sections.
      {"section that is null", R"({"Version": "Paper", "DRC": null})"},
      {"section that is an empty array", R"({"Version": "Paper", "DRC": [], "Line": []})"},
      {"section that is an array", R"({"Version": "Paper", "General": [1]})"},
      {"section that is a number", R"({"Version": "Copper", "Drill": 5})"},
      {"section the variant does not read", R"({"Version": "Paper", "Drill": 5,
                                                "NonCircleDrill": "x"})"},
      {"sub-section that is text", R"({"Version": "Paper", "Line": {"Nick": "x"}})"},
      {"sub-section that is an empty array", R"({"Version": "Paper", "Line": {"Nick": []}})"},
      {"sub-section that is null", R"({"Version": "Copper", "Line": {"Width": null}})"},
      {"section parameter refused", R"({"Version": "Copper", "Drill": {
                                        "DetectDrillSizeRange": 3}})"},
      {"parameter refused in a sub-section",
       "{\"Version\": \"Paper\", \"Pad\": {\"MinSize\": "
       "{\"Enable\": true, \"Ratio\": " +
           refused + "}}}"},
      {"switches", R"({"Version": "Copper", "Drill": {"Missing": {"Enable": true},
                       "Block": {"Enable": 1}, "Shift": {"enable": true, "Enable": false},
                       "Size": {"ENABLE": "true"}, "Island": {"Enable": null}}})"},
      {"repeated switch", R"({"Version": "Copper", "Drill": {"Missing": {"Enable": false,
                              "Enable": true}}})"},
      {"two cases of a section", R"({"Version": "Paper", "line": {"Nick": {"Enable": true}},
                                     "Line": {"Prot": {"Enable": true}}})"},
      {"two cases, later sorts first", R"({"Version": "Paper", "LINE": {"Nick": 5},
                                           "Line": {"Prot": {"Enable": true}}})"},
      {"repeated section", R"({"Version": "Paper", "Line": {"Nick": {"Enable": true}},
                               "Line": {"Prot": {"Enable": true}}})"},
      {"refused section replaced", R"({"Version": "Paper", "Line": 5, "Line": {}})"},
      {"section replaced by a refused one", R"({"Version": "Paper", "Line": {}, "Line": 5})"},
      {"sub-section in two cases", R"({"Version": "Copper", "DRC": {"space": {"Enable": true,
          "MinimumSpace": {"Value": 1}}, "Space": {"MinimumSpace": {"Value": 2}}}})"},
      {"shared sub-section, each variant's keys", R"({"Version": "Paper", "DRC": {"Space": {
          "Enable": true, "MinimumSpace": {"Value": 1}, "Minimum": {"ValueType": "ARRAY",
          "Array": [{"Value": 2, "Rank": "default"}]}}}})"},
      {"unknown members skipped", R"({"Version": "Paper", "Unknown": {"a": [[[1]]]},
                                      "General": {"Other": [1, {"Value": [2]}],
                                      "MergeType": {"ValueType": "ENUM", "Value": "x"}}})"},
      {"every section empty", R"({"Version": "Paper", "DRC": {}, "General": {}, "Line": {},
                                  "PAndG": {}, "Pad": {}, "SMT": {}})"},
      // Text that is not JSON: its parse error, whatever an earlier value would have raised.
      {"refused value, then not JSON", withParam("3").substr(0, withParam("3").size() - 1) + ","},
      {"refused section, then not JSON", R"({"Version": "Paper", "General": 5, ])"},
      {"refused root, then not JSON", "5 ]"},
      {"unterminated", R"({"Version": "Paper", "General": {"MergeDistance": {"Value": 1})"},
      {"empty text", ""},
      {"white space", " \n\t "},
      {"trailing comma", R"({"Version": "Paper",})"},
      {"bad byte in text", "{\"Version\": \"\xff\"}"},
      {"number out of range", withParam(R"({"Value": 1e400})")},
      // What surrounds the value.
      {"trailing text", R"({"Version": "Paper"} garbage)"},
      {"trailing document", R"({"Version": "Paper"}{"Version": 5})"},
      {"byte-order mark", "\xEF\xBB\xBF{\"Version\": \"Paper\"}"},
      // The nesting limit, inside a parameter and inside what is skipped.
      {"deepest nesting allowed", withParam(nestedSections(kMaxJsonDepth - 3))},
      {"nesting too deep in a parameter", withParam(nestedSections(kMaxJsonDepth - 2))},
      {"nesting too deep, skipped member",
       "{\"Version\": \"Paper\", \"x\": " + std::string(kMaxJsonDepth, '[') +
           std::string(kMaxJsonDepth, ']') + "}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expectSameTree(c.text);
  }
}

// A refusal is held until the parse is clean: the text's parse error is the one raised.
TEST_F(StagedUserConfigTest, ATextThatIsNotJsonRaisesItsParseErrorBeforeAnyRefusal) {
  const std::string text = R"({"Version": "Paper", "General": 5, "DRC": ])";
  EXPECT_THROW(
      paramtrans::usercfg::StagedUserConfig::stage(text, paramtrans::convert::userConfigPlaces()),
      nlohmann::json::parse_error);
  const auto staged = paramtrans::usercfg::StagedUserConfig::stage(
      R"({"Version": "Paper", "General": 5})", paramtrans::convert::userConfigPlaces());
  EXPECT_THROW(readStagedPaperUserConfig(staged), nlohmann::json::invalid_iterator);
}

// Long lists, with every kind of child: each child in its place, and read as the document reads
// them.
TEST_F(StagedUserConfigTest, LongListsBuildTheSameChildren) {
  std::string ranked = R"({"ValueType": "ARRAY", "Array": [)";
  std::string bands = R"({"ValueType": "ARRAY", "Array": [)";
  std::string rankedNodes = "array[";
  std::string bandNodes = "array[";
  for (int i = 0; i < 3000; ++i) {
    const std::string comma = i == 0 ? "" : ", ";
    const std::string rank = i % 3 == 0 ? "critical" : "cosmetic";
    ranked += comma + R"({"ValueType": "DOUBLE", "Value": )" + std::to_string(i) +
              R"(, "Rank": ")" + rank + "\"}";
    bands += comma +
             R"({"ValueType": "SECTION", "Range": {"ValueType": "DOUBLE_RANGE", "Value": [)" +
             std::to_string(i) + ", " + std::to_string(i + 1) +
             R"(]}, "Value": {"ValueType": "DOUBLE_RANGE", "Value": [0.8, 1.2]}})";
    rankedNodes +=
        (i == 0 ? "" : ",") + std::string("double(") + std::to_string(i) + "," + rank + ")";
    bandNodes += (i == 0 ? "" : ",") + std::string("section(range(") + std::to_string(i) + "," +
                 std::to_string(i + 1) + ");range(0.80000000000000004,1.2))";
  }
  ranked += "]}";
  bands += "]}";
  const std::string paper =
      R"({"Version": "Paper", "DRC": {"Island": {"Enable": true, "Size": )" + ranked + "}}}";
  const std::string copper =
      R"({"Version": "Copper", "Line": {"Width": {"Enable": true, "Widths": )" + bands + "}}}";
  const auto& places = paramtrans::convert::userConfigPlaces();
  EXPECT_EQ(nodeText(readStagedPaperUserConfig(
                         paramtrans::usercfg::StagedUserConfig::stage(paper, places))
                         .drc.island.size),
            rankedNodes + "]");
  EXPECT_EQ(nodeText(readStagedCopperUserConfig(
                         paramtrans::usercfg::StagedUserConfig::stage(copper, places))
                         .line.width.widths),
            bandNodes + "]");
  expectSameTree(paper);
  expectSameTree(copper);
}

namespace {

// The remarks of a staged text, one a line: kind, key path, the value's shape, the key's line
// and column, the kind of the node that holds the member, a "ValueType"'s text or the name read
// instead, and the line and column of the key read instead.
std::string remarksOf(const std::string& text) {
  using paramtrans::usercfg::JsonShape;
  using paramtrans::usercfg::RemarkKind;
  const auto staged =
      paramtrans::usercfg::StagedUserConfig::stage(text, paramtrans::convert::userConfigPlaces());
  std::string out;
  for (const paramtrans::usercfg::Remark& remark : staged.remarks()) {
    static const char* const kKinds[] = {"unknown", "case",          "duplicate",     "not read",
                                         "no kind", "kind not text", "not searchable"};
    static const char* const kShapes[] = {"null",   "object", "[]",     "array",
                                          "string", "number", "boolean"};
    out += kKinds[static_cast<int>(remark.kind)];
    out += " ";
    for (const auto& step : remark.path) {
      out += step.index() == 0 ? "/" + std::get<std::string>(step)
                               : "[" + std::to_string(std::get<std::size_t>(step)) + "]";
    }
    out += std::string(" ") + kShapes[static_cast<int>(remark.found)] + " " +
           std::to_string(remark.at.line) + ":" + std::to_string(remark.at.column);
    if (remark.node != nullptr) {
      out += std::string(" in ") + paramtrans::usercfg::nodeKindOf(remark.node->type)->name;
    }
    if (!remark.text.empty()) out += " \"" + remark.text + "\"";
    if (remark.readInstead) {
      out += " instead " + std::to_string(remark.readInstead->line) + ":" +
             std::to_string(remark.readInstead->column);
    }
    out += "\n";
  }
  return out;
}

}  // namespace

// What the node builder notices inside a parameter's value, each at its key and with the node
// whose object holds it: members that no node or not its kind reads, names hidden by another
// letter case or given twice, a "ValueType" that names no kind or is no string; nothing inside
// a member that the node does not read as a node, or that a later member hides.
TEST_F(StagedUserConfigTest, RemarksInsideParameterNodes) {
  const struct {
    const char* what;
    std::string node;
    std::string remarks;
  } cases[] = {
      {"a mistake-free node", R"({"ValueType": "ENUM", "Value": "a"})", ""},
      {"a member no node reads", R"({"ValueType": "ENUM", "Value": "a", "Note": [1]})",
       "not read /General/MergeType/Note array 1:63 in ENUM\n"},
      {"a member its kind does not read", R"({"ValueType": "BOOL", "Rank": "A", "Value": true})",
       "not read /General/MergeType/Rank string 1:49 in BOOL\n"},
      {"a name in two letter cases", R"({"value": 1, "Value": 2})",
       "case /General/MergeType/value number 1:28 in DOUBLE \"Value\" instead 1:40\n"},
      {"a \"ValueType\" that names no kind", R"({"ValueType": "DOUBL", "Value": 1})",
       "no kind /General/MergeType/ValueType string 1:28 in DOUBLE \"DOUBL\"\n"},
      {"a \"ValueType\" that is no string", R"({"ValueType": 5, "Value": 1})",
       "kind not text /General/MergeType/ValueType number 1:28 in DOUBLE\n"},
      {"inside a list, elements counted with the null ones",
       R"({"ValueType": "ARRAY", "Array": [null, {"Value": 1, "Bad": {}}]})",
       "not read /General/MergeType/Array[1]/Bad object 1:79 in DOUBLE\n"},
      {"inside a section's range",
       R"({"ValueType": "SECTION", "Range": {"ValueType": "DOUBLE_RANGE", "X": 1}, "Value": {}})",
       "not read /General/MergeType/Range/X number 1:91 in DOUBLE_RANGE\n"},
      {"nothing inside a member the kind does not read as a node",
       R"({"ValueType": "DOUBLE", "Value": {"Bad": 1}, "Range": {"Bad": 2}})",
       "not read /General/MergeType/Range object 1:72 in DOUBLE\n"},
      {"nothing inside a hidden member",
       R"({"ValueType": "SECTION", "range": {"x": 1}, "Range": {}, "Value": {}})",
       "case /General/MergeType/range object 1:52 in SECTION \"Range\" instead 1:71\n"},
      {"a refused value's remarks without a node",
       R"({"ValueType": "ARRAY", "Array": [1], "x": 2})",
       "not searchable /General/MergeType/Array[0] number 0:0\n"
       "not read /General/MergeType/x number 1:64\n"},
      {"every value the parser cannot search, however deep",
       R"({"ValueType": "ARRAY", "Array": [null, true, [1], {"ValueType": "SECTION", "Range": "r",
          "Value": 5}, {"ValueType": "ARRAY", "Array": ["x"]}]})",
       "not searchable /General/MergeType/Array[1] boolean 0:0\n"
       "not searchable /General/MergeType/Array[2] array 0:0\n"
       "not searchable /General/MergeType/Array[3]/Range string 0:0\n"
       "not searchable /General/MergeType/Array[3]/Value number 0:0\n"
       "not searchable /General/MergeType/Array[4]/Array[0] string 0:0\n"},
      {"a section's value is searched only with a range", R"({"ValueType": "SECTION", "Value": 5})",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(remarksOf(R"({"General": {"MergeType": )" + c.node + "}}"), c.remarks);
  }
}

// What the staging notices at the places of the trees, each at its key in the text: members
// that no reader looks for, names hidden by another letter case, names given twice.
TEST_F(StagedUserConfigTest, RemarksAtTheirKeys) {
  const struct {
    const char* what;
    std::string text;
    std::string remarks;
  } cases[] = {
      {"nothing to remark", R"({"$schema": "x", "Version": "Paper", "General": {}})", ""},
      {"a repeated version", R"({"Version": "Paper", "Version": "Copper"})",
       "duplicate /Version string 1:2 instead 1:22\n"},
      {"a section given twice, the later read",
       "{\"Version\": \"Paper\",\n \"DRC\": {\"Island\": {}},\n \"DRC\": {}}",
       "duplicate /DRC object 2:2 instead 3:2\n"},
      {"a name given three times", R"({"Version": 1, "Version": [2], "Version": "Paper"})",
       "duplicate /Version number 1:2 instead 1:16\nduplicate /Version array 1:16 instead 1:32\n"},
      {"a parameter given twice in a section",
       R"({"General": {"MergeType": {"Value": "a"}, "MergeType": 5}})",
       "duplicate /General/MergeType object 1:14 instead 1:43\n"},
      {"unknown keys, their values' shapes",
       R"({"Comments": [], "General": {"Other": [1], "x": null}, "Line": {"Nick": {"y": true}}})",
       "unknown /Comments [] 1:2\nunknown /General/Other array 1:30\n"
       "unknown /General/x null 1:44\nunknown /Line/Nick/y boolean 1:74\n"},
      {"a later name in another case hidden", "{\"General\": {},\n\t\"general\": 5}",
       "case /general number 2:2 \"General\" instead 1:2\n"},
      {"an earlier name in another case hidden", R"({"general": {"a": 1}, "General": {}})",
       "case /general object 1:2 \"General\" instead 1:23\n"},
      {"keys after white space runs and escapes",
       "{\"Version\"  \n :\n\n  \"Paper\", \"Ver\\u0073ion\"\n: \"Copper\"}",
       "duplicate /Version string 1:2 instead 4:12\n"},
      {"a string value that holds a quote and a colon",
       R"({"$schema": "a\": \"b", "Version": 1, "Version": 2})",
       "duplicate /Version number 1:25 instead 1:39\n"},
      {"after a byte-order mark", "\xEF\xBB\xBF{\"Version\": 1, \"Version\": 2}",
       "duplicate /Version number 1:2 instead 1:16\n"},
      {"inside a skipped value nothing, inside a parameter's node its duplicates",
       R"({"Comments": {"Version": 1, "Version": 2}, "General": {"MergeType": {"Value": 1,
          "Value": 2}}})",
       "unknown /Comments object 1:2\n"
       "duplicate /General/MergeType/Value number 1:70 in DOUBLE instead 2:11\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(remarksOf(c.text), c.remarks);
  }
}

// A "Version" or an "Enable" of another JSON type than the one read is kept as the JSON
// library dumps the parsed value, for the line that tells the user what was given.
TEST_F(StagedUserConfigTest, KeepsTheDumpOfAVersionOrEnableOfAnotherType) {
  const struct {
    const char* member;  // "Version" at the root, or a sub-section's "Enable"
    const char* value;
    const char* dump;  // "" for a value of the type read, or null
  } cases[] = {
      {"Version", R"("Paper")", ""},
      {"Version", "null", ""},
      {"Version", "5", "5"},
      {"Version", "-2", "-2"},
      {"Version", "1.50", "1.5"},
      {"Version", "1e2", "100.0"},
      {"Version", "true", "true"},
      {"Version", "[]", "[]"},
      {"Version", R"([1, {"b": 2, "a": [null]}])", R"([1,{"a":[null],"b":2}])"},
      {"Enable", "true", ""},
      {"Enable", R"("jaä")", "\"ja\xC3\xA4\""},
      {"Enable", "0", "0"},
      {"Enable", "{}", "{}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.member) + " " + c.value);
    const bool version = std::string(c.member) == "Version";
    const std::string text =
        version ? std::string(R"({"Version": )") + c.value + "}"
                : std::string(R"({"Line": {"Width": {"Enable": )") + c.value + R"(, "x": 1}}})";
    const auto staged =
        paramtrans::usercfg::StagedUserConfig::stage(text, paramtrans::convert::userConfigPlaces());
    const auto member = version ? staged.root().find("Version")
                                : staged.root().find("Line").find("Width").find("Enable");
    EXPECT_EQ(member.dump(), c.dump);
  }
}
