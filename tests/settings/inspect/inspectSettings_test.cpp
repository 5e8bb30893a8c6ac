/*
 * Checks how inspect settings are read from JSON into a record and written back, down to the exact
 * text of numbers and errors. Most tests parse a document over a new record, write the record out
 * and compare the result with a golden file or a table of cases. A new record already holds
 * default values, so a member that was refused or ignored shows up as its default, or as absent
 * where it has none. Reads that must fail go through readError, which takes the caller's record so
 * that the test can look at what was stored before the error. The later tests cover the rank
 * table, whose names decide which criterion entries can be read and written.
 */
#include "settings/inspect/InspectSettings.h"

#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "testSupport.h"

using paramtrans::Json;
using paramtrans::settings::InspectSettings;
using paramtrans::settings::inspectSettingsFromJson;
using paramtrans::settings::inspectSettingsToJson;
using paramtrans::settings::RankOptions;
using paramtrans::settings::TopologyCriterion;

namespace {

using testing_support::readFile;
using testing_support::testDataPath;

// Writes into a fresh null value, so nothing left from an earlier write can appear in the result.
// The check inside is an EXPECT because gtest's ASSERT macros work only in functions that return
// void.
Json written(const InspectSettings& settings) {
  Json out;
  EXPECT_TRUE(inspectSettingsToJson(settings, out));
  return out;
}

// Reads text over a new record and writes the record back.
Json readOverNewRecord(const std::string& text) {
  InspectSettings settings;
  EXPECT_TRUE(inspectSettingsFromJson(Json::parse(text), settings));
  return written(settings);
}

// The error a read of text over a new record raises, "" when there is none.
std::string readError(const std::string& text, InspectSettings& settings) {
  try {
    // Only type errors are caught below. A mistake in the test's own JSON text raises a parse
    // error instead, which escapes and fails the test rather than passing for a refused member.
    inspectSettingsFromJson(Json::parse(text), settings);
  } catch (const Json::type_error& error) {
    // In the JSON library, 302 is the error for asking a value for a type it does not hold.
    EXPECT_EQ(error.id, 302);
    return error.what();
  }
  return "";
}

// Every number and boolean of a document changed, keys and types kept.
Json perturbed(const Json& value) {
  switch (value.type()) {
    case Json::value_t::object:
    case Json::value_t::array: {
      // The copy keeps keys and array lengths, then each item is replaced in place by its changed
      // form, so nesting of any depth is covered.
      Json out = value;
      for (auto& item : out.items()) item.value() = perturbed(item.value());
      return out;
    }
    case Json::value_t::boolean:
      return !value.get<bool>();
    case Json::value_t::number_float:
      // The half is large enough to survive rounding to a 32-bit float for small settings: 0.05
      // becomes 0.55. The result stays a floating number, so it is still accepted by the same
      // fields.
      return value.get<double>() + 0.5;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      // Adding an integer keeps the value an integer: 16 becomes 19 and -1 becomes 2.
      return value.get<std::int64_t>() + 3;
    default:
      // Strings and nulls come back as they are, so collectEqualLeaves would report them as
      // unchanged.
      return value;
  }
}

// Leaf paths of a where b holds the same value.
void collectEqualLeaves(const Json& a, const Json& b, const std::string& path,
                        std::vector<std::string>& equal) {
  if (a.is_structured()) {
    for (const auto& item : a.items()) {
      // The pointer is built from one key as a single step, so a slash inside a key does not split
      // it. For arrays the key is the index as text, which lets the same code walk both kinds.
      const Json::json_pointer key(Json::json_pointer() / item.key());
      // A member that b lacks, or a container of another type, is skipped and not reported. This
      // function therefore finds equal values only; missing members have to be caught by comparing
      // the whole text.
      if (b.type() == a.type() && b.contains(key)) {
        collectEqualLeaves(item.value(), b.at(key), path + "/" + item.key(), equal);
      }
    }
    return;
  }
  // Numbers are compared by value here, so 90 and 90.0 count as equal.
  if (a == b) equal.push_back(path);
}

// gtest builds a new fixture object for each test, so a test may change its copy without affecting
// the next.
class InspectGoldenTest : public ::testing::Test {
 protected:
  // Must stay declared before golden: members are initialized in declaration order, and golden is
  // parsed from this text.
  std::string goldenText = readFile(testDataPath("inspect_defaults.json"));
  Json golden = Json::parse(goldenText);
};

TEST_F(InspectGoldenTest, NewRecordIsWrittenAsTheGoldenDocument) {
  const Json out = written(InspectSettings{});
  // Text, not value: 90.0 and 90 compare equal as JSON values but are not the same document.
  EXPECT_EQ(out.dump(4) + "\n", goldenText);

  // These texts are spelled out apart from the golden file, so changing a default and the file
  // together still fails here. They also show the width of a field: a 32-bit 0.05 is widened to
  // 0.05000000074505806 when written, while minSize prints as plain 0.01 because it is not rounded
  // to a float.
  const struct {
    const char* pointer;
    const char* text;
  } values[] = {
      {"/DrillMatcher/shapeMissThresh", "0.05000000074505806"},
      {"/PostProcessing/OxideFilter/circleNick", "90.0"},
      {"/ClearanceDetector/minSize", "0.01"},
      {"/TopologyDetector/criterions/default/island/area", "2.499999936844688e-05"},
      {"/TopologyDetector/criterions/default/island/size", "0.009999999776482582"},
      {"/LineDetector/criterions/default/nick/0/end", "0.10000000149011612"},
      {"/LineDetector/criterions/default/minSize/0/sizeRatio", "0.30000001192092896"},
      {"/LineDetector/criterions/default/maxSize/0/ratio", "0.30000001192092896"},
      {"/DrillDetector/blockEnable", "false"},
      {"/NonCircleDrillDetector/blockEnable", "false"},
      {"/AnomalyColor/conductorEnable", "false"},
      {"/AnomalyColor/laminateEnable", "false"},
      {"/OnlineAlign/initErrorSize", "[1024,1024]"},
      {"/GlobalSettings/winBorder", "16"},
      {"/RankOptions", R"({"cosmetic":-1,"critical":1,"default":0})"},
  };
  for (const auto& v : values) {
    SCOPED_TRACE(v.pointer);
    const Json::json_pointer pointer(v.pointer);
    // Stops the test first, since at() throws when the pointer leads nowhere.
    ASSERT_TRUE(out.contains(pointer));
    EXPECT_EQ(out.at(pointer).dump(), v.text);
  }
  // Fields that hold no value in a new record leave no member at all, not a null one.
  for (const char* absent :
       {"/POnlinePanelInfo", "/OnlinePanelInfo", "/OnlineAlign/refOffset",
        "/OnlineAlign/errorFactor", "/Registration/offsetThresh", "/POA", "/Version",
        "/Binarization/absoluteLowThresh", "/Binarization/absoluteHighThresh",
        "/Binarization/laminateHighGrayLevel", "/Binarization/laminateLowGrayLevel",
        "/LineDetector/criterions/default/nick/0/length"}) {
    EXPECT_FALSE(out.contains(Json::json_pointer(absent))) << absent;
  }
}

// Every member of the golden document is read: a record that first took a document with every
// value changed is brought back to the golden document exactly.
TEST_F(InspectGoldenTest, GoldenDocumentReadsBackIntoTheSameRecord) {
  Json changed = perturbed(golden);
  changed["RankOptions"] = golden["RankOptions"];  // so that the same entries are named
  InspectSettings settings;
  ASSERT_TRUE(inspectSettingsFromJson(changed, settings));
  // Only the rank entries, which were put back above, may equal the golden values. Any other path
  // in this list is a member that the read did not take from the changed document.
  std::vector<std::string> unchanged;
  collectEqualLeaves(golden, written(settings), "", unchanged);
  EXPECT_EQ(unchanged, (std::vector<std::string>{"/RankOptions/cosmetic", "/RankOptions/critical",
                                                 "/RankOptions/default"}));

  // Reads over the already changed record on purpose: over a new one, a member that is never read
  // would still show its golden default.
  ASSERT_TRUE(inspectSettingsFromJson(golden, settings));
  EXPECT_EQ(written(settings).dump(4) + "\n", goldenText);
  // Reading documents through this function does not set the loaded mark.
  EXPECT_FALSE(settings.loadRecord.loaded);
}

TEST_F(InspectGoldenTest, OneMemberChangesOnlyItsField) {
  Json expected = golden;
  expected["GlobalSettings"]["border"] = 8;
  // The whole document is compared, so a change that spilled into any other member would show as
  // well.
  EXPECT_EQ(readOverNewRecord(R"({"GlobalSettings": {"border": 8}})"), expected);
}

TEST_F(InspectGoldenTest, SourceThatIsNoObjectSetsNothing) {
  // All of these are valid JSON, and the last is a string that spells a real key. The read still
  // returns true for each of them, as readOverNewRecord checks.
  for (const char* text : {"[1, 2]", "null", "5", R"("DebugView")"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(readOverNewRecord(text).dump(), golden.dump());
  }
}

TEST_F(InspectGoldenTest, WritingClearsWhatTheTargetHeld) {
  // The loop takes each target by value because the elements of an initializer list are const and
  // the write needs one it can change.
  for (Json target : {Json::parse(R"({"Stale": 1, "DebugView": true})"), Json::parse("[1]"),
                      Json(5), Json("text"), Json(true)}) {
    // The trace text is made here, before the write replaces what the target held.
    SCOPED_TRACE(target.dump());
    EXPECT_TRUE(inspectSettingsToJson(InspectSettings{}, target));
    EXPECT_EQ(target.dump(), golden.dump());
  }
}

// One member read over a new record: either the value then written at `pointer` (nullptr:
// nothing written there) or the exact error raised.
struct ReadingCase {
  const char* name;
  const char* document;
  // May be null only in cases with an error; the others build a JSON pointer from it.
  const char* pointer;
  // Compared as dumped text, so "3.0" and "3" are different results and the case also fixes
  // whether an integer or a floating number is written.
  const char* writtenValue;
  // The full message of the library, or nullptr when the read must succeed. When it is set, the
  // pointer and the written value are not looked at.
  const char* error;
};

const char* const kNumberNull = "[json.exception.type_error.302] type must be number, but is null";

// Each document carries little more than the member under test, so a failure points at one rule.
// The out-of-range integers are chosen to tell clamping from wrapping: 4294967297 is 2^32 + 1 and
// would wrap to 1, but 2147483647 is expected. A pair of the wrong length is dropped quietly,
// leaving [1024,1024] for initErrorSize and nothing for refOffset, which has no default. Its
// elements are still checked, so [1, "2", 3] raises an error although three numbers would merely
// be ignored.
const ReadingCase kReadingCases[] = {
    // 32-bit integers: any number or a boolean; floating numbers truncated toward zero.
    {"int from float", R"({"GlobalSettings": {"winBorder": 7.9}})", "/GlobalSettings/winBorder",
     "7", nullptr},
    {"int from negative float", R"({"GlobalSettings": {"winBorder": -7.9}})",
     "/GlobalSettings/winBorder", "-7", nullptr},
    {"int from true", R"({"GlobalSettings": {"winBorder": true}})", "/GlobalSettings/winBorder",
     "1", nullptr},
    {"int from false", R"({"Summerize": {"mode": false}})", "/Summerize/mode", "0", nullptr},
    {"int from string", R"({"Summerize": {"mode": "2"}})", nullptr, nullptr,
     "[json.exception.type_error.302] type must be number, but is string"},
    {"int from null", R"({"Summerize": {"mode": null}})", nullptr, nullptr, kNumberNull},
    {"int from object", R"({"Summerize": {"mode": {}}})", nullptr, nullptr,
     "[json.exception.type_error.302] type must be number, but is object"},
    // Beyond the 32-bit range an integer lands on the nearest end.
    {"int above range", R"({"GlobalSettings": {"border": 4294967297}})", "/GlobalSettings/border",
     "2147483647", nullptr},
    {"int below range", R"({"GlobalSettings": {"border": -4294967297}})", "/GlobalSettings/border",
     "-2147483648", nullptr},
    {"unsigned above range", R"({"GlobalSettings": {"border": 18446744073709551615}})",
     "/GlobalSettings/border", "2147483647", nullptr},
    {"float above int range", R"({"OnlineAlign": {"lowThreshSize": 1e20}})",
     "/OnlineAlign/lowThreshSize", "2147483647", nullptr},
    {"float below int range", R"({"OnlineAlign": {"lowThreshSize": -3e9}})",
     "/OnlineAlign/lowThreshSize", "-2147483648", nullptr},
    // 32-bit floats: any number or a boolean, rounded to float, never beyond its range.
    {"float from true", R"({"OnlineAlign": {"highThresh": true}})", "/OnlineAlign/highThresh",
     "1.0", nullptr},
    {"float from integer", R"({"Registration": {"refScale": 3}})", "/Registration/refScale", "3.0",
     nullptr},
    {"float rounded", R"({"Registration": {"refScale": 0.1}})", "/Registration/refScale",
     "0.10000000149011612", nullptr},
    {"float above range", R"({"OnlineAlign": {"highThresh": 1e39}})", "/OnlineAlign/highThresh",
     "3.4028234663852886e+38", nullptr},
    {"float below range", R"({"POA": {"searchSize": -1e300}})", "/POA/searchSize",
     "-3.4028234663852886e+38", nullptr},
    {"float from null", R"({"OnlineAlign": {"highThresh": null}})", nullptr, nullptr, kNumberNull},
    // Doubles: any number, no boolean.
    {"double from integer", R"({"Binarization": {"relativeLowThresh": 12}})",
     "/Binarization/relativeLowThresh", "12.0", nullptr},
    {"double kept whole", R"({"Registration": {"offsetThresh": 1e300}})",
     "/Registration/offsetThresh", "1e+300", nullptr},
    {"double from boolean", R"({"Binarization": {"relativeLowThresh": true}})", nullptr, nullptr,
     "[json.exception.type_error.302] type must be number, but is boolean"},
    // Booleans and texts take only their own type.
    {"boolean from number", R"({"DebugView": 1})", nullptr, nullptr,
     "[json.exception.type_error.302] type must be boolean, but is number"},
    {"boolean", R"({"ClearanceDetector": {"enable": false}})", "/ClearanceDetector/enable", "false",
     nullptr},
    {"text", R"({"Version": "copper"})", "/Version", R"("copper")", nullptr},
    {"text from number", R"({"Version": 5})", nullptr, nullptr,
     "[json.exception.type_error.302] type must be string, but is number"},
    {"text from null", R"({"Version": null})", nullptr, nullptr,
     "[json.exception.type_error.302] type must be string, but is null"},
    // Pairs: an array, taken only with exactly two elements.
    {"pair of two", R"({"OnlineAlign": {"refOffset": [4, -5]}})", "/OnlineAlign/refOffset",
     "[4,-5]", nullptr},
    {"pair of three", R"({"OnlineAlign": {"refOffset": [1, 2, 3]}})", "/OnlineAlign/refOffset",
     nullptr, nullptr},
    {"pair of one", R"({"OnlineAlign": {"initErrorSize": [1]}})", "/OnlineAlign/initErrorSize",
     "[1024,1024]", nullptr},
    {"pair of none", R"({"Registration": {"erodeKernel": []}})", "/Registration/erodeKernel",
     "[3,3]", nullptr},
    {"pair elements by the integer rule", R"({"Registration": {"erodeKernel": [4.7, true]}})",
     "/Registration/erodeKernel", "[4,1]", nullptr},
    {"pair elements clamped", R"({"OnlineAlign": {"refOffset": [4294967297, -1e12]}})",
     "/OnlineAlign/refOffset", "[2147483647,-2147483648]", nullptr},
    {"pair from number", R"({"OnlineAlign": {"refOffset": 4}})", nullptr, nullptr,
     "[json.exception.type_error.302] type must be array, but is number"},
    {"pair with a string element", R"({"OnlineAlign": {"refOffset": [1, "2", 3]}})", nullptr,
     nullptr, "[json.exception.type_error.302] type must be number, but is string"},
    // Sections: only objects are read from.
    {"section that is a number", R"({"GlobalSettings": 5})", "/GlobalSettings/border", "32",
     nullptr},
    {"section that is an array", R"({"GlobalSettings": [{"border": 8}]})", "/GlobalSettings/border",
     "32", nullptr},
    {"section that is null", R"({"PostProcessing": null})", "/PostProcessing/OxideFilter/pinhole",
     "90.0", nullptr},
    {"inner section that is no object", R"({"PostProcessing": {"OxideFilter": "x"}})",
     "/PostProcessing/OxideFilter/pinhole", "90.0", nullptr},
    {"inner section", R"({"PostProcessing": {"UncriticalFilter": {"cosmeticIsland": 0.5}}})",
     "/PostProcessing/UncriticalFilter/cosmeticIsland", "0.5", nullptr},
    {"keys are matched exactly",
     R"({"globalSettings": {"border": 8}, "GlobalSettings": {"Border": 9}})",
     "/GlobalSettings/border", "32", nullptr},
    // The members whose written and read forms differ.
    {"panel info read", R"({"OnlinePanelInfo": {"conductorThresh": 12.5}})",
     "/POnlinePanelInfo/conductorThresh", "12.5", nullptr},
    {"panel info not written under its read name", R"({"OnlinePanelInfo": {"laminateThresh": 1}})",
     "/OnlinePanelInfo", nullptr, nullptr},
    {"panel info not read under its written name",
     R"({"POnlinePanelInfo": {"conductorThresh": 12.5}})", "/POnlinePanelInfo", nullptr, nullptr},
    {"errorFactor not read", R"({"OnlineAlign": {"errorFactor": [0.5, 0.5]}})",
     "/OnlineAlign/errorFactor", nullptr, nullptr},
    {"errorFactor not checked", R"({"OnlineAlign": {"errorFactor": "x"}})",
     "/OnlineAlign/errorFactor", nullptr, nullptr},
    {"maxSizeEnable 0", R"({"LineDetector": {"maxSizeEnable": 0}})", "/LineDetector/maxSizeEnable",
     "false", nullptr},
    {"maxSizeEnable 2.5", R"({"CirclePadDetector": {"maxSizeEnable": 2.5}})",
     "/CirclePadDetector/maxSizeEnable", "true", nullptr},
    {"maxSizeEnable -1", R"({"LineDetector": {"maxSizeEnable": -1}})",
     "/LineDetector/maxSizeEnable", "true", nullptr},
    {"maxSizeEnable true", R"({"LineDetector": {"maxSizeEnable": true}})",
     "/LineDetector/maxSizeEnable", "true", nullptr},
    {"maxSizeEnable false", R"({"LineDetector": {"maxSizeEnable": false}})",
     "/LineDetector/maxSizeEnable", "false", nullptr},
    {"maxSizeEnable string", R"({"LineDetector": {"maxSizeEnable": "yes"}})", nullptr, nullptr,
     "[json.exception.type_error.302] type must be number, but is string"},
    {"minSizeEnable takes only a boolean", R"({"LineDetector": {"minSizeEnable": 0}})", nullptr,
     nullptr, "[json.exception.type_error.302] type must be boolean, but is number"},
};

TEST(InspectReadingTest, EachRuleTakesItsTypesAndRefusesTheRest) {
  for (const ReadingCase& c : kReadingCases) {
    SCOPED_TRACE(c.name);
    // A new record for each case, so no value carries over from the one before.
    InspectSettings settings;
    const std::string error = readError(c.document, settings);
    // A case that expects an error ends here; what such a read leaves in the record is checked by
    // the tests on partial reads below.
    if (c.error != nullptr) {
      EXPECT_EQ(error, c.error);
      continue;
    }
    // An unexpected error ends the whole test, with the trace naming the case, since the written
    // document would say little after a partial read.
    ASSERT_EQ(error, "");
    const Json out = written(settings);
    const Json::json_pointer pointer(c.pointer);
    if (c.writtenValue == nullptr) {
      EXPECT_FALSE(out.contains(pointer));
    } else {
      ASSERT_TRUE(out.contains(pointer));
      EXPECT_EQ(out.at(pointer).dump(), c.writtenValue);
    }
  }
}

// No value read is ever written as null, however far beyond the float range it was.
TEST(InspectReadingTest, FloatsBeyondTheirRangeAreNeverWrittenAsNull) {
  InspectSettings settings;
  // 1e308 still fits a double, so the parser accepts it, but it is far beyond the largest float,
  // about 3.4e38. A plain conversion could not hold it; the nearest end of the float range is
  // expected instead.
  ASSERT_TRUE(inspectSettingsFromJson(
      Json::parse(R"({"DrillDetector": {"nickAbsolute": 1e308, "protAbsolute": -1e308},
                      "SpacingDetector": {"criterions": {"default": {"distance": 1e39}}}})"),
      settings));
  EXPECT_EQ(settings.drillDetector.nickAbsolute, std::numeric_limits<float>::max());
  EXPECT_EQ(settings.drillDetector.protAbsolute, -std::numeric_limits<float>::max());
  // Rank 0 is the entry that the new record's table calls "default".
  EXPECT_EQ(settings.spacingDetector.criterions.at(0).distance, std::numeric_limits<float>::max());
  // Goes through text because the JSON library holds an infinity in memory as a number and turns
  // it into null only when dumping.
  const Json reread = Json::parse(written(settings).dump());
  EXPECT_EQ(reread["DrillDetector"]["nickAbsolute"].get<double>(),
            static_cast<double>(std::numeric_limits<float>::max()));
  EXPECT_TRUE(reread["SpacingDetector"]["criterions"]["default"]["distance"].is_number_float());
}

// Reading stops at the first member of a wrong type; what was read before it stays, in the
// reading order of the document's sections and keys (not the order of the names).
TEST(InspectReadingTest, ReadingStopsAtTheFirstWrongMember) {
  InspectSettings settings;
  // The bad member is initErrorSize. The text puts GlobalSettings after OnlineAlign, and refOffset
  // after initErrorSize, yet both are read before the error, so neither text order nor name order
  // decides.
  const std::string error = readError(R"({
      "DebugView": true,
      "OnlineAlign": {"highThresh": 0.25, "lowThreshSize": 7, "initErrorSize": "x",
                      "refOffset": [1, 2]},
      "GlobalSettings": {"winBorder": 5},
      "Registration": {"matchScale": 9},
      "AnomalyColor": {"conductorEnable": true}})",
                                      settings);
  EXPECT_EQ(error, "[json.exception.type_error.302] type must be array, but is string");
  EXPECT_EQ(settings.debugView, true);
  EXPECT_EQ(settings.globalSettings.winBorder, 5);
  EXPECT_EQ(settings.onlineAlign.highThresh, 0.25f);
  EXPECT_EQ(settings.onlineAlign.lowThreshSize, 7);
  EXPECT_EQ(settings.onlineAlign.refOffset, std::make_pair(1, 2));
  // The pair that raised the error keeps its default; it is not emptied or half filled.
  EXPECT_EQ(settings.onlineAlign.initErrorSize, std::make_pair(1024, 1024));
  EXPECT_EQ(settings.registration.matchScale, 2);
  // AnomalyColor sorts first by name, so a read in name order would have set this to true before
  // failing.
  EXPECT_EQ(settings.anomalyColor.conductorEnable, false);
}

TEST(InspectReadingTest, LaterSectionsAreReadInTheirOwnOrder) {
  // PostProcessing and POA come before SpacingDetector, Summerize before AnomalyColor.
  InspectSettings settings;
  // The error comes from SpacingDetector, whose enable takes only a boolean and is given 0.
  // Sections read before it keep their new values, and those after it must stay untouched.
  EXPECT_NE(readError(R"({"POA": {"searchSize": 2}, "PostProcessing": {"OxideFilter":
                          {"pinhole": 1}}, "Summerize": {"mode": 5},
                          "SpacingDetector": {"enable": 0}, "AnomalyColor": {"laminateEnable": true}})",
                      settings),
            "");
  EXPECT_EQ(settings.postProcessing.oxideFilter.pinhole, 1.0f);
  EXPECT_EQ(settings.poa.searchSize, 2.0f);
  // Summerize and AnomalyColor both come after the failing section, so they still hold the new
  // record's 2 and false.
  EXPECT_EQ(settings.summerize.mode, 2);
  EXPECT_EQ(settings.anomalyColor.laminateEnable, false);
}

TEST(InspectWritingTest, ErrorFactorIsWrittenWhenPresent) {
  InspectSettings settings;
  // Set directly on the record because no document can supply it: the reading cases above show
  // that errorFactor is ignored on input.
  settings.onlineAlign.errorFactor = std::make_pair(0.1f, 2.0f);
  EXPECT_EQ(written(settings)["OnlineAlign"]["errorFactor"].dump(), "[0.10000000149011612,2.0]");
}

// RankOptions read over a new record, then what the table holds and which names the written
// criterions of the topology detector carry.
struct RankCase {
  const char* name;
  const char* document;
  RankOptions ranks;
  const char* writtenRanks;       // "RankOptions" as written, nullptr when not written
  const char* writtenCriterions;  // names of "TopologyDetector"/"criterions", nullptr: none
};

// A new record's topology criterions hold one entry, at rank 0, so it is written under the first
// name whose value is 0. With [5, 0] the names are the indexes, "0" for 5 and "1" for 0, so the
// entry is written as "1". With only critical at 1, no name has value 0 and the whole criterions
// member is left out. An empty name that comes first also suppresses the entry, even though
// "default" shares its value.
const RankCase kRankCases[] = {
    {"replaced whole",
     R"({"RankOptions": {"critical": 1}})",
     {{"critical", 1}},
     R"({"critical":1})",
     nullptr},
    {"added names",
     R"({"RankOptions": {"minor": -2, "default": 0}})",
     {{"minor", -2}, {"default", 0}},
     R"({"default":0,"minor":-2})",
     "default"},
    {"null empties", R"({"RankOptions": null})", {}, nullptr, nullptr},
    {"empty object empties", R"({"RankOptions": {}})", {}, nullptr, nullptr},
    {"array names by index",
     R"({"RankOptions": [5, 0]})",
     {{"0", 5}, {"1", 0}},
     R"({"0":5,"1":0})",
     "1"},
    {"number is one empty name", R"({"RankOptions": 0})", {{"", 0}}, R"({"":0})", nullptr},
    {"boolean is one empty name", R"({"RankOptions": true})", {{"", 1}}, R"({"":1})", nullptr},
    {"values by the integer rule",
     R"({"RankOptions": {"default": 0.9, "huge": 1e10}})",
     {{"default", 0}, {"huge", 2147483647}},
     R"({"default":0,"huge":2147483647})",
     "default"},
    {"shared value: first name writes",
     R"({"RankOptions": {"default": 0, "cosmetic": 0}})",
     {{"cosmetic", 0}, {"default", 0}},
     R"({"cosmetic":0,"default":0})",
     "cosmetic"},
    {"empty first name writes nothing",
     R"({"RankOptions": {"": 0, "default": 0}})",
     {{"", 0}, {"default", 0}},
     R"({"":0,"default":0})",
     nullptr},
    {"absent keeps the table",
     R"({"DebugView": true})",
     {{"critical", 1}, {"default", 0}, {"cosmetic", -1}},
     R"({"cosmetic":-1,"critical":1,"default":0})",
     "default"},
};

TEST(InspectRankOptionsTest, TableReadAndNamesWritten) {
  for (const RankCase& c : kRankCases) {
    SCOPED_TRACE(c.name);
    InspectSettings settings;
    ASSERT_TRUE(inspectSettingsFromJson(Json::parse(c.document), settings));
    EXPECT_EQ(settings.rankOptions, c.ranks);
    const Json out = written(settings);
    // An empty table is written as no member, not as an empty object.
    if (c.writtenRanks == nullptr) {
      EXPECT_FALSE(out.contains("RankOptions"));
    } else {
      EXPECT_EQ(out["RankOptions"].dump(), c.writtenRanks);
    }
    const Json::json_pointer criterions("/TopologyDetector/criterions");
    if (c.writtenCriterions == nullptr) {
      EXPECT_FALSE(out.contains(criterions));
    } else {
      ASSERT_TRUE(out.contains(criterions));
      // One entry gives one member, even when two names share its rank.
      ASSERT_EQ(out.at(criterions).size(), 1u);
      EXPECT_TRUE(out.at(criterions).contains(c.writtenCriterions));
    }
  }
}

TEST(InspectRankOptionsTest, EmptiedTableLeavesNoCriterionsAnywhere) {
  // The document also offers a criterion under "default", but with the table emptied that name
  // means nothing, so it is neither read nor written.
  const Json out = readOverNewRecord(
      R"({"RankOptions": null, "LineDetector": {"criterions": {"default": {"minSizeAbsolute": 1}}}})");
  for (const auto& section : out.items()) {
    EXPECT_FALSE(section.value().contains("criterions")) << section.key();
  }
  EXPECT_TRUE(out.contains("LineDetector"));  // its switches still are
}

TEST(InspectRankOptionsTest, BadItemsRaiseAndLeaveTheTablePartlyRefilled) {
  // The old table is cleared before the first item is converted, so a failing read never leaves
  // the default names behind. Items then go in one at a time in order: with a, b and c where b is
  // bad, a is kept and c is never reached.
  const struct {
    const char* document;
    RankOptions ranks;
    const char* error;
  } cases[] = {
      {R"({"RankOptions": "critical"})",
       {},
       "[json.exception.type_error.302] type must be number, but is string"},
      {R"({"RankOptions": {"a": 1, "b": "2", "c": 3}})",
       {{"a", 1}},
       "[json.exception.type_error.302] type must be number, but is string"},
      {R"({"RankOptions": {"a": 1, "b": null}})", {{"a", 1}}, kNumberNull},
      {R"({"RankOptions": [1, [2]]})",
       {{"0", 1}},
       "[json.exception.type_error.302] type must be number, but is array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    InspectSettings settings;
    EXPECT_EQ(readError(c.document, settings), c.error);
    EXPECT_EQ(settings.rankOptions, c.ranks);
  }
}

// The record is a member, so repeated calls of readAndWrite within one test build on each other,
// and the test can inspect the record as well as the written document.
class InspectCriterionsTest : public ::testing::Test {
 protected:
  Json readAndWrite(const std::string& text) {
    EXPECT_TRUE(inspectSettingsFromJson(Json::parse(text), settings));
    return written(settings);
  }

  InspectSettings settings;
  // Gives the expected values for fields a document did not touch, so these tests need not repeat
  // the default numbers.
  const TopologyCriterion fresh;
};

TEST_F(InspectCriterionsTest, NamesNotInTheTableAreIgnored) {
  // "default" is no longer a name; "Default" never was.
  readAndWrite(R"({"RankOptions": {"critical": 1},
                  "TopologyDetector": {"criterions": {"default": {"island": {"size": 0.5}},
                                                      "Default": {"island": {"size": 0.6}}}}})");
  // An unknown name inserts no entry. The entry at rank 0 also survives losing its name; it only
  // can no longer be reached from a document.
  ASSERT_EQ(settings.topologyDetector.criterions.size(), 1u);
  EXPECT_EQ(settings.topologyDetector.criterions.at(0).island.size, fresh.island.size);
}

TEST_F(InspectCriterionsTest, NamedMemberUpdatesOrInsertsItsRank) {
  // The number given for "cosmetic" is not an object, so nothing is read from it, yet naming the
  // rank is enough to insert its entry.
  const Json out = readAndWrite(R"({"TopologyDetector": {"criterions": {
      "critical": {"island": {"size": 0.5}},
      "cosmetic": 7}}})");
  const auto& map = settings.topologyDetector.criterions;
  // Rank 0 was there from the start; 1 and -1 were added by "critical" and "cosmetic".
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map.at(1).island.size, 0.5f);
  EXPECT_EQ(map.at(1).island.area, fresh.island.area);  // inserted with the new-entry values
  EXPECT_EQ(map.at(-1).pinhole.size, fresh.pinhole.size);
  EXPECT_EQ(map.at(0).island.size, fresh.island.size);
  // This local name hides the helper function written() for the rest of the test.
  const Json& written = out["TopologyDetector"]["criterions"];
  EXPECT_EQ(written["critical"]["island"]["size"].get<double>(), 0.5);
  EXPECT_EQ(written["default"], written["cosmetic"]);
}

TEST_F(InspectCriterionsTest, SharedRankValueReadsBothNamesInOrder) {
  readAndWrite(R"({"RankOptions": {"cosmetic": 0, "default": 0},
                  "TopologyDetector": {"criterions": {
                      "default": {"island": {"size": 0.75}},
                      "cosmetic": {"island": {"size": 0.5, "area": 0.25}}}}})");
  const TopologyCriterion& entry = settings.topologyDetector.criterions.at(0);
  // Both names lead to rank 0 and are read in name order, not text order. "cosmetic" sets size 0.5
  // and area 0.25, then "default" sets size 0.75, and its missing area leaves 0.25 in place.
  EXPECT_EQ(entry.island.size, 0.75f);
  EXPECT_EQ(entry.island.area, 0.25f);
}

TEST_F(InspectCriterionsTest, CriterionsThatAreNoObjectAreIgnored) {
  // The same record serves all four texts, which works because none of them may change it.
  for (const char* criterions : {"null", "[1]", "3", R"("default")"}) {
    SCOPED_TRACE(criterions);
    readAndWrite(std::string(R"({"SpacingDetector": {"criterions": )") + criterions + "}}");
    EXPECT_EQ(settings.spacingDetector.criterions.size(), 1u);
    EXPECT_EQ(settings.spacingDetector.criterions.at(0).distance, 0.53f);
  }
}

TEST_F(InspectCriterionsTest, EntryWithNothingPresentIsWrittenAsNull) {
  // Empties the only field of the entry at rank 0 while the entry itself stays in the map.
  settings.spacingDetector.criterions[0].distance.reset();
  // Indexing inserts the missing rank 1 with new-entry values, which gives the written document a
  // filled entry beside the empty one.
  settings.spacingDetector.criterions[1];
  const Json out = written(settings);
  // An empty entry keeps its name with a null, so its presence is not lost. "cosmetic" is missing
  // because rank -1 has no entry at all.
  EXPECT_EQ(out["SpacingDetector"]["criterions"].dump(),
            R"({"critical":{"distance":0.5299999713897705},"default":null})");
}

TEST_F(InspectCriterionsTest, TypeErrorInsideAnEntryKeepsWhatWasRead) {
  // The error sits in the middle of the second entry read, so the checks below can tell apart what
  // came before it, the failing field itself and what would have followed.
  const std::string error = readError(R"({
      "TopologyDetector": {"criterions": {"critical": {"island": {"size": 0.5}},
                                          "default": {"island": {"size": 0.25, "area": "x"},
                                                      "pinhole": {"size": 0.75}}}},
      "LineDetector": {"nickEnable": false}})",
                                      settings);
  EXPECT_EQ(error, "[json.exception.type_error.302] type must be number, but is string");
  const auto& map = settings.topologyDetector.criterions;
  EXPECT_EQ(map.at(1).island.size, 0.5f);
  EXPECT_EQ(map.at(0).island.size, 0.25f);
  // The field that raised the error keeps its earlier value, while size, read just before it, has
  // changed.
  EXPECT_EQ(map.at(0).island.area, fresh.island.area);
  EXPECT_EQ(map.at(0).pinhole.size, fresh.pinhole.size);
  // LineDetector is read after TopologyDetector, so its false never arrives.
  EXPECT_EQ(settings.lineDetector.nickEnable, true);
}

}  // namespace
