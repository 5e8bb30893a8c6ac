// The store reads both settings documents from their text without building them first. What
// it reads must be what the document reader gives over the parsed text, on every document:
// the record afterwards (as written text), the error raised (its id and text) and where the
// reading stopped. Each case is read by both readers over the same starting records.
#include "settings/stagedReader.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <filesystem>

#include "jsonio/jsonFile.h"
#include "repositoryDocuments.h"
#include "settings/inspect/InspectSettings.h"
#include "settings/inspect/inspectSettingsFields.h"
#include "settings/learn/LearnSettings.h"
#include "settings/learn/learnSettingsFields.h"
#include "testSupport.h"

using paramtrans::Json;
using paramtrans::jsonio::kMaxJsonDepth;
using paramtrans::jsonio::parseJsonText;
using paramtrans::settings::InspectSettings;
using paramtrans::settings::inspectSettingsFromJson;
using paramtrans::settings::inspectSettingsFromText;
using paramtrans::settings::inspectSettingsText;
using paramtrans::settings::LearnSettings;
using paramtrans::settings::learnSettingsFromJson;
using paramtrans::settings::learnSettingsFromText;
using paramtrans::settings::learnSettingsText;
using paramtrans::settings::mapInspectSettings;
using paramtrans::settings::mapLearnSettings;

namespace {

namespace fs = std::filesystem;
using testing_support::examplesPath;
using testing_support::readFile;
using testing_support::testDataPath;

// What one reading left behind.
struct Outcome {
  std::string record;  // the record's text afterwards
  int errorId = 0;     // the JSON library's error id, -1 for any other error, 0 for none
  std::string error;
  // Written through a reference while the reading goes on, so it survives an exception. For text
  // that does not parse it stays empty, because the document reader looks nothing up before the
  // parse is done.
  std::string stoppedAt;  // the last member looked up
};

// Differing in one part is enough to fail a case: two readers that leave the same record but stop
// at different members, or word the error differently, do not agree.
bool operator==(const Outcome& a, const Outcome& b) {
  return a.record == b.record && a.errorId == b.errorId && a.error == b.error &&
         a.stoppedAt == b.stoppedAt;
}

// GoogleTest finds this through the argument's namespace when a comparison fails; without it the
// two outcomes would be printed as raw bytes.
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << "error " << o.errorId << " \"" << o.error << "\", stopped at \"" << o.stoppedAt
             << "\", record:\n"
             << o.record;
}

// The record is passed by value, so each reading changes its own copy and the next reader starts
// from the same values. Read gets that copy and a reference to stoppedAt; Text turns the copy into
// the text that is compared.
template <class Record, class Read, class Text>
Outcome outcomeOf(Record record, Read read, Text text) {
  Outcome outcome;
  try {
    read(record, outcome.stoppedAt);
  } catch (const nlohmann::json::exception& error) {
    // The library's errors derive from std::exception, so this handler has to come first; in the
    // other order the id would be lost and they would be recorded as -1.
    outcome.errorId = error.id;
    outcome.error = error.what();
  } catch (const std::exception& error) {
    outcome.errorId = -1;
    outcome.error = error.what();
  }
  // Taken after the handlers, so a reading that failed half-way is compared by what it had already
  // stored.
  outcome.record = text(record);
  return outcome;
}

// The document reader over the parsed text, and the staged reader over the text itself.
template <class Record, class MapRecord, class FromText, class Text>
void expectSameReading(const std::string& text, const Record& start, MapRecord map,
                       FromText fromText, Text recordText) {
  // This outcome is the reference: the whole text is parsed into a document, and only then does
  // map walk the field list over it. A parse error is thrown before the record is handed to map,
  // which sets the rule that such a text leaves the record as it was.
  const Outcome byDocument = outcomeOf(
      start,
      [&](Record& record, std::string& last) {
        Json document;
        parseJsonText(text, document);
        paramtrans::settings::FieldReader io(document, &last);
        map(io, record);
      },
      recordText);
  // The staged reader gets the raw text, an equal starting copy and its own place to note the last
  // member, so the two outcomes can be compared part by part.
  const Outcome staged = outcomeOf(
      start, [&](Record& record, std::string& last) { fromText(text, record, &last); }, recordText);
  EXPECT_EQ(staged, byDocument);
}

// The starting records: new ones, and ones that hold values of their own (another rank table,
// lists of other lengths, every learn field present).
std::vector<InspectSettings> inspectStarts() {
  // The first record stays new. The second is filled from the golden document and then changed,
  // because a member missing from the text can be seen to keep its old value only where that value
  // is not the default.
  std::vector<InspectSettings> starts(2);
  inspectSettingsFromJson(
      testing_support::readJson(testDataPath("golden/paper/PCBOnlineSettings.json")), starts[1]);
  starts[1].rankOptions["odd"] = 7;
  starts[1].lineDetector.criterions[7].nick.resize(1);
  return starts;
}

// A new learn record has its members unset, the full one has them set. Reading the same text over
// both separates a member that was skipped from one that was cleared, which look alike on the new
// record.
std::vector<LearnSettings> learnStarts() {
  std::vector<LearnSettings> starts(2);
  learnSettingsFromJson(testing_support::readJson(testDataPath("learn_full.json")), starts[1]);
  return starts;
}

// Both documents read from text by both readers, over each starting record.
void expectSameReadingOfBoth(const std::string& text) {
  // Each text goes to both kinds of record, whichever it was written for, since members of the
  // other document must be passed over in the same way. With two starting records of each kind
  // that makes four comparisons and eight readings per text.
  for (const InspectSettings& start : inspectStarts()) {
    SCOPED_TRACE("inspect settings");
    // The generic lambda leaves the type of io open until the call inside expectSameReading, where
    // it becomes FieldReader; a function template could not be passed there by its bare name.
    expectSameReading(
        text, start, [](auto& io, InspectSettings& s) { mapInspectSettings(io, s); },
        inspectSettingsFromText, inspectSettingsText);
  }
  for (const LearnSettings& start : learnStarts()) {
    SCOPED_TRACE("learn settings");
    expectSameReading(
        text, start, [](auto& io, LearnSettings& s) { mapLearnSettings(io, s); },
        learnSettingsFromText, learnSettingsText);
  }
}

// Three levels around 1 give [[[1]]], and two levels around an empty text give [[]]. The number of
// levels must not be negative, as the cast would turn it into a huge length.
std::string nested(int levels, const std::string& inner) {
  return std::string(static_cast<std::size_t>(levels), '[') + inner +
         std::string(static_cast<std::size_t>(levels), ']');
}

}  // namespace

// Every document of the repository: the examples, the fixtures and golden documents, and the
// inputs kept from fuzzing (whatever their names).
TEST(StagedReaderTest, EveryRepositoryDocumentReadsAsTheDocumentReaderReadsIt) {
  const std::vector<fs::path> documents = testing_support::repositoryDocuments();
  // A lower bound that keeps the test from passing on nothing: if the search found no documents,
  // the loop below would run zero times and compare nothing.
  ASSERT_GE(documents.size(), 10u);
  for (const fs::path& document : documents) {
    SCOPED_TRACE(document.string());
    // The bytes go in unparsed, so an input that is not JSON is a case like the others: both
    // readers have to raise the same error and leave the same record.
    expectSameReadingOfBoth(readFile(document.string()));
  }
}

TEST(StagedReaderTest, HandWrittenDocumentsReadAsTheDocumentReaderReadsThem) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      // A repeated key ends as the last one.
      {"repeated section", R"({"GlobalSettings": {"winBorder": 1, "border": 2},
                               "GlobalSettings": {"border": 3}})"},
      {"repeated nested section", R"({"PostProcessing": {"UncriticalFilter": {"polygonNick": 1},
                                      "OxideFilter": {"pinhole": 4},
                                      "UncriticalFilter": {"polygonProt": 2}}})"},
      {"repeated outer section",
       R"({"PostProcessing": {"OxideFilter": {"pinhole": 4}}, "PostProcessing": {}})"},
      {"repeated scalar", R"({"DebugView": true, "DebugView": false, "Version": "a",
                              "Version": "b"})"},
      {"repeated with another type, scalar last", R"({"DebugView": true, "DebugView": "x"})"},
      {"repeated section, a number last", R"({"GlobalSettings": {"border": 2},
                                              "GlobalSettings": 5})"},
      {"repeated section, an object last", R"({"GlobalSettings": [5],
                                               "GlobalSettings": {"border": 2}})"},
      {"repeated field, a container last", R"({"Version": "a", "Version": ["a"]})"},
      {"repeated field, a scalar last", R"({"Version": {"a": 1}, "Version": "b"})"},
      {"repeated list", R"({"LineDetector": {"criterions": {"default": {
                            "nick": [{"begin": 1}, {"begin": 2}], "nick": [{"end": 3}]}}}})"},
      {"repeated list, empty last", R"({"LineDetector": {"criterions": {"default": {
                                       "nick": [{"begin": 1}], "nick": []}}}})"},
      {"repeated list, an object last", R"({"LineDetector": {"criterions": {"default": {
                                           "prot": [{"begin": 1}], "prot": {"begin": 2}}}}})"},
      {"repeated list, an array last", R"({"CirclePadDetector": {"criterions": {"default": {
                                          "minSize": {"begin": 1}, "minSize": [3]}}}})"},
      {"repeated entry", R"({"LineDetector": {"criterions": {
                             "default": {"minSizeAbsolute": 1, "nick": [{"begin": 9}]},
                             "default": {"prot": [5]}}}})"},
      {"repeated entry, a number last", R"({"TopologyDetector": {"criterions": {
                                           "critical": {"island": {"size": 2}}, "critical": 1}}})"},
      {"repeated criterions", R"({"SpacingDetector": {"criterions": {"critical": {"distance": 1}},
                                  "criterions": {"default": {"distance": 2}}}})"},
      {"repeated criterions, an array last", R"({"SpacingDetector": {
                                                "criterions": {"default": {"distance": 1}},
                                                "criterions": [{"distance": 2}]}})"},
      {"repeated rank table", R"({"RankOptions": {"a": 1}, "RankOptions": {"b": 2}})"},
      {"repeated rank name", R"({"RankOptions": {"a": 1, "b": 3, "a": 2}})"},
      {"repeated element field", R"({"LineDetector": {"criterions": {"default": {
                                     "nick": [{"begin": 1, "begin": "x"}]}}}})"},
      {"repeated element field, a number last", R"({"LineDetector": {"criterions": {"default": {
                                                   "nick": [{"begin": "x", "begin": 1}]}}}})"},
      {"repeated pair", R"({"OnlineAlign": {"refOffset": [1, 2], "refOffset": [3, 4, 5]}})"},
      {"repeated group in an entry", R"({"AnomalyColor": {"criterions": {"default": {
                                         "conductor": {"threshold": 5, "size": 1},
                                         "conductor": {"area": 2}}}}})"},
      {"repeated learn group", R"({"Stretching": {"initGrayWeight": {"gray": 1},
                                   "initGrayWeight": {"bias": 2}, "mode": "a", "mode": "b"}})"},
      // A member of the wrong type stops the reading, in field-list order.
      {"top-level field", R"({"DebugView": 1})"},
      {"section field", R"({"GlobalSettings": {"border": 4}, "Binarization": {
                            "relativeHighThresh": 2, "relativeLowThresh": true}})"},
      {"null", R"({"OnlineAlign": {"highThresh": null}})"},
      {"object where a text is read", R"({"Version": {"a": [1, {"b": 2}]}})"},
      {"array where a text is read", R"({"Version": [1]})"},
      {"pair element", R"({"OnlineAlign": {"refOffset": [1, "x"]}})"},
      {"pair element that is an array", R"({"OnlineAlign": {"initErrorSize": [1, [2]]}})"},
      {"pair that is a number", R"({"Registration": {"erodeKernel": 5}})"},
      {"pair that is an object", R"({"Registration": {"erodeKernel": {"a": 1}}})"},
      {"later member in text, earlier in the list", R"({"Version": 5, "DebugView": "no"})"},
      {"rank table that is text", R"({"RankOptions": "x", "GlobalSettings": {"border": 1}})"},
      {"rank table array", R"({"RankOptions": [4, true, 2.5]})"},
      {"rank table array with an object", R"({"RankOptions": [1, 2, {"a": 1}]})"},
      {"rank table number", R"({"RankOptions": 5})"},
      {"rank table boolean", R"({"RankOptions": false})"},
      {"rank table null", R"({"RankOptions": null, "TopologyDetector": {"criterions": {
                              "default": {"island": {"size": 2}}}}})"},
      {"rank item that is an array", R"({"RankOptions": {"a": [1], "b": 1}})"},
      {"rank item that is text", R"({"RankOptions": {"b": 1, "a": "1"}})"},
      {"entry field", R"({"TopologyDetector": {"criterions": {"default": {
                          "island": {"size": "0.1"}}}}})"},
      {"element field", R"({"LineDetector": {"criterions": {"default": {
                            "nick": [{"begin": 1}, {"end": null}]}}}})"},
      {"switch read as a number", R"({"LineDetector": {"maxSizeEnable": "yes"}})"},
      {"switch read as a number, zero", R"({"CirclePadDetector": {"maxSizeEnable": 0}})"},
      {"threshold", R"({"AnomalyColor": {"criterions": {"default": {
                        "laminate": {"threshold": 79.6}, "conductor": {"threshold": []}}}}})"},
      {"learn text list", R"({"Stretching": {"modeOptions": ["a", 1]}})"},
      {"learn text list that is text", R"({"Stretching": {"modeOptions": "a"}})"},
      {"learn text list read", R"({"Stretching": {"modeOptions": ["a", "b"], "mode": "c"}})"},
      {"learn text", R"({"Stretching": {"mode": 5}})"},
      {"learn top-level field", R"({"DrillThickness": {}})"},
      {"learn field in a group", R"({"Stretching": {"initColorWeight": {"red": 1, "blue": "2"}}})"},
      // Criterion entries: names looked up through the rank table the same document gives.
      {"rank table after the criterions", R"({"LineDetector": {"criterions": {
                                              "x": {"minSizeAbsolute": 2}}},
                                              "RankOptions": {"x": 5, "y": 0}})"},
      {"two names of one rank", R"({"RankOptions": {"cosmetic": 0, "default": 0},
                                    "SpacingDetector": {"criterions": {
                                    "default": {"distance": 1}, "cosmetic": {"distance": 2}}}})"},
      {"inserted entry", R"({"PolygonDetector": {"criterions": {"critical": {
                             "etchTolerance": 3}}}})"},
      {"inserted entry that is no object", R"({"TopologyDetector": {"criterions": {
                                              "critical": 5, "cosmetic": [1]}}})"},
      {"criterion name in another case", R"({"SpacingDetector": {"criterions": {
                                             "Default": {"distance": 1}}}})"},
      {"criterions that are no object", R"({"SpacingDetector": {"criterions": [1]}})"},
      {"empty rank name", R"({"RankOptions": {"": 3}, "SpacingDetector": {"criterions": {
                              "": {"distance": 1}}}})"},
      {"rank name with brackets", R"({"RankOptions": {"[x": 1}, "LineDetector": {"criterions": {
                                      "[x": {"nick": [{"end": "e"}]}}}})"},
      // List elements: a non-empty array replaces the list, other elements give defaults.
      {"elements of every kind", R"({"LineDetector": {"criterions": {"default": {
                                     "nick": [7, [1, 2], null, "a", {"disRatio": 0.5}]}}}})"},
      {"size list keys", R"({"CirclePadDetector": {"criterions": {"default": {
                             "minSize": [{"sizeRatio": 1, "ratio": 2}]}}},
                             "LineDetector": {"criterions": {"default": {
                             "minSize": [{"sizeRatio": 1, "ratio": 2}]}}}})"},
      {"list that is empty", R"({"RectangleDetector": {"criterions": {"default": {
                                 "nick": [], "prot": {}}}}})"},
      {"element failing part-way", R"({"RectangleDetector": {"criterions": {"default": {
                                       "nick": [{"begin": 1}, {"begin": 2, "end": {}}, {}]}}}})"},
      // What is skipped, and what is not the document at all.
      {"unknown members", R"({"Unknown": {"a": [[[{"b": 1}]]], "c": "d"}, "DebugView": true,
                              "GlobalSettings": {"x": [1, {"y": []}], "border": 3}})"},
      {"written-only member", R"({"OnlineAlign": {"errorFactor": "anything"}})"},
      {"written section name", R"({"POnlinePanelInfo": {"conductorThresh": 1}})"},
      {"section that is an array", R"({"Binarization": [1, 2], "Summerize": "x"})"},
      {"document that is an array", R"([{"DebugView": 1}])"},
      {"document that is a number", "5"},
      {"document that is text", R"("DebugView")"},
      {"document that is null", "null"},
      {"empty document", "{}"},
      {"trailing text", R"({"DebugView": true} garbage)"},
      {"trailing document", R"({"DebugView": true}{"DebugView": 1})"},
      {"byte-order mark", "\xEF\xBB\xBF{\"DebugView\": true}"},
      {"byte-order mark, no value", "\xEF\xBB\xBF"},
      {"escapes and letters", R"({"Version": "a\"b\\c\u00e9\ud83d\ude00", "Stretching":
                                  {"mode": "\u4e2d"}})"},
      {"large numbers", R"({"GlobalSettings": {"border": 18446744073709551616,
                            "winBorder": -9223372036854775809}, "DrillThickness": 1e38})"},
      // Text that is not valid JSON: the record stays as it was.
      {"empty text", ""},
      {"white space", " \n\t "},
      {"trailing comma", R"({"DebugView": true,})"},
      {"misspelt literal", R"({"DebugView": tru})"},
      {"unterminated", R"({"DebugView": true, "GlobalSettings": {"border": 2})"},
      {"bad byte in text", "{\"Version\": \"\xff\"}"},
      {"number out of range", R"({"DebugView": true, "GlobalSettings": {"border": 1e400}})"},
      {"error after a type error", R"({"DebugView": 1, "x": ])"},
      // The nesting limit, inside members that are skipped, staged or read.
      {"deepest nesting allowed", "{\"x\": " + nested(kMaxJsonDepth - 1, "1") + "}"},
      {"nesting too deep, skipped member", "{\"x\": " + nested(kMaxJsonDepth, "1") + "}"},
      {"nesting too deep, field", "{\"Version\": " + nested(kMaxJsonDepth, "") + "}"},
      {"nesting too deep, list", "{\"LineDetector\": {\"criterions\": {\"default\": {\"nick\": " +
                                     nested(kMaxJsonDepth - 2, "") + "}}}}"},
      {"nesting too deep, top level", nested(kMaxJsonDepth + 1, "")},
      {"nesting too deep, after text",
       "{\"a\": \"[[[\", \"b\": " + nested(kMaxJsonDepth, "") + "}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expectSameReadingOfBoth(c.text);
  }
}

// The record is only touched by a clean parse, whatever the staged part held.
TEST(StagedReaderTest, TextThatIsNotJsonLeavesTheRecordAsItWas) {
  InspectSettings settings;
  // The value differs from the false in the text below, so a reader that stored members as it met
  // them would be noticed.
  settings.debugView = true;
  const std::string before = inspectSettingsText(settings);
  // The text breaks off after a comma, so both members have been seen complete by the time the
  // parse fails. The error expected is the parser's own, not one about a member's type.
  EXPECT_THROW(inspectSettingsFromText(R"({"DebugView": false, "RankOptions": null, )", settings),
               nlohmann::json::parse_error);
  // Comparing the whole written text covers the other written members too, not just debugView.
  EXPECT_EQ(inspectSettingsText(settings), before);
}
