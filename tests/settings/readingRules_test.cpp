#include "settings/readingRules.h"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "settings/inspect/InspectSettings.h"
#include "settings/learn/LearnSettings.h"

using paramtrans::settings::InspectSettings;
using paramtrans::settings::inspectSettingsFromJson;
using paramtrans::settings::LearnSettings;
using paramtrans::settings::learnSettingsFromJson;

namespace {

using Json = nlohmann::json;

// Integers at and around the halfway points between two neighbouring floats. Each expected
// value is the nearest float worked out by hand (ties to the even significand) and written as
// its exact integer, so nothing here asks the conversion under test. Where the value needs more
// than 53 bits, a detour through double lands on the tie itself and then on the wrong side.
struct IntegerTie {
  const char* name;
  const char* json;
  double nearestFloat;  // exactly representable as float and as double
};

constexpr IntegerTie kIntegerTies[] = {
    // Below 2^24 every integer is a float; 2^24 + 1 is the first tie.
    {"2^24 + 1 ties to even", "16777217", 16777216.0},
    {"2^24 + 3 ties to even", "16777219", 16777220.0},
    // Between 2^53 and 2^54 a double keeps only even integers; the float step is 2^30.
    {"2^53 + 2^29 + 1 just above a tie", "9007199791611905", 9007200328482816.0},
    {"2^53 + 2^29 - 1 just below a tie", "9007199791611903", 9007199254740992.0},
    // Past 2^54 the double step is 4 and the float step 2^31.
    {"2^54 + 2^30 + 1 just above a tie", "18014399583223809", 18014400656965632.0},
    {"2^54 + 2^30 exact tie to even", "18014399583223808", 18014398509481984.0},
    {"2^54 + 3 * 2^30 exact tie to even", "18014401730707456", 18014402804449280.0},
    {"2^54 + 3 * 2^30 - 1 just below a tie", "18014401730707455", 18014400656965632.0},
    {"-(2^54 + 2^30 + 1) just above a tie", "-18014399583223809", -18014400656965632.0},
    {"-(2^62 + 2^38 + 1) just above a tie", "-4611686293305294849", -4611686568183201792.0},
    {"-2^63, the smallest signed integer", "-9223372036854775808", -9223372036854775808.0},
    // Past 2^63 the JSON library holds the number as unsigned; the float step is 2^40.
    {"2^63 + 2^39 + 1 just above a tie", "9223372586610589697", 9223373136366403584.0},
    {"2^63 + 2^39 - 1 just below a tie", "9223372586610589695", 9223372036854775808.0},
    {"2^64 - 1, the largest unsigned integer", "18446744073709551615", 18446744073709551616.0},
};

TEST(ReadingRulesTest, IntegersBecomeTheNearestFloatInOneRounding) {
  for (const IntegerTie& c : kIntegerTies) {
    SCOPED_TRACE(c.name);
    const Json value = Json::parse(c.json);
    ASSERT_TRUE(value.is_number_integer());
    EXPECT_EQ(static_cast<double>(paramtrans::settings::reading::float32(value)), c.nearestFloat);
  }
}

// Every rule that reads a float takes the same path: a field of each document, a criterion
// entry's field, a list element's field and a switch held as a number.
TEST(ReadingRulesTest, EveryFloatReadingRuleRoundsIntegersOnce) {
  const std::string above = "18014399583223809";  // 2^54 + 2^30 + 1
  const float expected = 18014400656965632.0f;

  InspectSettings inspect;
  ASSERT_TRUE(inspectSettingsFromJson(
      Json::parse(R"({"DrillDetector": {"nickAbsolute": )" + above +
                  R"(}, "SpacingDetector": {"criterions": {"default": {"distance": )" + above +
                  R"(}}}, "LineDetector": {"maxSizeEnable": )" + above + "}}"),
      inspect));
  EXPECT_EQ(inspect.drillDetector.nickAbsolute, expected);
  EXPECT_EQ(inspect.spacingDetector.criterions.at(0).distance, expected);
  EXPECT_EQ(inspect.lineDetector.maxSizeEnable, true);

  LearnSettings learn;
  ASSERT_TRUE(learnSettingsFromJson(
      Json::parse(R"({"OnlineAlign": {"highThresh": )" + above + "}}"), learn));
  EXPECT_EQ(learn.onlineAlign.highThresh, expected);
}

// A floating number still goes through f(x), and booleans read as 0 and 1.
TEST(ReadingRulesTest, FloatingNumbersAndBooleansKeepTheirRule) {
  EXPECT_EQ(paramtrans::settings::reading::float32(Json::parse("0.1")), 0.1f);
  EXPECT_EQ(paramtrans::settings::reading::float32(Json::parse("1e39")),
            std::numeric_limits<float>::max());
  EXPECT_EQ(paramtrans::settings::reading::float32(Json(true)), 1.0f);
  EXPECT_EQ(paramtrans::settings::reading::float32(Json(false)), 0.0f);
  EXPECT_THROW(paramtrans::settings::reading::float32(Json("1")), Json::type_error);
  EXPECT_THROW(paramtrans::settings::reading::float32(Json()), Json::type_error);
}

}  // namespace
