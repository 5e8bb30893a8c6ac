// The learn settings document: which members are read, by which rule and in which order, and
// what is written back.
#include "settings/learn/LearnSettings.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "testSupport.h"

using paramtrans::Json;
using paramtrans::settings::LearnSettings;
using paramtrans::settings::learnSettingsFromJson;
using paramtrans::settings::learnSettingsToJson;

namespace {

using testing_support::readJson;
using testing_support::testDataPath;

// Reads a document over a new record and writes the record out; the error text is empty when
// reading raised nothing.
struct RoundTrip {
  std::string written;
  std::string error;
};

// The record comes in by value, so a caller's own record stays as it was and the default argument
// gives a new one for each call. A type error is caught and kept as text, and the writing below
// then runs over whatever the reading had stored by that point.
RoundTrip readThenWrite(const Json& document, LearnSettings settings = LearnSettings()) {
  RoundTrip result;
  try {
    // A wrong type is reported by an exception, not by the return value: true is expected even for
    // an array such as [1, 2], which sets nothing. When the call throws, this check is not
    // evaluated.
    EXPECT_TRUE(learnSettingsFromJson(document, settings));
  } catch (const Json::type_error& error) {
    // 302 is the library's id for a value of the wrong type. Errors of another class are not
    // caught here and fail the calling test.
    EXPECT_EQ(error.id, 302);
    result.error = error.what();
  }
  // The target starts as null and the writer adds only what the record holds, so a record with no
  // member set dumps as null. The cases below rely on that to say that nothing was read.
  Json written;
  EXPECT_TRUE(learnSettingsToJson(settings, written));
  result.written = written.dump();
  return result;
}

// The written form is compared as text, so that 1 and 1.0 differ.
std::string canonical(const char* json) {
  // Parsing and dumping drops the table's own white space and line breaks. Comparing Json values
  // instead would not do, since the library's equality takes 3 and 3.0 for equal.
  return Json::parse(json).dump();
}

}  // namespace

TEST(LearnSettings, NewRecordHoldsNothingAndIsWrittenAsNull) {
  const LearnSettings settings;
  EXPECT_FALSE(settings.binarization.relativeLowThresh.has_value());
  EXPECT_FALSE(settings.stretching.modeOptions.has_value());
  EXPECT_FALSE(settings.drillThickness.has_value());
  EXPECT_FALSE(settings.loadRecord.loaded);
  // The path and the write time are plain texts rather than optionals, so their unset state is
  // empty. They leave no trace in the written document, which is null below.
  EXPECT_TRUE(settings.loadRecord.path.empty());
  EXPECT_TRUE(settings.loadRecord.lastWriteTime.empty());

  Json written;
  EXPECT_TRUE(learnSettingsToJson(settings, written));
  EXPECT_TRUE(written.is_null());
}

// Two kinds of mismatch are told apart. A group that is no object, or a pair without exactly two
// elements, is skipped in silence, while a scalar, a pair or a list of the wrong JSON type raises
// an error and ends the reading. Float and double fields differ too: true becomes 1.0 in
// highThresh, a float, but is refused in relativeLowThresh, a double, so changing a field's type
// changes which documents it accepts.
TEST(LearnSettings, ReadingAndWritingCases) {
  struct Case {
    const char* name;
    const char* document;
    const char* written;  // after reading over a new record
    // Matched as a part of the message, since the library puts its own prefix with the error id
    // before this text.
    const char* error;    // type error text, empty when none
  };
  // Numbers are fitted to the field: 0.3 held as a float is written as 0.30000001192092896, 7.9
  // and -7.9 lose their fraction and become 7 and -7, and 30000000000 is held at 2147483647, the
  // largest signed 32-bit integer, instead of wrapping.
  const Case cases[] = {
      {"empty object", "{}", "null", ""},
      {"document that is no object", "[1, 2]", "null", ""},
      {"float widened", R"({"DrillThickness": 0.3})", R"({"DrillThickness": 0.30000001192092896})",
       ""},
      {"double kept as read", R"({"Binarization": {"relativeLowThresh": 0.3}})",
       R"({"Binarization": {"relativeLowThresh": 0.3}})", ""},
      {"integer into a double is written as a floating number",
       R"({"Registration": {"uniqueThresh": 3}})", R"({"Registration": {"uniqueThresh": 3.0}})",
       ""},
      {"pair of two", R"({"OnlineAlign": {"preOffset": [4, -5]}})",
       R"({"OnlineAlign": {"preOffset": [4, -5]}})", ""},
      {"pair elements truncated", R"({"Registration": {"erodeKernel": [4.7, -5.2]}})",
       R"({"Registration": {"erodeKernel": [4, -5]}})", ""},
      {"pair of three is skipped", R"({"OnlineAlign": {"preOffset": [1, 2, 3]}})", "null", ""},
      {"pair of one is skipped", R"({"OnlineAlign": {"matchWindowSize": [1]}})", "null", ""},
      {"pair that is no array", R"({"OnlineAlign": {"preOffset": 4}})", "null",
       "type must be array, but is number"},
      {"pair with a text element", R"({"OnlineAlign": {"preOffset": [4, "5"]}})", "null",
       "type must be number, but is string"},
      {"integer truncated toward zero", R"({"GlobalSettings": {"winBorder": 7.9, "border": -7.9}})",
       R"({"GlobalSettings": {"winBorder": 7, "border": -7}})", ""},
      {"negative integer", R"({"GlobalSettings": {"winBorder": -3}})",
       R"({"GlobalSettings": {"winBorder": -3}})", ""},
      {"integer clamped to 32 bits", R"({"Registration": {"matchScale": 30000000000}})",
       R"({"Registration": {"matchScale": 2147483647}})", ""},
      {"boolean into an integer", R"({"OnlineAlign": {"lowThreshSize": true}})",
       R"({"OnlineAlign": {"lowThreshSize": 1}})", ""},
      {"boolean into a float", R"({"OnlineAlign": {"highThresh": true}})",
       R"({"OnlineAlign": {"highThresh": 1.0}})", ""},
      {"boolean into a double is refused", R"({"Binarization": {"relativeLowThresh": true}})",
       "null", "type must be number, but is boolean"},
      {"null member is a wrong type, not a missing one", R"({"DrillThickness": null})", "null",
       "type must be number, but is null"},
      {"text into a number", R"({"Etch": {"thinLength": "7"}})", "null",
       "type must be number, but is string"},
      {"number into the mode", R"({"Stretching": {"mode": 2}})", "null",
       "type must be string, but is number"},
      {"mode options that are no array", R"({"Stretching": {"modeOptions": "gray"}})", "null",
       "type must be array, but is string"},
      {"mode options with a number", R"({"Stretching": {"modeOptions": ["gray", 1]}})", "null",
       "type must be string, but is number"},
      {"mode options kept in order", R"({"Stretching": {"modeOptions": ["b", "a", "b"]}})",
       R"({"Stretching": {"modeOptions": ["b", "a", "b"]}})", ""},
      {"empty mode options are present", R"({"Stretching": {"modeOptions": []}})",
       R"({"Stretching": {"modeOptions": []}})", ""},
      {"group that is a number", R"({"Binarization": 5})", "null", ""},
      {"inner group that is no object",
       R"({"Stretching": {"initGrayWeight": [1, 2], "greenMin": 60}})",
       R"({"Stretching": {"greenMin": 60.0}})", ""},
      {"inner group written with its group", R"({"Stretching": {"initColorWeight": {"bias": 4}}})",
       R"({"Stretching": {"initColorWeight": {"bias": 4.0}}})", ""},
      {"keys are matched with their letter case",
       R"({"binarization": {"relativeLowThresh": 0.5}, "Binarization": {"RelativeLowThresh": 0.5},
           "drillThickness": 1})",
       "null", ""},
      {"unknown members are not carried over",
       R"({"Extra": {"a": 1}, "Binarization": {"relativeLowThresh": 0.5, "extra": 2},
           "Stretching": {"initGrayWeight": {"gray": 1, "contrast": 3}}})",
       R"({"Binarization": {"relativeLowThresh": 0.5},
           "Stretching": {"initGrayWeight": {"gray": 1.0}}})",
       ""},
      // Reading stops at the wrong member: what was read before it stays, what follows is
      // never read. Binarization comes first and DrillThickness after ColorWidth.
      {"type error part-way",
       R"({"Binarization": {"relativeLowThresh": 0.4}, "DrillThickness": 0.5,
           "ColorWidth": {"red": 1, "green": "wide", "blue": 3}})",
       R"({"Binarization": {"relativeLowThresh": 0.4}, "ColorWidth": {"red": 1.0}})",
       "type must be number, but is string"},
      {"Registration is read before Stretching",
       R"({"Stretching": {"mode": "gray"}, "POA": {"searchSize": 6},
           "Registration": {"refScale": 0.5, "offsetThresh": false}})",
       R"({"POA": {"searchSize": 6.0}, "Registration": {"refScale": 0.5}})",
       "type must be number, but is boolean"},
      {"OnlinePanelInfo is read before OnlineAlign",
       R"({"OnlineAlign": {"lowThresh": 0.5}, "OnlinePanelInfo": {"laminateThresh": {}},
           "GlobalSettings": {"border": 8}})",
       R"({"GlobalSettings": {"border": 8}})", "type must be number, but is object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RoundTrip result = readThenWrite(Json::parse(c.document));
    // Checked for the failing cases as well, because the partly read record is part of the rule:
    // with green given as text, red stays at 1, and blue and DrillThickness are not reached.
    EXPECT_EQ(result.written, canonical(c.written));
    // The empty text needs its own branch: a search for an empty text succeeds in whatever message
    // there is, so an unexpected error would pass the check below.
    if (*c.error == '\0') {
      EXPECT_EQ(result.error, "");
    } else {
      EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    }
  }
}

// Every member of a complete document lands in its own field.
TEST(LearnSettings, CompleteDocumentSetsEveryField) {
  LearnSettings s;
  ASSERT_TRUE(learnSettingsFromJson(readJson(testDataPath("learn_full.json")), s));
  using Pair = LearnSettings::IntPair;

  // An empty optional equals no value, so these lines check presence and value together. 72.6 has
  // no exact binary form; the check holds because the field is a double, whereas a float would
  // widen to a slightly different number.
  EXPECT_EQ(s.onlinePanelInfo.laminateThresh, 72.6);
  EXPECT_EQ(s.onlinePanelInfo.conductorThresh, 168.4);
  EXPECT_EQ(s.globalSettings.winBorder, 32);
  EXPECT_EQ(s.globalSettings.border, 64);
  EXPECT_EQ(s.etch.thinLength, 7.5f);
  EXPECT_EQ(s.onlineAlign.preOffset, Pair(-12, 9));
  EXPECT_EQ(s.onlineAlign.matchWindowSize, Pair(256, 192));
  EXPECT_EQ(s.onlineAlign.highThresh, 0.875f);
  EXPECT_EQ(s.onlineAlign.lowThresh, 0.625f);
  EXPECT_EQ(s.onlineAlign.lowThreshSize, 48);
  EXPECT_EQ(s.registration.refScale, 0.5f);
  EXPECT_EQ(s.registration.matchScale, 4);
  EXPECT_EQ(s.registration.uniqueThresh, 0.9);
  EXPECT_EQ(s.registration.mismatchThresh, 0.12);
  EXPECT_EQ(s.registration.erodeKernel, Pair(5, 3));
  EXPECT_EQ(s.registration.offsetThresh, 2.75);
  EXPECT_EQ(s.binarization.relativeLowThresh, 0.35);
  EXPECT_EQ(s.binarization.relativeHighThresh, 0.8);
  EXPECT_EQ(s.binarization.absoluteLowThresh, 40.0);
  EXPECT_EQ(s.binarization.absoluteHighThresh, 210.0);
  EXPECT_EQ(s.binarization.laminateHighGrayLevel, 95.5);
  EXPECT_EQ(s.binarization.laminateLowGrayLevel, 12.25);
  EXPECT_EQ(s.binarization.histThresh, 0.015);
  EXPECT_EQ(s.poa.searchSize, 6.0f);
  EXPECT_EQ(s.poa.lengthWeight, 0.25f);
  EXPECT_EQ(s.stretching.mode, std::string("color"));
  // The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(s.stretching.modeOptions, (std::vector<std::string>{"gray", "color", "auto"}));
  EXPECT_EQ(s.stretching.initGrayWeight.gray, 1.25f);
  EXPECT_EQ(s.stretching.initGrayWeight.bias, -2.5f);
  // The two colour groups share their member names but hold different values, red being 0.1875
  // here and 0.25 in defaultColorWeight, so reading one group into the other is noticed.
  EXPECT_EQ(s.stretching.initColorWeight.red, 0.1875f);
  EXPECT_EQ(s.stretching.initColorWeight.green, 0.6875f);
  EXPECT_EQ(s.stretching.initColorWeight.blue, 0.0625f);
  EXPECT_EQ(s.stretching.initColorWeight.bias, 4.0f);
  EXPECT_EQ(s.stretching.defaultColorWeight.red, 0.25f);
  EXPECT_EQ(s.stretching.defaultColorWeight.green, 0.625f);
  EXPECT_EQ(s.stretching.defaultColorWeight.blue, 0.125f);
  EXPECT_EQ(s.stretching.defaultColorWeight.bias, -8.0f);
  EXPECT_EQ(s.stretching.greenMin, 60.0f);
  EXPECT_EQ(s.stretching.greenMax, 180.0f);
  EXPECT_EQ(s.stretching.conductGLMin, 140.0f);
  EXPECT_EQ(s.stretching.conductGLMax, 235.0f);
  EXPECT_EQ(s.colorWidth.red, 18.75f);
  EXPECT_EQ(s.colorWidth.green, 30.25f);
  EXPECT_EQ(s.colorWidth.blue, 22.5f);
  EXPECT_EQ(s.drillThickness, 1.5f);
}

// The golden document holds every field with values that a float keeps exactly, written as
// this document is written, so writing it back reproduces it.
TEST(LearnSettings, CompleteDocumentIsWrittenBackAsRead) {
  const Json document = readJson(testDataPath("learn_full.json"));
  // The error text is not looked at here: a reading that stopped early would leave fields out, and
  // the two texts would then differ.
  EXPECT_EQ(readThenWrite(document).written, document.dump());
}

// The merge goes field by field, not group by group: the document's Binarization holds histThresh
// alone, so that goes from 0.02 to 0.05 while relativeLowThresh keeps 0.1. A list counts as one
// value and is replaced whole, so a, b becomes c and not a, b, c.
TEST(LearnSettings, ReadingOverHeldValuesReplacesOnlyWhatTheDocumentHolds) {
  LearnSettings settings;
  settings.binarization.relativeLowThresh = 0.1;
  settings.binarization.histThresh = 0.02;
  settings.drillThickness = 2.0f;
  settings.stretching.modeOptions = std::vector<std::string>{"a", "b"};

  ASSERT_TRUE(learnSettingsFromJson(
      Json::parse(
          R"({"Binarization": {"histThresh": 0.05}, "Stretching": {"modeOptions": ["c"]}})"),
      settings));
  EXPECT_EQ(settings.binarization.relativeLowThresh, 0.1);
  EXPECT_EQ(settings.binarization.histThresh, 0.05);
  EXPECT_EQ(settings.drillThickness, 2.0f);
  EXPECT_EQ(settings.stretching.modeOptions, std::vector<std::string>{"c"});
}

TEST(LearnSettings, WritingClearsTheTargetFirst) {
  LearnSettings settings;
  // Neither member has a counterpart in the empty record: Old is no field at all, and histThresh
  // is unset. A writer that merged into the target would leave both behind.
  Json target = Json::parse(R"({"Old": 1, "Binarization": {"histThresh": 9}})");
  EXPECT_TRUE(learnSettingsToJson(settings, target));
  EXPECT_EQ(target.dump(), "{}");  // an object is emptied, not turned into null

  settings.etch.thinLength = 7.5f;
  EXPECT_TRUE(learnSettingsToJson(settings, target));
  EXPECT_EQ(target.dump(), canonical(R"({"Etch": {"thinLength": 7.5}})"));
}
