/*
 * Checks how a copper user config changes the inspect settings, from JSON input to single fields
 * of the result. Most tests build a minimal config, add the sections under test, choose the
 * settings that are loaded beforehand, and pass both through one helper that parses the JSON and
 * then converts it. Loaded values are picked so that a field left alone can be told from one that
 * was written. Float settings are widened to double before comparison, so the expected numbers
 * carry the float rounding. The last test runs no conversion and inspects the step table itself,
 * because later steps depend on what earlier ones wrote.
 */
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conversionSteps.h"
#include "convert/copper/CopperUserConfig.h"
#include "convert/copper/convertCopperUserConfig.h"
#include "copperNodes.h"
#include "settings/inspect/InspectSettings.h"
#include "testSupport.h"

using paramtrans::Json;
using paramtrans::convert::convertCopperUserConfig;
using paramtrans::convert::ParamUse;
using paramtrans::convert::readCopperUserConfig;
using paramtrans::settings::InspectSettings;
using paramtrans::settings::inspectSettingsToJson;
using paramtrans::settings::LineCriterion;
using paramtrans::settings::NickProtElement;
using paramtrans::settings::SizeElement;
using paramtrans::settings::SpacingCriterion;
using paramtrans::settings::TopologyCriterion;

namespace {

using namespace copper_nodes;
using S = InspectSettings;

// The settings are taken by value, so the caller's record stays as it was and can serve as the
// reference afterwards. Without a second argument the conversion starts from a new record, whose
// defaults then show through wherever nothing is written.
InspectSettings converted(const Json& userConfig, InspectSettings settings = {}) {
  convertCopperUserConfig(settings, readCopperUserConfig(userConfig));
  return settings;
}

// A float setting as the document writes it: widened to double.
template <typename T>
std::optional<double> written(const std::optional<T>& value) {
  // An absent setting stays absent instead of turning into 0, so it compares unequal to every
  // expected number.
  if (!value) return std::nullopt;
  // Widening a float is exact, which makes comparison with == valid. A setting of 0.05f gives
  // 0.05000000074505806, and an expected value of plain 0.05 would fail.
  return static_cast<double>(*value);
}

// One row of a table of numeric checks. The getter returns double for float, integer and double
// settings alike, so they can share one loop; the key just labels a failure.
struct NumberCheck {
  const char* key;
  std::function<std::optional<double>(const S&)> get;
  double expected;
};

// The accessor returns a mutable reference, so the same row can preset a switch, read it after the
// conversion and build the expected record.
struct SwitchCheck {
  const char* key;
  std::function<std::optional<bool>&(S&)> field;
};

// The thirty-four switches the conversion writes, listed apart from its step table.
const std::vector<SwitchCheck>& allSwitches() {
  // Kept by hand and not derived from the step table, so that a switch dropped from the table is
  // noticed. A switch added to the conversion has to be added here as well.
  static const std::vector<SwitchCheck> switches = {
      {"PostProcessing.UncriticalFilter.cosmeticIslandEnable",
       [](S& s) -> std::optional<bool>& {
         return s.postProcessing.uncriticalFilter.cosmeticIslandEnable;
       }},
      {"PostProcessing.UncriticalFilter.criticalIslandEnable",
       [](S& s) -> std::optional<bool>& {
         return s.postProcessing.uncriticalFilter.criticalIslandEnable;
       }},
      {"TopologyDetector.islandEnable",
       [](S& s) -> std::optional<bool>& { return s.topologyDetector.islandEnable; }},
      {"PostProcessing.UncriticalFilter.cosmeticPinholeEnable",
       [](S& s) -> std::optional<bool>& {
         return s.postProcessing.uncriticalFilter.cosmeticPinholeEnable;
       }},
      {"PostProcessing.UncriticalFilter.criticalPinholeEnable",
       [](S& s) -> std::optional<bool>& {
         return s.postProcessing.uncriticalFilter.criticalPinholeEnable;
       }},
      {"TopologyDetector.pinholeEnable",
       [](S& s) -> std::optional<bool>& { return s.topologyDetector.pinholeEnable; }},
      {"SpacingDetector.enable",
       [](S& s) -> std::optional<bool>& { return s.spacingDetector.enable; }},
      {"LineDetector.nickEnable",
       [](S& s) -> std::optional<bool>& { return s.lineDetector.nickEnable; }},
      {"LineDetector.protEnable",
       [](S& s) -> std::optional<bool>& { return s.lineDetector.protEnable; }},
      {"LineDetector.minSizeEnable",
       [](S& s) -> std::optional<bool>& { return s.lineDetector.minSizeEnable; }},
      {"LineDetector.maxSizeEnable",
       [](S& s) -> std::optional<bool>& { return s.lineDetector.maxSizeEnable; }},
      {"PolygonDetector.lowFreqNickEnable",
       [](S& s) -> std::optional<bool>& { return s.polygonDetector.lowFreqNickEnable; }},
      {"PolygonDetector.lowFreqProtEnable",
       [](S& s) -> std::optional<bool>& { return s.polygonDetector.lowFreqProtEnable; }},
      {"PolygonDetector.highFreqNickEnable",
       [](S& s) -> std::optional<bool>& { return s.polygonDetector.highFreqNickEnable; }},
      {"PolygonDetector.highFreqProtEnable",
       [](S& s) -> std::optional<bool>& { return s.polygonDetector.highFreqProtEnable; }},
      {"ClearanceDetector.enable",
       [](S& s) -> std::optional<bool>& { return s.clearanceDetector.enable; }},
      {"CirclePadDetector.nickEnable",
       [](S& s) -> std::optional<bool>& { return s.circlePadDetector.nickEnable; }},
      {"CirclePadDetector.protEnable",
       [](S& s) -> std::optional<bool>& { return s.circlePadDetector.protEnable; }},
      {"CirclePadDetector.minSizeEnable",
       [](S& s) -> std::optional<bool>& { return s.circlePadDetector.minSizeEnable; }},
      {"CirclePadDetector.maxSizeEnable",
       [](S& s) -> std::optional<bool>& { return s.circlePadDetector.maxSizeEnable; }},
      {"RectangleDetector.nickEnable",
       [](S& s) -> std::optional<bool>& { return s.rectangleDetector.nickEnable; }},
      {"RectangleDetector.protEnable",
       [](S& s) -> std::optional<bool>& { return s.rectangleDetector.protEnable; }},
      {"DrillMatcher.drillFilterEnable",
       [](S& s) -> std::optional<bool>& { return s.drillMatcher.drillFilterEnable; }},
      {"DrillDetector.missingEnable",
       [](S& s) -> std::optional<bool>& { return s.drillDetector.missingEnable; }},
      {"DrillDetector.radiusEnable",
       [](S& s) -> std::optional<bool>& { return s.drillDetector.radiusEnable; }},
      {"DrillDetector.nickProtEnable",
       [](S& s) -> std::optional<bool>& { return s.drillDetector.nickProtEnable; }},
      {"DrillDetector.shiftEnable",
       [](S& s) -> std::optional<bool>& { return s.drillDetector.shiftEnable; }},
      {"DrillDetector.breakageEnable",
       [](S& s) -> std::optional<bool>& { return s.drillDetector.breakageEnable; }},
      {"DrillDetector.ringThinEnable",
       [](S& s) -> std::optional<bool>& { return s.drillDetector.ringThinEnable; }},
      {"DrillDetector.islandEnable",
       [](S& s) -> std::optional<bool>& { return s.drillDetector.islandEnable; }},
      {"DrillDetector.blockEnable",
       [](S& s) -> std::optional<bool>& { return s.drillDetector.blockEnable; }},
      {"NonCircleDrillDetector.missingEnable",
       [](S& s) -> std::optional<bool>& { return s.nonCircleDrillDetector.missingEnable; }},
      {"NonCircleDrillDetector.nickProtEnable",
       [](S& s) -> std::optional<bool>& { return s.nonCircleDrillDetector.nickProtEnable; }},
      {"NonCircleDrillDetector.blockEnable",
       [](S& s) -> std::optional<bool>& { return s.nonCircleDrillDetector.blockEnable; }},
  };
  return switches;
}

// Serialises the whole record, so that two records can be compared in full, including fields that
// no test names.
Json document(const S& settings) {
  Json doc;
  inspectSettingsToJson(settings, doc);
  return doc;
}

// A config without any section still has an effect: a sub-section that is absent counts as
// switched off, and its switches are written as false.
TEST(ConvertCopperUserConfig, VersionOnlyWritesEverySwitchFalseAndNothingElse) {
  // Start from every switch true, so that each false is really written.
  S loaded;
  for (const SwitchCheck& sw : allSwitches()) sw.field(loaded) = true;
  // The helper works on a copy, so loaded keeps all listed switches true and remains the starting
  // point for the expected record.
  S settings = converted(versionOnly(), loaded);

  S expected = loaded;
  for (const SwitchCheck& sw : allSwitches()) {
    SCOPED_TRACE(sw.key);
    // Has to stop the test on failure, since the next line dereferences the optional.
    ASSERT_TRUE(sw.field(settings).has_value());
    EXPECT_FALSE(*sw.field(settings));
    sw.field(expected) = false;
  }
  // Since expected differs from loaded in the listed switches alone, this comparison also catches
  // a write to any other field of the document, or a switch missing from the list.
  EXPECT_EQ(document(settings), document(expected));
  // The comparison steps for island and pinhole write to this map when both of their filters are
  // on. Here they are off, so the map keeps the one entry it was loaded with.
  EXPECT_EQ(settings.topologyDetector.criterions.size(), 1u);
}

// Runs a full config from a data file against a new record. The rows therefore mix values taken
// from the file with defaults that must survive because their sub-section is off.
TEST(ConvertCopperUserConfig, CompleteConfigGivesTheValuesWorkedOutByHand) {
  const S s =
      converted(testing_support::readJson(testing_support::testDataPath("copper_complete.json")));

  // Unlike SwitchCheck, these rows read the switch and carry an expected value. ringCutEnable is
  // not among the switches in allSwitches, so its row checks that the conversion leaves the value
  // of a new record alone.
  const struct {
    const char* key;
    std::function<std::optional<bool>(const S&)> get;
    bool expected;
  } switches[] = {
      {"cosmeticIslandEnable",
       [](const S& s) { return s.postProcessing.uncriticalFilter.cosmeticIslandEnable; }, true},
      {"criticalIslandEnable",
       [](const S& s) { return s.postProcessing.uncriticalFilter.criticalIslandEnable; }, true},
      {"TopologyDetector.islandEnable", [](const S& s) { return s.topologyDetector.islandEnable; },
       true},
      {"cosmeticPinholeEnable",
       [](const S& s) { return s.postProcessing.uncriticalFilter.cosmeticPinholeEnable; }, true},
      {"criticalPinholeEnable",
       [](const S& s) { return s.postProcessing.uncriticalFilter.criticalPinholeEnable; }, false},
      {"TopologyDetector.pinholeEnable",
       [](const S& s) { return s.topologyDetector.pinholeEnable; }, false},
      {"SpacingDetector.enable", [](const S& s) { return s.spacingDetector.enable; }, true},
      {"LineDetector.nickEnable", [](const S& s) { return s.lineDetector.nickEnable; }, true},
      {"LineDetector.maxSizeEnable", [](const S& s) { return s.lineDetector.maxSizeEnable; }, true},
      {"PolygonDetector.lowFreqProtEnable",
       [](const S& s) { return s.polygonDetector.lowFreqProtEnable; }, true},
      {"PolygonDetector.highFreqNickEnable",
       [](const S& s) { return s.polygonDetector.highFreqNickEnable; }, false},
      {"PolygonDetector.highFreqProtEnable",
       [](const S& s) { return s.polygonDetector.highFreqProtEnable; }, false},
      {"ClearanceDetector.enable", [](const S& s) { return s.clearanceDetector.enable; }, true},
      {"CirclePadDetector.minSizeEnable",
       [](const S& s) { return s.circlePadDetector.minSizeEnable; }, true},
      {"RectangleDetector.nickEnable", [](const S& s) { return s.rectangleDetector.nickEnable; },
       false},
      {"RectangleDetector.protEnable", [](const S& s) { return s.rectangleDetector.protEnable; },
       false},
      {"DrillMatcher.drillFilterEnable",
       [](const S& s) { return s.drillMatcher.drillFilterEnable; }, true},
      {"DrillDetector.radiusEnable", [](const S& s) { return s.drillDetector.radiusEnable; }, true},
      {"DrillDetector.blockEnable", [](const S& s) { return s.drillDetector.blockEnable; }, false},
      {"DrillDetector.ringCutEnable", [](const S& s) { return s.drillDetector.ringCutEnable; },
       true},
      {"NonCircleDrillDetector.missingEnable",
       [](const S& s) { return s.nonCircleDrillDetector.missingEnable; }, false},
      {"NonCircleDrillDetector.blockEnable",
       [](const S& s) { return s.nonCircleDrillDetector.blockEnable; }, true},
  };
  for (const auto& c : switches) {
    SCOPED_TRACE(c.key);
    // Compared as an optional, so a switch that was never set fails for an expected false as well.
    EXPECT_EQ(c.get(s), std::optional<bool>(c.expected));
  }

  // Lengths are divided by 1000, and float settings then show float rounding: 50 becomes
  // 0.05000000074505806. Settings held in double, such as Summerize.distance with 1.234, do not.
  // The island size is the smaller of the two island filters, 0.03 against 0.05. The pinhole size
  // stays at the 0.01 of a new entry, because one of its two filters is off and no comparison
  // takes place.
  const NumberCheck numbers[] = {
      {"cosmeticIsland",
       [](const S& s) { return written(s.postProcessing.uncriticalFilter.cosmeticIsland); },
       0.05000000074505806},
      {"criticalIsland",
       [](const S& s) { return written(s.postProcessing.uncriticalFilter.criticalIsland); },
       0.029999999329447746},
      {"cosmeticPinhole",
       [](const S& s) { return written(s.postProcessing.uncriticalFilter.cosmeticPinhole); },
       0.03999999910593033},
      // "CriticalPinhole" is off: its 20 is not taken.
      {"criticalPinhole",
       [](const S& s) { return written(s.postProcessing.uncriticalFilter.criticalPinhole); },
       0.07000000029802322},
      {"island.size",
       [](const S& s) { return written(s.topologyDetector.criterions.at(0).island.size); },
       0.029999999329447746},
      {"pinhole.size",
       [](const S& s) { return written(s.topologyDetector.criterions.at(0).pinhole.size); },
       0.009999999776482582},
      {"spacing distance",
       [](const S& s) { return written(s.spacingDetector.criterions.at(0).distance); },
       0.07500000298023224},
      {"OxideFilter.circleNick",
       [](const S& s) { return written(s.postProcessing.oxideFilter.circleNick); }, 55.0},
      {"OxideFilter.lineNick",
       [](const S& s) { return written(s.postProcessing.oxideFilter.lineNick); }, 55.0},
      {"OxideFilter.pinhole",
       [](const S& s) { return written(s.postProcessing.oxideFilter.pinhole); }, 55.0},
      {"OxideFilter.polygonNick",
       [](const S& s) { return written(s.postProcessing.oxideFilter.polygonNick); }, 55.0},
      {"multiHighThresh", [](const S& s) { return s.binarization.multiHighThresh; }, 35.0},
      {"relativeLowThresh", [](const S& s) { return s.binarization.relativeLowThresh; },
       0.10000000149011612},
      {"multiLowThresh", [](const S& s) { return s.binarization.multiLowThresh; }, 22.5},
      {"Summerize.mode", [](const S& s) { return written(s.summerize.mode); }, 1.0},
      {"Summerize.distance", [](const S& s) { return s.summerize.distance; }, 1.234},
      {"minSizeAbsolute",
       [](const S& s) { return written(s.lineDetector.criterions.at(0).minSizeAbsolute); },
       0.04500000178813934},
      {"lowFreqWHRatio", [](const S& s) { return written(s.polygonDetector.lowFreqWHRatio); }, 4.5},
      {"lowFreqNick.dis",
       [](const S& s) { return written(s.polygonDetector.criterions.at(0).lowFreqNick.dis); },
       0.03500000014901161},
      {"lowFreqProt.dis",
       [](const S& s) { return written(s.polygonDetector.criterions.at(0).lowFreqProt.dis); },
       0.04500000178813934},
      {"highFreqNick.dis",
       [](const S& s) { return written(s.polygonDetector.criterions.at(0).highFreqNick.dis); },
       0.019999999552965164},
      {"etchTolerance",
       [](const S& s) { return written(s.polygonDetector.criterions.at(0).etchTolerance); },
       0.019999999552965164},
      {"ClearanceDetector.minSize", [](const S& s) { return s.clearanceDetector.minSize; }, 0.025},
      {"ClearanceDetector.lower", [](const S& s) { return s.clearanceDetector.lower; }, 0.8},
      {"ClearanceDetector.upper", [](const S& s) { return s.clearanceDetector.upper; }, 1.3},
      {"conductorDrillFilterAbsolute",
       [](const S& s) { return written(s.drillMatcher.conductorDrillFilterAbsolute); },
       0.03999999910593033},
      {"conductorDrillFilterRatio",
       [](const S& s) { return written(s.drillMatcher.conductorDrillFilterRatio); }, 0.25},
      {"laminateDrillFilterAbsolute",
       [](const S& s) { return written(s.drillMatcher.laminateDrillFilterAbsolute); },
       0.11999999731779099},
      {"laminateDrillFilterRatio",
       [](const S& s) { return written(s.drillMatcher.laminateDrillFilterRatio); },
       0.30000001192092896},
      {"minDrillRadius", [](const S& s) { return written(s.drillDetector.minDrillRadius); },
       0.10000000149011612},
      {"maxDrillRadius", [](const S& s) { return written(s.drillDetector.maxDrillRadius); }, 2.5},
      {"radiusLower", [](const S& s) { return written(s.drillDetector.radiusLower); }, 0.75},
      {"radiusUpper", [](const S& s) { return written(s.drillDetector.radiusUpper); }, 1.25},
      {"DrillDetector.nickAbsolute",
       [](const S& s) { return written(s.drillDetector.nickAbsolute); }, 0.04500000178813934},
      {"DrillDetector.nickRatio", [](const S& s) { return written(s.drillDetector.nickRatio); },
       0.25},
      {"DrillDetector.protAbsolute",
       [](const S& s) { return written(s.drillDetector.protAbsolute); }, 0.054999999701976776},
      {"DrillDetector.protRatio", [](const S& s) { return written(s.drillDetector.protRatio); },
       0.15000000596046448},
      {"shiftThresh", [](const S& s) { return written(s.drillDetector.shiftThresh); },
       0.15000000596046448},
      {"breakageThresh", [](const S& s) { return written(s.drillDetector.breakageThresh); },
       0.029999999329447746},
      {"ringThinThresh", [](const S& s) { return written(s.drillDetector.ringThinThresh); },
       0.03999999910593033},
      {"islandSizeAbsolute", [](const S& s) { return written(s.drillDetector.islandSizeAbsolute); },
       0.07999999821186066},
      {"islandSizeRatio", [](const S& s) { return written(s.drillDetector.islandSizeRatio); },
       0.30000001192092896},
      // "Drill" / "Block" is off: the loaded 0.2 stays.
      {"DrillDetector.blockAreaRatio",
       [](const S& s) { return written(s.drillDetector.blockAreaRatio); }, 0.20000000298023224},
      {"NonCircleDrillDetector.nickAbsolute",
       [](const S& s) { return written(s.nonCircleDrillDetector.nickAbsolute); },
       0.05999999865889549},
      {"NonCircleDrillDetector.protAbsolute",
       [](const S& s) { return written(s.nonCircleDrillDetector.protAbsolute); },
       0.07000000029802322},
      {"NonCircleDrillDetector.blockAreaRatio",
       [](const S& s) { return written(s.nonCircleDrillDetector.blockAreaRatio); },
       0.3499999940395355},
  };
  for (const NumberCheck& c : numbers) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(c.get(s), std::optional<double>(c.expected));
  }

  // The range lists, as written: begin, end, then disAbsolute and disRatio or the ratio.
  using Row = std::vector<double>;
  // Flattens the entries into plain numbers, so that a whole list is compared at once, with its
  // order and its length. Each entry is expected to hold all four fields, as they are dereferenced
  // without a check.
  const auto rows = [](const std::vector<NickProtElement>& list) {
    std::vector<Row> out;
    for (const auto& e : list) {
      // The entry type also has length and area, which the conversion must leave empty. They are
      // checked here because the rows have no column for them.
      EXPECT_FALSE(e.length.has_value());
      EXPECT_FALSE(e.area.has_value());
      out.push_back(
          {*written(e.begin), *written(e.end), *written(e.disAbsolute), *written(e.disRatio)});
    }
    return out;
  };
  // Size entries carry one ratio and no absolute distance, so their rows have three numbers. All
  // three must be present, as in rows.
  const auto sizeRows = [](const std::vector<SizeElement>& list) {
    std::vector<Row> out;
    for (const auto& e : list)
      out.push_back({*written(e.begin), *written(e.end), *written(e.ratio)});
    return out;
  };
  const auto& line = s.lineDetector.criterions.at(0);
  // The third column is the same in all rows: one absolute distance, 0.02, is repeated in every
  // band, while the ratio belongs to the band. Each band begins where the previous one ends.
  EXPECT_EQ(rows(line.nick),
            (std::vector<Row>{
                {0.0, 0.10000000149011612, 0.019999999552965164, 0.20000000298023224},
                {0.10000000149011612, 0.30000001192092896, 0.019999999552965164, 0.25},
                {0.30000001192092896, 1.0, 0.019999999552965164, 0.10000000149011612},
            }));
  // Same bands as for nick, but with its own distance of 0.025 and its own ratios. The middle band
  // shows the difference best, with 0.3 here against 0.25 for nick, so swapped targets would be
  // noticed.
  EXPECT_EQ(
      rows(line.prot),
      (std::vector<Row>{
          {0.0, 0.10000000149011612, 0.02500000037252903, 0.20000000298023224},
          {0.10000000149011612, 0.30000001192092896, 0.02500000037252903, 0.30000001192092896},
          {0.30000001192092896, 1.0, 0.02500000037252903, 0.10000000149011612},
      }));
  EXPECT_EQ(sizeRows(line.minSize),
            (std::vector<Row>{
                {0.0, 0.07999999821186066, 0.30000001192092896},
                {0.07999999821186066, 0.20000000298023224, 0.20000000298023224},
                {0.20000000298023224, 2.0, 0.10000000149011612},
            }));
  // The begin and end columns match those of minSize, and only the ratios differ. One list of
  // bands feeds both settings, so a mix-up of the lower and upper ratio would show here.
  EXPECT_EQ(sizeRows(line.maxSize), (std::vector<Row>{
                                        {0.0, 0.07999999821186066, 0.4000000059604645},
                                        {0.07999999821186066, 0.20000000298023224, 0.25},
                                        {0.20000000298023224, 2.0, 0.20000000298023224},
                                    }));
  const auto& pad = s.circlePadDetector.criterions.at(0);
  EXPECT_EQ(rows(pad.nick),
            (std::vector<Row>{
                {0.0, 0.20000000298023224, 0.05000000074505806, 0.30000001192092896},
                {0.20000000298023224, 0.5, 0.05000000074505806, 0.20000000298023224},
                {0.5, 3.0, 0.05000000074505806, 0.15000000596046448},
            }));
  EXPECT_EQ(rows(pad.prot),
            (std::vector<Row>{
                {0.0, 0.20000000298023224, 0.05999999865889549, 0.30000001192092896},
                {0.20000000298023224, 0.5, 0.05999999865889549, 0.20000000298023224},
                {0.5, 3.0, 0.05999999865889549, 0.15000000596046448},
            }));
  // One expected list serves both sizes of the pad, because in this config the lower and upper
  // ratios come out the same in every band. Unlike the line widths above, it cannot tell the two
  // lists apart.
  const std::vector<Row> radius = {
      {0.0, 0.15000000596046448, 0.25},
      {0.15000000596046448, 0.4000000059604645, 0.20000000298023224},
      {0.4000000059604645, 2.5, 0.10000000149011612},
  };
  EXPECT_EQ(sizeRows(pad.minSize), radius);
  EXPECT_EQ(sizeRows(pad.maxSize), radius);
  // "SMT" / "Nick&Prot" is off: the rectangle entry keeps the two bands of a new entry.
  const S fresh;
  // Compared with a new record instead of fixed numbers, so a change of the default bands does not
  // break this check.
  EXPECT_EQ(rows(s.rectangleDetector.criterions.at(0).nick),
            rows(fresh.rectangleDetector.criterions.at(0).nick));
  EXPECT_EQ(rows(s.rectangleDetector.criterions.at(0).prot),
            rows(fresh.rectangleDetector.criterions.at(0).prot));
}

// Runs each case for islands and for pinholes. The comparison works on the filter values as they
// stand after both filter steps, so a size missing from the config is replaced by the loaded one.
TEST(ConvertCopperUserConfig, IslandAndPinholeTakeTheSmallerSizeWhenBothFiltersAreOn) {
  // Holds what differs between the two kinds: config keys, loaded fields and result fields. The
  // accessors are plain function pointers, which is enough because the lambdas capture nothing.
  struct Kind {
    const char* name;
    const char* cosmetic;
    const char* critical;
    std::optional<float>& (*loadedCosmetic)(S&);
    std::optional<float>& (*loadedCritical)(S&);
    std::optional<bool> (*enable)(const S&);
    std::optional<float> (*size)(const TopologyCriterion&);
    std::optional<float> (*otherSize)(const TopologyCriterion&);
  };
  const Kind kinds[] = {
      {"island", "CosmeticIsland", "CriticalIsland",
       [](S& s) -> std::optional<float>& {
         return s.postProcessing.uncriticalFilter.cosmeticIsland;
       },
       [](S& s) -> std::optional<float>& {
         return s.postProcessing.uncriticalFilter.criticalIsland;
       },
       [](const S& s) { return s.topologyDetector.islandEnable; },
       [](const TopologyCriterion& c) { return c.island.size; },
       [](const TopologyCriterion& c) { return c.pinhole.size; }},
      {"pinhole", "CosmeticPinhole", "CriticalPinhole",
       [](S& s) -> std::optional<float>& {
         return s.postProcessing.uncriticalFilter.cosmeticPinhole;
       },
       [](S& s) -> std::optional<float>& {
         return s.postProcessing.uncriticalFilter.criticalPinhole;
       },
       [](const S& s) { return s.topologyDetector.pinholeEnable; },
       [](const TopologyCriterion& c) { return c.pinhole.size; },
       [](const TopologyCriterion& c) { return c.island.size; }},
  };
  // The config sizes are a thousand times the loaded ones: a "SizeAbsolute" of 50 competes as 0.05
  // with a loaded 0.07.
  struct Case {
    const char* name;
    bool cosmeticOn, criticalOn;
    std::optional<double> cosmetic, critical;  // "SizeAbsolute", when given
    float loadedCosmetic, loadedCritical;
    bool enable;
    std::optional<double> size;  // nothing: the criterion map is not touched
  };
  // With the cosmetic size missing, the loaded 0.07 meets 80 / 1000 = 0.08 and wins as the
  // smaller. With the critical size missing, 0.05 meets the loaded 0.02, and 0.02 is copied. If
  // just one filter is on, its own value may still be written, but the topology switch goes to
  // false and no size is copied.
  const Case cases[] = {
      {"cosmetic greater: critical copied", true, true, 50, 30, 0.07f, 0.07f, true,
       0.029999999329447746},
      {"cosmetic smaller: cosmetic copied", true, true, 30, 50, 0.07f, 0.07f, true,
       0.029999999329447746},
      {"equal: cosmetic copied", true, true, 40, 40, 0.07f, 0.07f, true, 0.03999999910593033},
      {"cosmetic missing: its loaded value takes part", true, true, std::nullopt, 80, 0.07f, 0.07f,
       true, 0.07000000029802322},
      {"critical missing: its loaded value takes part", true, true, 50, std::nullopt, 0.07f, 0.02f,
       true, 0.019999999552965164},
      {"only cosmetic on", true, false, 50, 30, 0.07f, 0.07f, false, std::nullopt},
      {"only critical on", false, true, 50, 30, 0.07f, 0.07f, false, std::nullopt},
      {"both off", false, false, 50, 30, 0.07f, 0.07f, false, std::nullopt},
  };
  for (const Kind& k : kinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(k.name) + ": " + c.name);
      Json root = versionOnly();
      root["DRC"][k.cosmetic]["Enable"] = c.cosmeticOn;
      root["DRC"][k.critical]["Enable"] = c.criticalOn;
      // The key is left out altogether when the case gives no size, since a missing parameter is
      // what lets the loaded value take part.
      if (c.cosmetic) root["DRC"][k.cosmetic]["SizeAbsolute"] = dbl(*c.cosmetic);
      if (c.critical) root["DRC"][k.critical]["SizeAbsolute"] = dbl(*c.critical);
      S loaded;
      k.loadedCosmetic(loaded) = c.loadedCosmetic;
      k.loadedCritical(loaded) = c.loadedCritical;
      // A new record already has an entry for rank 0. Without clearing the map, the cases that
      // expect no write could not be told from those that do.
      loaded.topologyDetector.criterions.clear();
      const S s = converted(root, loaded);
      EXPECT_EQ(k.enable(s), std::optional<bool>(c.enable));
      if (!c.size) {
        EXPECT_TRUE(s.topologyDetector.criterions.empty());
        continue;
      }
      // Stops the test before at(0) would throw, and shows that the comparison inserted the entry
      // for rank 0 itself.
      ASSERT_EQ(s.topologyDetector.criterions.count(0), 1u);
      const TopologyCriterion& entry = s.topologyDetector.criterions.at(0);
      EXPECT_EQ(written(k.size(entry)), c.size);
      // The entry was inserted new: the other kind keeps its new-entry size.
      EXPECT_EQ(written(k.otherSize(entry)), std::optional<double>(0.009999999776482582));
    }
  }
}

// The cosmetic filter is on but has no size, neither loaded nor in the config, while the critical
// one has 0.03. The absent size counts as the smaller, in line with the ordering of std::optional,
// where empty is less than any value.
TEST(ConvertCopperUserConfig, TheComparisonCopiesPresenceToo) {
  S loaded;
  loaded.postProcessing.uncriticalFilter.cosmeticIsland.reset();
  Json root = versionOnly();
  root["DRC"]["CosmeticIsland"]["Enable"] = true;
  root["DRC"]["CriticalIsland"] = {{"Enable", true}, {"SizeAbsolute", dbl(30)}};
  const S s = converted(root, loaded);
  // The entry for rank 0 has to exist, or at(0) throws, but its size must be empty. A default size
  // left in place would fail here.
  EXPECT_FALSE(s.topologyDetector.criterions.at(0).island.size.has_value());
}

TEST(ConvertCopperUserConfig, SenstivetyWordsSetAllFourOxideLevels) {
  // The parameter is stored as ready-made JSON, so that a case can also supply a wrong kind. A
  // null Json means that the key is not added at all.
  struct Case {
    const char* name;
    bool enable;
    Json senstivety;
    std::optional<double> level;  // nothing: the loaded levels stay
  };
  // Words match in any mix of cases but otherwise exactly: "very high" with a space is not
  // "veryhigh". An unknown word, an empty one or a value of another kind leaves the loaded levels
  // as they are and is no error. Switching "Dishdown" off has the same effect even for a valid
  // word.
  const Case cases[] = {
      {"low", true, word("low"), 90.0},
      {"LOW", true, word("LOW"), 90.0},
      {"High", true, word("High"), 70.0},
      {"veryhigh", true, word("veryhigh"), 55.0},
      {"VeRyHiGh", true, word("VeRyHiGh"), 55.0},
      {"two words", true, word("very high"), std::nullopt},
      {"other word", true, word("medium"), std::nullopt},
      {"empty", true, word(""), std::nullopt},
      {"not an enum", true, dbl(90), std::nullopt},
      {"missing", true, Json(), std::nullopt},
      {"Dishdown off", false, word("low"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json root = versionOnly();
    root["DRC"]["Dishdown"]["Enable"] = c.enable;
    if (!c.senstivety.is_null()) root["DRC"]["Dishdown"]["Senstivety"] = c.senstivety;
    // "Fineshort" is never used, whatever it says.
    root["DRC"]["Fineshort"] = {{"Enable", true}, {"Senstivety", word("high")}};
    // All four levels start at 12.5, which none of the words yields and which float holds exactly,
    // so an untouched level is recognised without rounding.
    S loaded;
    auto& oxide = loaded.postProcessing.oxideFilter;
    oxide.circleNick = oxide.lineNick = oxide.pinhole = oxide.polygonNick = 12.5f;
    const S s = converted(root, loaded);
    // Cases without an expected level fall back to the loaded 12.5, so the same four comparisons
    // serve both outcomes.
    const double expected = c.level.value_or(12.5);
    const auto& out = s.postProcessing.oxideFilter;
    EXPECT_EQ(written(out.circleNick), expected);
    EXPECT_EQ(written(out.lineNick), expected);
    EXPECT_EQ(written(out.pinhole), expected);
    EXPECT_EQ(written(out.polygonNick), expected);
  }
}

TEST(ConvertCopperUserConfig, MergeTypeWords) {
  struct Case {
    Json mergeType;
    std::int32_t mode;
  };
  // The words map to 0, 1 and 2 in any letter case. The last case gives the number 1 as a double:
  // it must not be taken as mode 1, because the parameter has to be an enum.
  const Case cases[] = {
      {word("none"), 0},      {word("SameType"), 1}, {word("PRIORITY"), 2},
      {word("same type"), 7}, {word("other"), 7},    {dbl(1), 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mergeType.dump());
    Json root = versionOnly();
    root["General"]["MergeType"] = c.mergeType;
    S loaded;
    // 7 is not the mode of any word, so finding it afterwards means that nothing was written.
    loaded.summerize.mode = 7;
    EXPECT_EQ(converted(root, loaded).summerize.mode, std::optional<std::int32_t>(c.mode));
  }
}

// Separates three treatments: divided by 1000 in double, passed through float and clamped to its
// range, or taken over unchanged. The type of the setting alone does not decide, as some double
// settings still receive a value rounded to float.
TEST(ConvertCopperUserConfig, DoublesAreScaledAndRoundedOnlyWhereTheyShouldBe) {
  // The largest finite float, written as a double. Values beyond it must come out as this number
  // or its negative, not as infinity.
  constexpr double kFloatMax = 3.4028234663852886e+38;
  // The setter adds just the parameter under test to a minimal config, so the cases do not
  // influence one another.
  struct Case {
    const char* name;
    std::function<void(Json&)> set;
    std::function<std::optional<double>(const S&)> get;
    double expected;
  };
  // The inputs are picked to tell the treatments apart. A MergeDistance of 1e39 gives 1e36; had it
  // been clamped to float first, the result would be about 3.4e35. The threshold 0.1 comes back as
  // 0.10000000149011612 although its setting is a double, which shows the detour through float.
  const Case cases[] = {
      {"MergeDistance divided in double",
       [](Json& r) { r["General"]["MergeDistance"] = dbl(1234); },
       [](const S& s) { return s.summerize.distance; }, 1.234},
      {"MergeDistance not clamped", [](Json& r) { r["General"]["MergeDistance"] = dbl(1e39); },
       [](const S& s) { return s.summerize.distance; }, 1e39 / 1000.0},
      {"ContourizeMiddleThreshold through float",
       [](Json& r) { r["General"]["ContourizeMiddleThreshold"] = dbl(0.1); },
       [](const S& s) { return s.binarization.relativeLowThresh; }, 0.10000000149011612},
      {"ContourizeMiddleThreshold clamped",
       [](Json& r) { r["General"]["ContourizeMiddleThreshold"] = dbl(1e39); },
       [](const S& s) { return s.binarization.relativeLowThresh; }, kFloatMax},
      {"ContourizeMiddleThreshold clamped below",
       [](Json& r) { r["General"]["ContourizeMiddleThreshold"] = dbl(-1e39); },
       [](const S& s) { return s.binarization.relativeLowThresh; }, -kFloatMax},
      {"ContourizeHighThreshold through float",
       [](Json& r) { r["General"]["ContourizeHighThreshold"] = dbl(0.3); },
       [](const S& s) { return s.binarization.multiHighThresh; }, 0.30000001192092896},
      {"ContourizeLowThreshold through float",
       [](Json& r) { r["General"]["ContourizeLowThreshold"] = dbl(0.7); },
       [](const S& s) { return s.binarization.multiLowThresh; }, 0.699999988079071},
      {"Clearance Size divided in double",
       [](Json& r) {
         // The sub-section needs "Enable" set to true, unlike the parameters of "General" above,
         // which are used without a switch.
         r["P&G"]["Clearance"] = {{"Enable", true}, {"Size", dbl(25)}};
       },
       [](const S& s) { return s.clearanceDetector.minSize; }, 0.025},
      {"Clearance Tolerance low as given",
       [](Json& r) {
         // The two Tolerance cases use the same range and read one end each, so exchanged targets
         // would fail both. The exact 0.8 and 1.3 also show that neither scaling nor float
         // rounding took place.
         r["P&G"]["Clearance"] = {{"Enable", true}, {"Tolerance", range(0.8, 1.3)}};
       },
       [](const S& s) { return s.clearanceDetector.lower; }, 0.8},
      {"Clearance Tolerance high as given",
       [](Json& r) {
         r["P&G"]["Clearance"] = {{"Enable", true}, {"Tolerance", range(0.8, 1.3)}};
       },
       [](const S& s) { return s.clearanceDetector.upper; }, 1.3},
      {"float setting clamped",
       [](Json& r) {
         // The input has to exceed the float range even after the division: 1e42 / 1000 is 1e39,
         // which is clamped. An input of 1e39 would shrink to 1e36 and fit.
         r["Drill"]["Shift"] = {{"Enable", true}, {"Distance", dbl(1e42)}};
       },
       [](const S& s) { return written(s.drillDetector.shiftThresh); }, kFloatMax},
      {"ratio not scaled",
       [](Json& r) {
         // A ratio is rounded to float but not divided by 1000: 1.4 becomes 1.399999976158142, not
         // 0.0014.
         r["Drill"]["Size"] = {{"Enable", true}, {"SizeRatioRange", range(0.6, 1.4)}};
       },
       [](const S& s) { return written(s.drillDetector.radiusUpper); }, 1.399999976158142},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json root = versionOnly();
    c.set(root);
    EXPECT_EQ(c.get(converted(root)), std::optional<double>(c.expected));
  }
}

// This parameter has no enable flag in front of it. What decides is whether the node is a valid
// range; if not, both radii keep their loaded values.
TEST(ConvertCopperUserConfig, DetectDrillSizeRangeIsUsedWheneverUsable) {
  Json root = versionOnly();
  // Both ends are divided by 1000: 150 gives 0.15, shown with float rounding, and 2000 gives
  // exactly 2.
  root["Drill"]["DetectDrillSizeRange"] = range(150, 2000);
  S s = converted(root);
  EXPECT_EQ(written(s.drillDetector.minDrillRadius), std::optional<double>(0.15000000596046448));
  EXPECT_EQ(written(s.drillDetector.maxDrillRadius), std::optional<double>(2.0));

  // Two numbers labelled as a single DOUBLE do not form a usable range, so the parameter is passed
  // over without an error.
  root["Drill"]["DetectDrillSizeRange"] = {{"ValueType", "DOUBLE"}, {"Value", {150, 2000}}};
  s = converted(root);
  // The second conversion started from a new record, not from the result of the first, so 0 and 1
  // are the defaults of that record and not leftovers.
  EXPECT_EQ(written(s.drillDetector.minDrillRadius), std::optional<double>(0.0));
  EXPECT_EQ(written(s.drillDetector.maxDrillRadius), std::optional<double>(1.0));
}

// Turning a sub-section on is not enough to create a map entry. Inserting one up front would add a
// criterion full of defaults that neither the config nor the loaded settings asked for.
TEST(ConvertCopperUserConfig, RankZeroEntriesAreInsertedOnlyWhenAValueIsWritten) {
  Json root = versionOnly();
  // "HighFreq" gets no parameters at all. Its one flag still drives two switches, nick and prot,
  // which is why both are checked below.
  root["P&G"]["HighFreq"]["Enable"] = true;
  root["DRC"]["Space"] = {{"Enable", true}, {"MinimumSpace", dbl(90)}};
  S loaded;
  loaded.polygonDetector.criterions.clear();
  // The loaded map holds rank 1 but not rank 0. The write of 90 / 1000 = 0.09 therefore has to
  // insert a new entry and leave the 0.7 of the existing one alone.
  loaded.spacingDetector.criterions = {{1, SpacingCriterion{}}};
  loaded.spacingDetector.criterions[1].distance = 0.7f;
  const S s = converted(root, loaded);
  EXPECT_EQ(s.polygonDetector.highFreqNickEnable, std::optional<bool>(true));
  EXPECT_EQ(s.polygonDetector.highFreqProtEnable, std::optional<bool>(true));
  EXPECT_TRUE(s.polygonDetector.criterions.empty());
  ASSERT_EQ(s.spacingDetector.criterions.size(), 2u);
  EXPECT_EQ(written(s.spacingDetector.criterions.at(0).distance),
            std::optional<double>(0.09000000357627869));
  EXPECT_EQ(s.spacingDetector.criterions.at(1).distance, std::optional<float>(0.7f));
}

// The band list and the minimum line width share a sub-section but are written independently, so
// the absence of one must not reset the other.
TEST(ConvertCopperUserConfig, WidthsWithoutMinLineWidthKeepMinSizeAbsolute) {
  Json root = versionOnly();
  root["Line"]["Width"] = {{"Enable", true}, {"Widths", list({band(0, 100, 0.8, 1.2)})}};
  S loaded;
  // 0.125 is exact in float, so the comparison below needs no rounded constant. The loaded entry
  // is kept and extended, not replaced by a new one.
  loaded.lineDetector.criterions[0].minSizeAbsolute = 0.125f;
  const S s = converted(root, loaded);
  const LineCriterion& line = s.lineDetector.criterions.at(0);
  // The single band of the config yields one element in each of the two lists, as both are filled
  // from the same "Widths" parameter.
  EXPECT_EQ(line.minSize.size(), 1u);
  EXPECT_EQ(line.maxSize.size(), 1u);
  EXPECT_EQ(line.minSizeAbsolute, std::optional<float>(0.125f));
}

// The steps run in the documented order; each value's rule yields the type of its fields (the
// factories make a mismatch fail to compile) and a range has two targets, low and high.
TEST(CopperConversionSteps, RunInTheDocumentedOrderWithRulesThatFitTheirTargets) {
  // Names with a slash are a section and its sub-section; the others are steps without a
  // sub-section. Each comparison has to follow its two filters, because it reads the sizes and
  // switches they have just written. Run earlier, it would compare the loaded values.
  const std::vector<std::string> documented = {
      "DRC/CosmeticIsland",
      "DRC/CriticalIsland",
      "island comparison",
      "DRC/CosmeticPinhole",
      "DRC/CriticalPinhole",
      "pinhole comparison",
      "DRC/Space",
      "DRC/Dishdown",
      "ContourizeHighThreshold",
      "ContourizeMiddleThreshold",
      "ContourizeLowThreshold",
      "MergeType",
      "MergeDistance",
      "Line/Nick&Prot",
      "Line/Width",
      "LowFreqWHRatio",
      "P&G/LowFreq",
      "P&G/HighFreq",
      "P&G/Clearance",
      "Pad/Nick&Prot",
      "Pad/Radius",
      "SMT/Nick&Prot",
      "Filter/DrillFilter",
      "DetectDrillSizeRange",
      "Drill/Missing",
      "Drill/Size",
      "Drill/Nick&Prot",
      "Drill/Shift",
      "Drill/Breakage",
      "Drill/RingThin",
      "Drill/Island",
      "Drill/Block",
      "NonCircleDrill/Missing",
      "NonCircleDrill/Nick&Prot",
      "NonCircleDrill/Block",
  };
  std::vector<std::string> names;
  for (const auto& step : paramtrans::convert::copper::conversionTable().steps()) {
    names.push_back(testing_support::stepName(step));
    SCOPED_TRACE(names.back());
    for (const auto& value : step.values) {
      SCOPED_TRACE(value.treeParam->key);
      // Only a DOUBLE_RANGE has two ends to store. Every other kind, lists included, has a single
      // target.
      EXPECT_EQ(value.targets.size(), value.treeParam->use == ParamUse::kDoubleRange ? 2u : 1u);
      EXPECT_TRUE(testing_support::ruleFitsTargets(value));
      // Comparing two booleans checks both directions: an enum parameter must use the word rule,
      // and the word rule must not be used for any other kind.
      EXPECT_EQ(value.rule == paramtrans::convert::Rule::kWord,
                value.treeParam->use == ParamUse::kEnum);
      if (value.treeParam->use == ParamUse::kEnum) {
        // Stops before the next line would dereference a null pointer. An empty word list is
        // refused too, since no input could match it and the parameter would have no effect.
        ASSERT_NE(value.words, nullptr);
        EXPECT_FALSE(value.words->empty());
      }
    }
  }
  // Compares the whole sequence at once, so a step that is missing, added, renamed or moved fails
  // here. A deliberate change of the table needs the same change in the list above.
  EXPECT_EQ(names, documented);
}

}  // namespace
