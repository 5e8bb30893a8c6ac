// The import of a loaded user config: which variant its "Version" names, what is recorded and
// logged, and the one learn setting that both variants set.
#include "entry/importUserConfig.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include "settings/inspect/InspectSettings.h"
#include "settings/learn/LearnSettings.h"
#include "testSupport.h"

using paramtrans::importUserConfigToSettings;
using paramtrans::UserConfigVariant;
using paramtrans::userConfigVariants;
using paramtrans::settings::InspectSettings;
using paramtrans::settings::inspectSettingsFromJson;
using paramtrans::settings::inspectSettingsToJson;
using paramtrans::settings::LearnSettings;
using paramtrans::settings::learnSettingsFromJson;
using paramtrans::settings::learnSettingsToJson;

using testing_support::examplesPath;
using testing_support::readJson;
using testing_support::TempDirTest;
using Json = nlohmann::json;

namespace {

const char kInvalid[] = "[importUserConfigToSettings] User config version is invalid.";
const char kSuccess[] =
    "[importUserConfigToSettings] Import user config to inspect settings success.";

// Both records as a run holds them after loading the example settings folder: the inspect
// settings hold the version "copper", the learn settings relativeLowThresh 40.
class ImportUserConfigTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(inspectSettingsFromJson(readJson(examplesPath("settings/PCBOnlineSettings.json")),
                                        inspect_));
    ASSERT_TRUE(
        learnSettingsFromJson(readJson(examplesPath("settings/PCBLearnSettings.json")), learn_));
    ASSERT_EQ(inspect_.version, std::optional<std::string>("copper"));
    ASSERT_EQ(learn_.binarization.relativeLowThresh, std::optional<double>(40.0));
  }

  void import(const Json& userConfig) { importUserConfigToSettings(userConfig, inspect_, learn_); }

  static Json inspectJson(const InspectSettings& settings) {
    Json json;
    EXPECT_TRUE(inspectSettingsToJson(settings, json));
    return json;
  }
  static Json learnJson(const LearnSettings& settings) {
    Json json;
    EXPECT_TRUE(learnSettingsToJson(settings, json));
    return json;
  }

  InspectSettings inspect_;
  LearnSettings learn_;
};

}  // namespace

TEST(UserConfigVariants, CopperThenPaper) {
  const std::vector<UserConfigVariant>& variants = userConfigVariants();
  ASSERT_EQ(variants.size(), 2u);
  EXPECT_EQ(variants[0].id, 1);
  EXPECT_EQ(variants[0].name, "Copper");
  EXPECT_EQ(variants[1].id, 2);
  EXPECT_EQ(variants[1].name, "Paper");
  EXPECT_EQ(&variants, &userConfigVariants());  // one table, built once
}

// A recognised version is recorded folded to small letters, over the loaded "copper"; any other
// value changes nothing at all in either record.
TEST_F(ImportUserConfigTest, VersionSelectsTheVariantOrIsInvalid) {
  struct Case {
    const char* userConfig;
    const char* version;  // the inspect settings' version afterwards; null: invalid
  };
  const Case cases[] = {
      {R"({"Version": "Copper"})", "copper"},
      {R"({"Version": "COPPER"})", "copper"},
      {R"({"Version": "copper"})", "copper"},
      {R"({"Version": "Paper"})", "paper"},
      {R"({"Version": "PAPER"})", "paper"},
      {R"({"Version": "pApEr"})", "paper"},
      {R"({"version": "Paper"})", "paper"},
      {R"({"VERSION": "copper"})", "copper"},
      {R"({"Version": "Copper "})", nullptr},
      {R"({"Version": " Paper"})", nullptr},
      {R"({"Version": "Copp"})", nullptr},
      {R"({"Version": "CopperPaper"})", nullptr},
      {R"({"Version": "Steel"})", nullptr},
      {R"({"Version": ""})", nullptr},
      {R"({"Version": 1})", nullptr},
      {R"({"Version": 2.0})", nullptr},
      {R"({"Version": true})", nullptr},
      {R"({"Version": null})", nullptr},
      {R"({"Version": ["Paper"]})", nullptr},
      {R"({"Version": {"Value": "Paper"}})", nullptr},
      {R"({"Ver sion": "Paper"})", nullptr},
      {R"({"version": "Paper", "Version": "Steel"})", nullptr},  // the first in sorted order
      {R"({})", nullptr},
      {R"([])", nullptr},
      {R"(null)", nullptr},
  };
  const InspectSettings loadedInspect = inspect_;
  const LearnSettings loadedLearn = learn_;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.userConfig);
    inspect_ = loadedInspect;
    learn_ = loadedLearn;
    const size_t before = logEntries().size();
    import(Json::parse(c.userConfig));

    const std::vector<std::string> entries = logEntries();
    ASSERT_EQ(entries.size(), before + 1);
    if (c.version) {
      EXPECT_EQ(entries.back(), kSuccess);
      EXPECT_EQ(inspect_.version, std::optional<std::string>(c.version));
      // The variant's conversion ran, and only that one: each writes its switches false for
      // an absent sub-section, and the loaded switches are true.
      const bool copper = std::string(c.version) == "copper";
      EXPECT_EQ(inspect_.drillDetector.missingEnable, std::optional<bool>(!copper));
      EXPECT_EQ(inspect_.anomalyColor.conductorEnable, std::optional<bool>(copper));
    } else {
      EXPECT_EQ(entries.back(), kInvalid);
      EXPECT_EQ(inspectJson(inspect_), inspectJson(loadedInspect));
      EXPECT_EQ(learnJson(learn_), learnJson(loadedLearn));
    }
  }
}

// Without a loaded version an invalid one leaves the field absent, so it is not written.
TEST_F(ImportUserConfigTest, InvalidVersionLeavesAnAbsentVersionAbsent) {
  inspect_.version.reset();
  import(Json::parse(R"({"Version": "Copper "})"));
  EXPECT_FALSE(inspect_.version.has_value());
  EXPECT_FALSE(inspectJson(inspect_).contains("Version"));
}

// "General" / "ContourizeMiddleThreshold" sets the learn field, rounded to float and widened,
// in both variants; anything but a usable DOUBLE leaves the field as it was, loaded or absent.
TEST_F(ImportUserConfigTest, ContourizeMiddleThresholdSetsTheLearnThreshold) {
  struct Case {
    const char* general;       // the "General" member, or null for none
    std::optional<double> to;  // the learn field afterwards; nullopt: as it was
  };
  const Case cases[] = {
      {R"({"ContourizeMiddleThreshold": {"ValueType": "DOUBLE", "Value": 0.1}})",
       0.10000000149011612},
      {R"({"contourizemiddlethreshold": {"valuetype": "double", "value": 42.3}})",
       42.29999923706055},
      {R"({"ContourizeMiddleThreshold": {"ValueType": "DOUBLE", "Value": 35}})", 35.0},
      {R"({"ContourizeMiddleThreshold": {"ValueType": "DOUBLE", "Value": -0.0}})", -0.0},
      {R"({"ContourizeMiddleThreshold": {"ValueType": "ENUM", "Value": "0.1"}})", std::nullopt},
      {R"({"ContourizeMiddleThreshold": {"ValueType": "DOUBLE", "Value": "0.1"}})", std::nullopt},
      {R"({"ContourizeMiddleThreshold": {"ValueType": "DOUBLE_RANGE", "Value": [0.1, 0.2]}})",
       std::nullopt},
      {R"({"ContourizeMiddleThreshold": {"ValueType": "DOUBLE"}})", std::nullopt},
      {R"({"ContourizeMiddleThreshold": null})", std::nullopt},
      {R"({"ContourizeHighThreshold": {"ValueType": "DOUBLE", "Value": 0.1}})", std::nullopt},
      {R"({})", std::nullopt},
      {nullptr, std::nullopt},
  };
  const InspectSettings loadedInspect = inspect_;
  for (const char* version : {"Copper", "Paper"}) {
    for (const bool loaded : {true, false}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(version) + (loaded ? ", loaded 40: " : ", absent: ") +
                     (c.general ? c.general : "no General"));
        inspect_ = loadedInspect;
        learn_ = LearnSettings();
        if (loaded) learn_.binarization.relativeLowThresh = 40.0;
        const LearnSettings before = learn_;
        Json userConfig = {{"Version", version}};
        if (c.general) userConfig["General"] = Json::parse(c.general);
        import(userConfig);

        ASSERT_FALSE(logEntries().empty());
        EXPECT_EQ(logEntries().back(), kSuccess);
        if (c.to) {
          ASSERT_TRUE(learn_.binarization.relativeLowThresh.has_value());
          EXPECT_EQ(*learn_.binarization.relativeLowThresh, *c.to);
          EXPECT_EQ(std::signbit(*learn_.binarization.relativeLowThresh), std::signbit(*c.to));
          learn_.binarization.relativeLowThresh = before.binarization.relativeLowThresh;
        }
        // Nothing else of the learn settings is touched, whatever the variant converted.
        EXPECT_EQ(learnJson(learn_), learnJson(before));
      }
    }
  }
}

// The Copper conversion also writes the inspect field of the same name; the Paper one does not.
TEST_F(ImportUserConfigTest, OnlyCopperAlsoSetsTheInspectThreshold) {
  const Json general =
      Json::parse(R"({"ContourizeMiddleThreshold": {"ValueType": "DOUBLE", "Value": 0.1}})");
  import(Json{{"Version", "Paper"}, { "General", general }});
  EXPECT_EQ(inspect_.binarization.relativeLowThresh, std::optional<double>(40.0));
  EXPECT_EQ(learn_.binarization.relativeLowThresh, std::optional<double>(0.10000000149011612));
  import(Json{{"Version", "Copper"}, { "General", general }});
  EXPECT_EQ(inspect_.binarization.relativeLowThresh, std::optional<double>(0.10000000149011612));
}

// A value that the member lookup cannot search raises error 207 out of the import. The version
// is recorded before the variant's reader runs; the learn field and the log stay as they were.
TEST_F(ImportUserConfigTest, UnsearchableValueRaisesInvalidIterator207) {
  struct Case {
    const char* userConfig;
    const char* version;  // the inspect settings' version afterwards, "none" before
  };
  const Case cases[] = {
      {R"("Copper")", "none"},
      {R"([{"Version": "Paper"}])", "none"},
      {R"(7)", "none"},
      {R"({"Version": "Paper", "SMT": {"MaxSize": 5}})", "paper"},
      {R"({"Version": "Paper", "PAndG": {"LowFreqNick": {"Width": [1, 2]}}})", "paper"},
      {R"({"Version": "Paper", "General": "fine"})", "paper"},
      {R"({"Version": "COPPER", "SMT": {"Size": true}})", "copper"},
      {R"({"Version": "Copper", "Line": 3})", "copper"},
      {R"({"Version": "Copper", "Drill": {"DetectDrillSizeRange": "wide"}})", "copper"},
  };
  const InspectSettings loadedInspect = inspect_;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.userConfig);
    inspect_ = loadedInspect;
    inspect_.version = "none";
    learn_.binarization.relativeLowThresh = 40.0;
    const size_t before = logEntries().size();
    const Json userConfig = Json::parse(c.userConfig);
    try {
      import(userConfig);
      ADD_FAILURE() << "no error";
    } catch (const nlohmann::json::invalid_iterator& error) {
      EXPECT_EQ(error.id, 207);
    }
    EXPECT_EQ(inspect_.version, std::optional<std::string>(c.version));
    EXPECT_EQ(learn_.binarization.relativeLowThresh, std::optional<double>(40.0));
    EXPECT_EQ(logEntries().size(), before);
  }
}
