/*
 * Checks the conversion of a Paper user config into InspectSettings. Most tests write a config as
 * JSON text or a Json value, read it with readPaperUserConfig, apply it to settings prepared
 * beforehand, and compare single fields or the whole settings document written back as JSON. The
 * prepared settings matter as much as the config, because the conversion edits them in place and
 * must leave alone what the config does not set. Two further tests look at the rank lookup on its
 * own and at the table of conversion steps, whose order and coverage of the config tree are fixed
 * here.
 */
#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "conversionSteps.h"
#include "convert/paper/PaperUserConfig.h"
#include "convert/paper/convertPaperUserConfig.h"
#include "convert/targetPaths.h"
#include "settings/inspect/InspectSettings.h"
#include "testSupport.h"

using paramtrans::convert::convertPaperUserConfig;
using paramtrans::convert::PaperUserConfig;
using paramtrans::convert::ParamSpec;
using paramtrans::convert::ParamUse;
using paramtrans::convert::readPaperUserConfig;
using paramtrans::settings::CirclePadCriterion;
using paramtrans::settings::InspectSettings;
using paramtrans::settings::inspectSettingsToJson;
using paramtrans::settings::NickProtElement;
using paramtrans::settings::RankOptions;

namespace {

using Json = nlohmann::json;
using testing_support::readJson;
using testing_support::testDataPath;

// Turning settings into a document lets a test compare them as a whole, so a member changed by
// mistake is found even if no line names it.
Json toJson(const InspectSettings& settings) {
  Json doc;
  inspectSettingsToJson(settings, doc);
  return doc;
}

// Runs the full path from text to settings: parse, read into the record, convert. The settings are
// changed in place, so members the config does not mention keep what the caller put there.
// Malformed text throws from the parser before anything is converted.
void convert(InspectSettings& settings, const std::string& userConfig) {
  convertPaperUserConfig(settings, readPaperUserConfig(Json::parse(userConfig)));
}

using paramtrans::convert::findRankValue;
using paramtrans::convert::kNoRankValue;

// Every switch of the Paper steps with its key path.
std::vector<std::pair<std::string, paramtrans::convert::Target<bool>>> paperSwitches() {
  std::vector<std::pair<std::string, paramtrans::convert::Target<bool>>> switches;
  // Taken from the conversion table itself, so a switch added to a step is covered without editing
  // the tests. The pair's first part is a path such as "TopologyDetector.islandEnable", which the
  // expected sets below use as the key.
  for (const auto& step : paramtrans::convert::paper::conversionTable().steps()) {
    for (const auto& target : step.switches) {
      switches.emplace_back(paramtrans::convert::keyPathOf(target).path, target);
    }
  }
  return switches;
}

// A ranked list written out: {"ValueType": "ARRAY", "Array": [children]}.
std::string list(const std::string& children) {
  // The caller supplies the children already in braces and separated by commas, and the text is
  // inserted unchecked. For example {"Value": 120} becomes {"ValueType": "ARRAY", "Array":
  // [{"Value": 120}]}.
  return R"({"ValueType": "ARRAY", "Array": [)" + children + "]}";
}

TEST(ConvertPaperUserConfig, ACompleteConfigGivesTheCriteriaWorkedOutByHand) {
  // The fixture has three ranks in every list, "Critical" and "COSMETIC" in capitals, a child
  // without "Rank" (counted as default), a child of the unknown rank "minor" (skipped) and, in
  // "Pad" / "Nick" / "Length", a second critical child (60, which wins over 70).
  InspectSettings settings;
  convertPaperUserConfig(settings,
                         readPaperUserConfig(readJson(testDataPath("paper_complete.json"))));

  // The expected document is the new settings' document with the converted members replaced
  // by the values in paper_complete_expected.json, for instance: "Line" / "Nick" critical
  // "WidthAbsolute" 25 -> f(0.025) = 0.02500000037252903; "Pad" / "MinSize" critical "Ratio"
  // 0.8 -> 1 - f(0.8) = 0.19999998807907104 in float; "DRC" / "Pinhole" cosmetic "Area" 1600
  // -> f(0.0016) = 0.0015999999595806003; "AnomalyColorOnConductor" critical "Threshold" 60.9
  // -> 60; "General" / "MergeDistance" 150 -> 0.15 in double; "MergeType" "SameType" -> 1.
  const Json expected = readJson(testDataPath("paper_complete_expected.json"));
  // Starts from the document of untouched settings, so the final comparison also fails if the
  // conversion alters a member the expected file does not list.
  Json wanted = toJson(InspectSettings{});
  for (const auto& [section, members] : expected.items()) {
    // Replaces the whole member and does not merge into it, so the expected file must give each
    // listed member in full, including the parts that keep their defaults.
    for (const auto& [key, value] : members.items()) wanted[section][key] = value;
  }
  const Json actual = toJson(settings);
  // Compares member by member first, only so that a failure names its section and key. The
  // comparison of whole documents after the loop is the stricter one.
  for (const auto& [section, members] : expected.items()) {
    for (const auto& [key, value] : members.items()) {
      SCOPED_TRACE(section + "." + key);
      EXPECT_EQ(actual.at(section).at(key), value);
    }
  }
  EXPECT_EQ(actual, wanted) << "members beyond the converted ones changed";
}

TEST(ConvertPaperUserConfig, WritesEverySwitchAndAppliesListsOnlyWhenEnabled) {
  // Loaded state: every switch true, and rank-1 entries that must stay as they are unless an
  // enabled sub-section writes them.
  InspectSettings loaded;
  const auto switches = paperSwitches();
  // The switches start as true because the conversion must write false for a sub-section that is
  // absent or disabled. Had they started as false, a step that never wrote its switch would go
  // unnoticed.
  for (const auto& [key, target] : switches) target.field(loaded, 0) = true;
  // Indexing creates the entry for rank 1, the rank that "critical" stands for. The value 0.5
  // differs from the 0.09 that the configs below would produce, so a list applied by mistake
  // shows.
  loaded.topologyDetector.criterions[1].island.size = 0.5f;
  loaded.polygonDetector.criterions[1].lowFreqNick.dis = 0.5f;
  loaded.lineDetector.criterions[1].minSizeAbsolute = 0.5f;
  // None of the configs below sets "LowFreqLWRatio", so this scalar must come through each case as
  // 7.
  loaded.polygonDetector.lowFreqWHRatio = 7.0f;

  const struct {
    const char* name;
    std::string userConfig;
    // Lists the only switches that may be true afterwards; each other one must have been written
    // as false. In the case that enables two sub-sections, "SMT" / "MinSize" adds no entry,
    // because no switch of the Paper steps follows from it.
    std::set<std::string> trueSwitches;
  } cases[] = {
      {"only the version", R"({"Version": "Paper"})", {}},
      {"sub-sections disabled, lists full",
       R"({"DRC": {"Island": {"Enable": false, "Size": )" +
           list(R"({"Value": 90, "Rank": "critical"})") +
           R"(}}, "PAndG": {"LowFreqNick": {"Enable": false, "Width": )" +
           list(R"({"Value": 90, "Rank": "critical"})") +
           R"(}}, "Line": {"MinWidth": {"Enable": false, "Absolute": )" +
           list(R"({"Value": 90, "Rank": "critical"})") + "}}}",
       {}},
      {"Enable not a boolean",
       R"({"DRC": {"Island": {"Enable": "true", "Size": )" +
           list(R"({"Value": 90, "Rank": "critical"})") + "}}}",
       {}},
      {"one sub-section enabled without lists",
       R"({"PAndG": {"HighFreqProt": {"Enable": true}}, "SMT": {"MinSize": {"Enable": true}}})",
       {"PolygonDetector.highFreqProtEnable"}},
      {"enabled with a list",
       R"({"DRC": {"Island": {"Enable": true, "Size": )" +
           list(R"({"Value": 90, "Rank": "critical"})") + R"(}, "Pinhole": {"Enable": false}}})",
       {"TopologyDetector.islandEnable"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case works on its own copy of the loaded state, so the cases do not depend on their
    // order.
    InspectSettings settings = loaded;
    convert(settings, c.userConfig);
    for (const auto& [key, target] : switches) {
      SCOPED_TRACE(key);
      // The switch is an optional value, so this guards the dereference on the next line. It also
      // shows that a switch is turned off by writing false, not by clearing it.
      ASSERT_TRUE(target.field(settings, 0).has_value());
      EXPECT_EQ(*target.field(settings, 0), c.trueSwitches.count(key) == 1);
    }
    // Only the enabled "Island" writes its list; the disabled ones leave the entries as loaded.
    const float islandSize = c.trueSwitches.count("TopologyDetector.islandEnable") ? 0.09f : 0.5f;
    // With "Island" enabled, the critical child's 90 is divided by 1000 and stored as 0.09 in rank
    // 1. In the other cases the 0.5 stays, including the one where "Enable" is the string "true".
    EXPECT_EQ(settings.topologyDetector.criterions.at(1).island.size, islandSize);
    EXPECT_EQ(settings.polygonDetector.criterions.at(1).lowFreqNick.dis, 0.5f);
    EXPECT_EQ(settings.lineDetector.criterions.at(1).minSizeAbsolute, 0.5f);
    EXPECT_EQ(settings.polygonDetector.lowFreqWHRatio, 7.0f);

    // Nothing but the switches and that one list differs from the loaded state.
    InspectSettings reference = loaded;
    // Builds the expected state from loaded and not from the converted settings; otherwise an
    // unwanted change would appear on both sides and cancel out.
    for (const auto& [key, target] : switches) {
      target.field(reference, 0) = c.trueSwitches.count(key) == 1;
    }
    reference.topologyDetector.criterions.at(1).island.size = islandSize;
    // Also catches entries created for a rank that no list wrote, which the checks of single
    // fields above would miss.
    EXPECT_EQ(toJson(settings), toJson(reference));
  }
}

TEST(FindRankValue, MatchesNamesIgnoringCase) {
  // The same three names and values that the other tests rely on when they expect "critical" under
  // 1 and "cosmetic" under -1.
  const RankOptions defaults{{"critical", 1}, {"default", 0}, {"cosmetic", -1}};
  const struct {
    // Each case brings its own rank map, because the names are part of the settings and not fixed
    // in the code. An empty map therefore does not know even "default".
    RankOptions ranks;
    const char* name;
    // Apart from case the whole name must match: "critica" is too short, and "critical " fails on
    // its trailing space. An empty name matches only an entry whose name is empty. A rank whose
    // value is -100 gives kNoRankValue although its name matches, so a caller cannot tell it from
    // an unknown one. In the last case "Critical" sorts before "critical" because capitals come
    // first in byte order, hence 5 and not 7.
    std::int32_t expected;
  } cases[] = {
      {defaults, "critical", 1},
      {defaults, "CRITICAL", 1},
      {defaults, "CrItIcAl", 1},
      {defaults, "Default", 0},
      {defaults, "cosmetic", -1},
      {defaults, "minor", kNoRankValue},
      {defaults, "critica", kNoRankValue},
      {defaults, "critical ", kNoRankValue},
      {defaults, "", kNoRankValue},
      {{}, "default", kNoRankValue},
      {{{"", 4}}, "", 4},
      {{{"major", -100}}, "MAJOR", kNoRankValue},
      // Two names differing in case: the one first in byte order wins.
      {{{"critical", 7}, {"Critical", 5}}, "critical", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InspectSettings settings;
    settings.rankOptions = c.ranks;
    EXPECT_EQ(findRankValue(settings, c.name), c.expected);
  }
}

TEST(ConvertPaperUserConfig, SkipsUnusableChildrenAndUnknownRanks) {
  InspectSettings settings;
  // "cosmetic" is left out and "major" has the value -100, so the list below meets both an unknown
  // rank and a known one that counts as having no rank.
  settings.rankOptions = {{"critical", 1}, {"default", 0}, {"major", -100}};
  // Traced through the list: 10 and 20 are skipped for their ranks, "30" because it is text and
  // the BOOL because it is no number. Then 40 goes to rank 0 and 50 replaces it, since the numeric
  // "Rank" 1 is not read as a rank value but falls back to the default. Finally 60 goes to rank 1
  // and 70 replaces it.
  convert(settings, R"({"DRC": {"Space": {"Enable": true, "Minimum": )" +
                        list(R"({"Value": 10, "Rank": "major"},
                                {"Value": 20, "Rank": "cosmetic"},
                                {"Value": "30", "Rank": "critical"},
                                {"ValueType": "BOOL", "Value": true, "Rank": "critical"},
                                {"Value": 40, "Rank": "DEFAULT"},
                                {"Value": 50, "Rank": 1},
                                {"Value": 60, "Rank": "CRITICAL"},
                                {"Value": 70, "Rank": "critical"})") +
                        "}}}");
  const auto& criterions = settings.spacingDetector.criterions;
  EXPECT_EQ(criterions.size(), 2u);
  // A skipped child must leave no trace, in particular no entry stored under the value that means
  // "no rank".
  EXPECT_EQ(criterions.count(kNoRankValue), 0u);
  // A child without a text "Rank" counts as "Default"; the later child of a rank wins.
  EXPECT_EQ(criterions.at(0).distance, 0.05f);
  EXPECT_EQ(criterions.at(1).distance, 0.07f);

  // A list that is not an ARRAY, or a sub-section whose list is missing, writes nothing.
  InspectSettings untouched;
  // The single "Value" is a valid parameter, but the step expects a ranked list, so 60 must not be
  // taken as a value for the default rank.
  convert(untouched, R"({"DRC": {"Space": {"Enable": true, "Minimum": {"Value": 60}},
                                 "Island": {"Enable": true}}})");
  // 0.53 is the distance that new settings start with, and the one entry of the topology detector
  // is likewise the one it started with.
  EXPECT_EQ(untouched.spacingDetector.criterions.at(0).distance, 0.53f);
  EXPECT_EQ(untouched.topologyDetector.criterions.size(), 1u);
}

TEST(ConvertPaperUserConfig, CutsListTargetsToOneElementOrAddsOneWithTheElementDefaults) {
  // Sets only the band limits and the two distances. Length and area stay unset, which lets the
  // test see which of them the conversion fills in.
  const auto element = [](float begin, float end, float disAbsolute, float disRatio) {
    NickProtElement e;
    e.begin = begin;
    e.end = end;
    e.disAbsolute = disAbsolute;
    e.disRatio = disRatio;
    return e;
  };
  // Prepares the three starting points a list target can have: several elements (the line's nick),
  // none (the line's minSize and the pad's prot) and exactly one (the pad's maxSize).
  InspectSettings loaded;
  auto& line = loaded.lineDetector.criterions.at(0);
  line.nick = {element(0.5f, 1.5f, 0.04f, 0.1f), element(1.5f, 2.5f, 0.05f, 0.2f),
               element(2.5f, 3.5f, 0.06f, 0.3f)};
  line.minSize.clear();
  auto& pad = loaded.circlePadDetector.criterions.at(0);
  pad.prot.clear();
  pad.maxSize.resize(1);
  // Band limits unlike the 0 to 10 of a new element, so the later check can tell an element that
  // was kept from one that was replaced.
  pad.maxSize[0].begin = 2.0f;
  pad.maxSize[0].end = 4.0f;

  InspectSettings settings = loaded;
  // The children without "Rank" apply to rank 0. Only the pad's "Prot" also has a cosmetic child,
  // and that one forces a new entry for rank -1, which the pad's map does not hold yet.
  convert(settings, R"({"Line": {"Nick": {"Enable": true, "Length": )" + list(R"({"Value": 120})") +
                        R"(}, "MinWidth": {"Enable": true, "Ratio": )" + list(R"({"Value": 0.8})") +
                        R"(}}, "Pad": {"Prot": {"Enable": true, "Area": )" +
                        list(R"({"Value": 2000}, {"Value": 3000, "Rank": "cosmetic"})") +
                        R"(}, "MaxSize": {"Enable": true, "Ratio": )" + list(R"({"Value": 1.2})") +
                        "}}}");

  const auto& lineEntry = settings.lineDetector.criterions.at(0);
  // The first of three elements stays, with its band and its untouched fields.
  ASSERT_EQ(lineEntry.nick.size(), 1u);
  EXPECT_EQ(lineEntry.nick[0].begin, 0.5f);
  EXPECT_EQ(lineEntry.nick[0].end, 1.5f);
  EXPECT_EQ(lineEntry.nick[0].disAbsolute, 0.04f);
  EXPECT_EQ(lineEntry.nick[0].disRatio, 0.1f);
  // The one field of this element the config sets: 120 divided by 1000.
  EXPECT_EQ(lineEntry.nick[0].length, 0.12f);
  EXPECT_FALSE(lineEntry.nick[0].area);
  // An empty list gets the line's element defaults, then its ratio.
  ASSERT_EQ(lineEntry.minSize.size(), 1u);
  EXPECT_EQ(lineEntry.minSize[0].begin, 0.0f);
  EXPECT_EQ(lineEntry.minSize[0].end, 10.0f);
  // A minimum ratio is stored as its distance below 1. The subtraction is done in float here as
  // well, because 1 - 0.8 in float gives 0.19999998807907104 and would not equal a float literal
  // 0.2.
  EXPECT_EQ(lineEntry.minSize[0].ratio, 1.0f - 0.8f);
  // The config has no "Prot" for "Line", so cutting to one element applies only to lists that are
  // actually written.
  EXPECT_EQ(lineEntry.prot.size(), 2u) << "a list that nothing writes keeps its elements";

  // The circle pad's element defaults differ from the line's: disAbsolute 3.0, disRatio 0.33.
  const auto& padEntry = settings.circlePadDetector.criterions.at(0);
  ASSERT_EQ(padEntry.prot.size(), 1u);
  EXPECT_EQ(padEntry.prot[0].begin, 0.0f);
  EXPECT_EQ(padEntry.prot[0].end, 10.0f);
  EXPECT_EQ(padEntry.prot[0].disAbsolute, 3.0f);
  EXPECT_EQ(padEntry.prot[0].disRatio, 0.33f);
  // Areas are divided by a million, so 2000 gives 0.002; lengths are divided by only 1000.
  EXPECT_EQ(padEntry.prot[0].area, 0.002f);
  ASSERT_EQ(padEntry.maxSize.size(), 1u);
  EXPECT_EQ(padEntry.maxSize[0].begin, 2.0f);
  EXPECT_EQ(padEntry.maxSize[0].end, 4.0f);
  // A maximum ratio is stored as its distance above 1, so the order of the subtraction is the
  // reverse of that for the minimum.
  EXPECT_EQ(padEntry.maxSize[0].ratio, 1.2f - 1.0f);

  // A rank the map lacks gets a new entry, which differs from a new entry only in the written
  // field and in its prot list cut to the first element.
  CirclePadCriterion fresh;
  // A new criterion starts with its default prot list, and the conversion cuts that down too, so
  // the reference has to be cut the same way before its area is set to 3000 / 1,000,000.
  fresh.prot.resize(1);
  fresh.prot[0].area = 0.003f;
  InspectSettings reference;
  reference.circlePadDetector.criterions = {{-1, fresh}};
  ASSERT_EQ(settings.circlePadDetector.criterions.count(-1), 1u);
  // Rank 0 was checked field by field above. Removing it leaves only the new rank -1 entry on both
  // sides, so the two documents can be compared directly.
  settings.circlePadDetector.criterions.erase(0);
  EXPECT_EQ(toJson(settings).at("CirclePadDetector").at("criterions"),
            toJson(reference).at("CirclePadDetector").at("criterions"));
}

TEST(ConvertPaperUserConfig, ScalarStepsRoundAsEachSettingNeeds) {
  // The largest float held as a double, so it can be compared with the thresholds, which are
  // doubles, without further rounding.
  constexpr double kMaxFloat = std::numeric_limits<float>::max();
  InspectSettings loaded;
  // Each loaded value is different and none is produced by the configs below, so a setting that
  // was skipped can be told from one written with a wrong value or from the wrong source.
  loaded.binarization.multiHighThresh = 111.0;
  loaded.binarization.multiLowThresh = 222.0;
  loaded.summerize.mode = 7;
  loaded.summerize.distance = 333.0;
  loaded.polygonDetector.lowFreqWHRatio = 44.0f;

  // Thresholds pass through float before being stored as double, which turns 0.1 into
  // 0.10000000149011612, whereas the merge distance is divided by 1000 in double and stays 1.234.
  // Values beyond the float range are clamped: 1e39 becomes the largest float and -1e39 its
  // negative.
  const struct {
    const char* general;
    const char* pAndG;
    double high, low, distance;
    // The names map to numbers: "none" to 0, "SameType" to 1 and "PRIORITY" to 2. The type word
    // "enum" is accepted in lower case, but the value must be the whole name, so "same type" and
    // "sametypes" keep the loaded 7, as does a plain number 1.
    std::int32_t mode;
    float lwRatio;
  } cases[] = {
      {R"({"ContourizeHighThreshold": {"Value": 0.1}, "ContourizeLowThreshold": {"Value": 18.7},
          "MergeDistance": {"Value": 1234}, "MergeType": {"ValueType": "ENUM", "Value": "none"}})",
       R"({"LowFreqLWRatio": {"Value": 4.2}})", 0.10000000149011612, 18.700000762939453, 1.234, 0,
       4.2f},
      {R"({"ContourizeHighThreshold": {"Value": 1e39}, "ContourizeLowThreshold": {"Value": -1e39},
          "MergeDistance": {"Value": 0.5}, "MergeType": {"ValueType": "enum", "Value": "SameType"}})",
       R"({"LowFreqLWRatio": {"Value": 1e40}})", 3.4028234663852886e+38, -kMaxFloat, 0.0005, 1,
       std::numeric_limits<float>::max()},
      {R"({"ContourizeHighThreshold": {"Value": 30}, "MergeType": {"ValueType": "ENUM", "Value": "PRIORITY"}})",
       "{}", 30.0, 222.0, 333.0, 2, 44.0f},
      // Nothing usable: every setting keeps its loaded value.
      {R"({"ContourizeHighThreshold": {"Value": "0.1"},
          "ContourizeLowThreshold": {"ValueType": "DOUBLE_RANGE", "Value": [1, 2]},
          "MergeDistance": {"ValueType": "ENUM", "Value": "100"},
          "MergeType": {"ValueType": "ENUM", "Value": "same type"}})",
       R"({"LowFreqLWRatio": {"Value": null}})", 111.0, 222.0, 333.0, 7, 44.0f},
      {R"({"MergeType": {"Value": 1}})", "null", 111.0, 222.0, 333.0, 7, 44.0f},
      {R"({"MergeType": {"ValueType": "ENUM", "Value": "sametypes"}})", "null", 111.0, 222.0, 333.0,
       7, 44.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.general);
    InspectSettings settings = loaded;
    // The two fragments are pasted in as whole values, so "null" makes the "PAndG" section itself
    // null. That must act like a missing section, and the steps of "General" must still run.
    convert(settings,
            std::string(R"({"General": )") + c.general + R"(, "PAndG": )" + c.pAndG + "}");
    EXPECT_EQ(settings.binarization.multiHighThresh, c.high);
    EXPECT_EQ(settings.binarization.multiLowThresh, c.low);
    EXPECT_EQ(settings.summerize.distance, c.distance);
    EXPECT_EQ(settings.summerize.mode, c.mode);
    EXPECT_EQ(settings.polygonDetector.lowFreqWHRatio, c.lwRatio);
  }
  // The clamped threshold stays a finite number when the document is written.
  InspectSettings settings;
  convert(settings, R"({"General": {"ContourizeHighThreshold": {"Value": 1e39}}})");
  // Without the clamp 1e39 would become infinity as a float, and the JSON library writes a number
  // that is not finite as null.
  EXPECT_EQ(toJson(settings).at("Binarization").at("multiHighThresh"), 3.4028234663852886e+38);
}

TEST(ConvertPaperUserConfig, RatiosAndThresholdsFollowTheirRules) {
  // Each case sets one parameter for the default rank in fresh settings and looks at one place in
  // the written document, so it checks the rule, the target field and its output name together.
  const struct {
    const char* section;
    const char* subSection;
    const char* param;
    // Thresholds lose their fraction toward zero, so -3.7 gives -3 where rounding down would give
    // -4, and 0.99 gives 0. Values outside the 32-bit range stop at its ends: 3e9 gives
    // 2147483647.
    double value;
    const char* sectionOut;
    // The names in the output are not uniform: the line's "MinWidth" ratio is written as
    // "sizeRatio" inside minSize, while its "MaxWidth" ratio is written as "ratio" inside maxSize.
    const char* path;  // inside the rank-0 entry of the written document
    // The decimals are float results widened to double, so they must be given in full: 30 / 1000
    // reads back as 0.029999999329447746, not 0.03.
    Json expected;
  } cases[] = {
      {"Pad", "MinSize", "Ratio", 0.8, "CirclePadDetector", "/minSize/0/ratio",
       0.19999998807907104},
      {"Pad", "MaxSize", "Ratio", 1.2, "CirclePadDetector", "/maxSize/0/ratio",
       0.20000004768371582},
      {"Line", "MinWidth", "Ratio", 0.8, "LineDetector", "/minSize/0/sizeRatio",
       0.19999998807907104},
      {"Line", "MaxWidth", "Ratio", 1.2, "LineDetector", "/maxSize/0/ratio", 0.20000004768371582},
      {"Line", "Nick", "WidthRatio", 0.25, "LineDetector", "/nick/0/disRatio", 0.25},
      {"Pad", "Prot", "WidthAbsolute", 30, "CirclePadDetector", "/prot/0/disAbsolute",
       0.029999999329447746},
      {"DRC", "AnomalyColorOnConductor", "Threshold", 80.9, "AnomalyColor", "/conductor/threshold",
       80},
      {"DRC", "AnomalyColorOnLaminate", "Threshold", -3.7, "AnomalyColor", "/laminate/threshold",
       -3},
      {"DRC", "AnomalyColorOnLaminate", "Threshold", 0.99, "AnomalyColor", "/laminate/threshold",
       0},
      {"DRC", "AnomalyColorOnConductor", "Threshold", 3e9, "AnomalyColor", "/conductor/threshold",
       2147483647},
      {"DRC", "AnomalyColorOnConductor", "Threshold", -3e9, "AnomalyColor", "/conductor/threshold",
       -2147483648LL},
      {"DRC", "Island", "Area", 25, "TopologyDetector", "/island/area", 2.499999936844688e-05},
      {"PAndG", "HighFreqNick", "Length", 100, "PolygonDetector", "/highFreqNick/length",
       0.10000000149011612},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.subSection) + " / " + c.param);
    InspectSettings settings;
    Json userConfig;
    // The braces under "Array" form an array and not an object, because their single element is
    // itself an object and not a pair that begins with a string.
    userConfig[c.section][c.subSection] = {
        {"Enable", true},
        {c.param,
         {{"ValueType", "ARRAY"}, {"Array", {{{"Value", c.value}, {"Rank", "default"}}}}}}};
    convertPaperUserConfig(settings, readPaperUserConfig(userConfig));
    // The document lists the criteria by rank name and not by number, so the entry for rank 0 is
    // found under "default".
    const Json entry = toJson(settings).at(c.sectionOut).at("criterions").at("default");
    EXPECT_EQ(entry.at(Json::json_pointer(c.path)), c.expected);
  }
}

// The steps run in the documented order: the five scalar steps, then one step per
// sub-section. Each used parameter of the tree appears in exactly one step, every rule yields
// the type of its field, and the lists of a switch step are ranked lists of its own
// sub-section.
TEST(PaperSteps, RunInTheDocumentedOrderAndCoverTheTree) {
  // The order is part of the check. A step added to the table, removed or moved makes the
  // comparison of names fail until this list is changed to match.
  const std::vector<std::string> documented = {
      "ContourizeHighThreshold",
      "ContourizeLowThreshold",
      "MergeType",
      "MergeDistance",
      "LowFreqLWRatio",
      "PAndG/LowFreqNick",
      "PAndG/LowFreqProt",
      "PAndG/HighFreqNick",
      "PAndG/HighFreqProt",
      "DRC/Island",
      "DRC/Pinhole",
      "Pad/Nick",
      "Pad/Prot",
      "Pad/MinSize",
      "Pad/MaxSize",
      "Line/Nick",
      "Line/Prot",
      "Line/MinWidth",
      "Line/MaxWidth",
      "DRC/AnomalyColorOnConductor",
      "DRC/AnomalyColorOnLaminate",
      "DRC/Space",
  };
  const auto& table = paramtrans::convert::paper::conversionTable();
  std::vector<std::string> names;
  // Counts by the address of the parameter and not by its key, since keys repeat: "Ratio" occurs
  // under "Pad" / "MinSize" as well as under "Pad" / "MaxSize", and each has to be counted on its
  // own.
  std::map<const ParamSpec<PaperUserConfig>*, int> uses;
  for (const auto& step : table.steps()) {
    names.push_back(testing_support::stepName(step));
    SCOPED_TRACE(names.back());
    // A step has one switch exactly when it has a flag to read it from; a step without a flag must
    // not write a switch.
    EXPECT_EQ(step.switches.size(), step.flag == nullptr ? 0u : 1u);
    for (const auto& value : step.values) {
      SCOPED_TRACE(value.treeParam->key);
      EXPECT_TRUE(testing_support::ruleFitsTargets(value));
      ++uses[value.treeParam];
      // The scalar steps belong to no sub-section, so the checks below do not apply to them. Their
      // parameter has already been counted, which must happen before this jump.
      if (step.subSection == nullptr) continue;
      EXPECT_EQ(value.treeParam->use, ParamUse::kRankedList);
      const auto& params = step.subSection->params;
      // Compares addresses, so a parameter with the same key taken from another sub-section does
      // not pass.
      EXPECT_TRUE(std::any_of(params.begin(), params.end(),
                              [&](const auto& p) { return &p == value.treeParam; }));
    }
  }
  EXPECT_EQ(names, documented);
  for (const auto& section : table.tree()) {
    for (const auto& item : section.items()) {
      std::vector<const ParamSpec<PaperUserConfig>*> params;
      if (item.param != nullptr) params.push_back(item.param);
      if (item.sub != nullptr) {
        for (const auto& p : item.sub->params) params.push_back(&p);
      }
      for (const auto* param : params) {
        SCOPED_TRACE(std::string(section.key) + "/" + param->key);
        // "ContourizeMiddleThreshold" is in the tree and not marked as unused, but no Paper step
        // converts it, so it has to be excluded by name.
        const bool usedHere = param->use != ParamUse::kUnused &&
                              std::string(param->key) != "ContourizeMiddleThreshold";
        // Indexing the map yields 0 for a parameter that no step counted, so one line checks both
        // that used parameters occur exactly once and that unused ones do not occur.
        EXPECT_EQ(uses[param], usedHere ? 1 : 0);
      }
    }
  }
}

}  // namespace
