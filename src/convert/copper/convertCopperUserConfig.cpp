/*
 * Turns a parsed Copper config into inspect settings, and optionally learn settings, by running
 * one shared table of conversion rows. Most rows are plain data: a sub-section's "Enable" token,
 * the switches it feeds, and the parameters paired with a rule and a target. Where that is not
 * enough, a row names one of the procedures below, which reads the config or the settings already
 * filled in, writes its targets and passes their addresses to the report. Row order matters,
 * because the island and pinhole comparisons use what the rows before them have stored. The two
 * public overloads at the end hand the same table to runConversion.
 */
#include "convert/copper/convertCopperUserConfig.h"

#include "convert/copper/copperRangeLists.h"
#include "convert/generalSteps.h"
#include "settings/numbers.h"
#include "usercfg/paramParser.h"

namespace paramtrans::convert::copper {

using settings::CriterionMap;
using settings::InspectSettings;
using settings::LineCriterion;
using settings::PolygonCriterion;
using settings::roundToFloat;
using settings::SpacingCriterion;
using settings::TopologyCriterion;
using usercfg::asEnumNode;

namespace {

using Cfg = CopperUserConfig;
using S = InspectSettings;
using T = TableOf<Cfg>;
using General = GeneralSteps<Cfg>;
using UF = S::PostProcessing::UncriticalFilter;
using OptF = std::optional<float>;
using namespace params;

// Member pointers used as template arguments of setting<>, which lists the path from the outer
// member to the inner one; they must stay constexpr for that. Here kPost comes first and
// kUncritical second.
constexpr auto kUncritical = &S::PostProcessing::uncriticalFilter;
constexpr auto kPost = &S::postProcessing;

// Rank-0 entries of the detectors whose criteria a Copper config sets.
TopologyCriterion& topology(S& s) {
  // The entry is returned by mutable reference, so an assignment through it lands in the settings
  // themselves and the address of one of its fields can be reported.
  return s.topologyDetector.criterions[kScalarRank];
}

// Each row holds, in order, the enabling token, the switches that take the flag, the value
// conversions and an optional procedure with its label. A row that starts with nullptr has no
// "Enable" flag of its own, such as the one for lowFreqWHRatio. One flag may feed two switches, as
// "Nick&Prot" does for nick and prot. The kUnused parameters of drc::Fineshort and smt::Size have
// no row.
std::vector<Step<Cfg>> buildSteps() {
  // Keep each comparison row below its cosmetic and critical rows: it reads their results from the
  // settings, not from the config, so moving it up would compare stale values. Inserting a row
  // near the top also shifts the positions 3 and 6 that the comment on copySmaller refers to.
  return {
      {drc::CosmeticIsland::enable,
       {setting<kPost, kUncritical, &UF::cosmeticIslandEnable>},
       {T::value<Rule::kLength>(drc::CosmeticIsland::sizeAbsolute,
                                setting<kPost, kUncritical, &UF::cosmeticIsland>)}},
      {drc::CriticalIsland::enable,
       {setting<kPost, kUncritical, &UF::criticalIslandEnable>},
       {T::value<Rule::kLength>(drc::CriticalIsland::sizeAbsolute,
                                setting<kPost, kUncritical, &UF::criticalIsland>)}},
      {nullptr, {}, {}, {&compareIslands, "island comparison"}},
      {drc::CosmeticPinhole::enable,
       {setting<kPost, kUncritical, &UF::cosmeticPinholeEnable>},
       {T::value<Rule::kLength>(drc::CosmeticPinhole::sizeAbsolute,
                                setting<kPost, kUncritical, &UF::cosmeticPinhole>)}},
      {drc::CriticalPinhole::enable,
       {setting<kPost, kUncritical, &UF::criticalPinholeEnable>},
       {T::value<Rule::kLength>(drc::CriticalPinhole::sizeAbsolute,
                                setting<kPost, kUncritical, &UF::criticalPinhole>)}},
      {nullptr, {}, {}, {&comparePinholes, "pinhole comparison"}},
      {drc::Space::enable,
       {setting<&S::spacingDetector, &S::SpacingDetector::enable>},
       {T::value<Rule::kLength>(drc::Space::minimumSpace,
                                entry<&S::spacingDetector, &SpacingCriterion::distance>)}},
      {drc::Dishdown::enable, {}, {}, {&applyOxideLevels, "oxide-filter levels", &oxideLevels()}},
      General::highThreshold(),
      {nullptr,
       {},
       {T::value<Rule::kThroughFloat>(
           General::P::contourizeMiddleThreshold,
           setting<&S::binarization, &S::Binarization::relativeLowThresh>)}},
      General::lowThreshold(),
      General::mergeType(),
      General::mergeDistance(),
      {line::NickProt::enable,
       {setting<&S::lineDetector, &S::LineDetector::nickEnable>,
        setting<&S::lineDetector, &S::LineDetector::protEnable>},
       {},
       {&convertLineNickProt, "nick-and-prot list"}},
      {line::Width::enable,
       {setting<&S::lineDetector, &S::LineDetector::minSizeEnable>,
        setting<&S::lineDetector, &S::LineDetector::maxSizeEnable>},
       {T::value<Rule::kLength>(line::Width::minLineWidth,
                                entry<&S::lineDetector, &LineCriterion::minSizeAbsolute>)},
       {&convertLineWidths, "size list"}},
      {nullptr,
       {},
       {T::value<Rule::kFloat>(pg::lowFreqWHRatio,
                               setting<&S::polygonDetector, &S::PolygonDetector::lowFreqWHRatio>)}},
      {pg::LowFreq::enable,
       {setting<&S::polygonDetector, &S::PolygonDetector::lowFreqNickEnable>,
        setting<&S::polygonDetector, &S::PolygonDetector::lowFreqProtEnable>},
       {T::value<Rule::kLength>(pg::LowFreq::nick,
                                entry<&S::polygonDetector, &PolygonCriterion::lowFreqNick,
                                      &PolygonCriterion::Group::dis>),
        T::value<Rule::kLength>(pg::LowFreq::prot,
                                entry<&S::polygonDetector, &PolygonCriterion::lowFreqProt,
                                      &PolygonCriterion::Group::dis>)}},
      {pg::HighFreq::enable,
       {setting<&S::polygonDetector, &S::PolygonDetector::highFreqNickEnable>,
        setting<&S::polygonDetector, &S::PolygonDetector::highFreqProtEnable>},
       {T::value<Rule::kLength>(pg::HighFreq::nick,
                                entry<&S::polygonDetector, &PolygonCriterion::highFreqNick,
                                      &PolygonCriterion::Group::dis>),
        T::value<Rule::kLength>(pg::HighFreq::prot,
                                entry<&S::polygonDetector, &PolygonCriterion::highFreqProt,
                                      &PolygonCriterion::Group::dis>)}},
      {pg::Clearance::enable,
       {setting<&S::clearanceDetector, &S::ClearanceDetector::enable>},
       {T::value<Rule::kThousandth>(pg::Clearance::size,
                                    setting<&S::clearanceDetector, &S::ClearanceDetector::minSize>),
        T::range<Rule::kAsGiven>(pg::Clearance::tolerance,
                                 setting<&S::clearanceDetector, &S::ClearanceDetector::lower>,
                                 setting<&S::clearanceDetector, &S::ClearanceDetector::upper>)}},
      {pad::NickProt::enable,
       {setting<&S::circlePadDetector, &S::CirclePadDetector::nickEnable>,
        setting<&S::circlePadDetector, &S::CirclePadDetector::protEnable>},
       {},
       {&convertPadNickProt, "nick-and-prot list"}},
      {pad::Radius::enable,
       {setting<&S::circlePadDetector, &S::CirclePadDetector::minSizeEnable>,
        setting<&S::circlePadDetector, &S::CirclePadDetector::maxSizeEnable>},
       {},
       {&convertPadRadius, "size list"}},
      {smt::NickProt::enable,
       {setting<&S::rectangleDetector, &S::RectangleDetector::nickEnable>,
        setting<&S::rectangleDetector, &S::RectangleDetector::protEnable>},
       {},
       {&convertSmtNickProt, "nick-and-prot list"}},
      {filter::DrillFilter::enable,
       {setting<&S::drillMatcher, &S::DrillMatcher::drillFilterEnable>},
       {T::value<Rule::kLength>(
            filter::DrillFilter::conductorAbsolute,
            setting<&S::drillMatcher, &S::DrillMatcher::conductorDrillFilterAbsolute>),
        T::value<Rule::kFloat>(
            filter::DrillFilter::conductorRatio,
            setting<&S::drillMatcher, &S::DrillMatcher::conductorDrillFilterRatio>),
        T::value<Rule::kLength>(
            filter::DrillFilter::laminateAbsolute,
            setting<&S::drillMatcher, &S::DrillMatcher::laminateDrillFilterAbsolute>),
        T::value<Rule::kFloat>(
            filter::DrillFilter::laminateRatio,
            setting<&S::drillMatcher, &S::DrillMatcher::laminateDrillFilterRatio>)}},
      {nullptr,
       {},
       {T::range<Rule::kLength>(drill::detectDrillSizeRange,
                                setting<&S::drillDetector, &S::DrillDetector::minDrillRadius>,
                                setting<&S::drillDetector, &S::DrillDetector::maxDrillRadius>)}},
      {drill::Missing::enable, {setting<&S::drillDetector, &S::DrillDetector::missingEnable>}, {}},
      {drill::Size::enable,
       {setting<&S::drillDetector, &S::DrillDetector::radiusEnable>},
       {T::range<Rule::kFloat>(drill::Size::sizeRatioRange,
                               setting<&S::drillDetector, &S::DrillDetector::radiusLower>,
                               setting<&S::drillDetector, &S::DrillDetector::radiusUpper>)}},
      {drill::NickProt::enable,
       {setting<&S::drillDetector, &S::DrillDetector::nickProtEnable>},
       {T::value<Rule::kLength>(drill::NickProt::nickAbsolute,
                                setting<&S::drillDetector, &S::DrillDetector::nickAbsolute>),
        T::value<Rule::kFloat>(drill::NickProt::nickRatio,
                               setting<&S::drillDetector, &S::DrillDetector::nickRatio>),
        T::value<Rule::kLength>(drill::NickProt::protAbsolute,
                                setting<&S::drillDetector, &S::DrillDetector::protAbsolute>),
        T::value<Rule::kFloat>(drill::NickProt::protRatio,
                               setting<&S::drillDetector, &S::DrillDetector::protRatio>)}},
      {drill::Shift::enable,
       {setting<&S::drillDetector, &S::DrillDetector::shiftEnable>},
       {T::value<Rule::kLength>(drill::Shift::distance,
                                setting<&S::drillDetector, &S::DrillDetector::shiftThresh>)}},
      {drill::Breakage::enable,
       {setting<&S::drillDetector, &S::DrillDetector::breakageEnable>},
       {T::value<Rule::kLength>(drill::Breakage::distance,
                                setting<&S::drillDetector, &S::DrillDetector::breakageThresh>)}},
      {drill::RingThin::enable,
       {setting<&S::drillDetector, &S::DrillDetector::ringThinEnable>},
       {T::value<Rule::kLength>(drill::RingThin::distance,
                                setting<&S::drillDetector, &S::DrillDetector::ringThinThresh>)}},
      {drill::Island::enable,
       {setting<&S::drillDetector, &S::DrillDetector::islandEnable>},
       {T::value<Rule::kLength>(drill::Island::sizeAbsolute,
                                setting<&S::drillDetector, &S::DrillDetector::islandSizeAbsolute>),
        T::value<Rule::kFloat>(drill::Island::sizeRatio,
                               setting<&S::drillDetector, &S::DrillDetector::islandSizeRatio>)}},
      {drill::Block::enable,
       {setting<&S::drillDetector, &S::DrillDetector::blockEnable>},
       {T::value<Rule::kFloat>(drill::Block::areaRatio,
                               setting<&S::drillDetector, &S::DrillDetector::blockAreaRatio>)}},
      {nonCircleDrill::Missing::enable,
       {setting<&S::nonCircleDrillDetector, &S::NonCircleDrillDetector::missingEnable>},
       {}},
      {nonCircleDrill::NickProt::enable,
       {setting<&S::nonCircleDrillDetector, &S::NonCircleDrillDetector::nickProtEnable>},
       {T::value<Rule::kLength>(
            nonCircleDrill::NickProt::nickAbsolute,
            setting<&S::nonCircleDrillDetector, &S::NonCircleDrillDetector::nickAbsolute>),
        T::value<Rule::kLength>(
            nonCircleDrill::NickProt::protAbsolute,
            setting<&S::nonCircleDrillDetector, &S::NonCircleDrillDetector::protAbsolute>)}},
      {nonCircleDrill::Block::enable,
       {setting<&S::nonCircleDrillDetector, &S::NonCircleDrillDetector::blockEnable>},
       {T::value<Rule::kFloat>(
           nonCircleDrill::Block::areaRatio,
           setting<&S::nonCircleDrillDetector, &S::NonCircleDrillDetector::blockAreaRatio>)}},
  };
}

// Steps 3 and 6: the topology detector sees a defect kind only when both uncritical-filter
// switches are on, and then takes the smaller of the two sizes, the cosmetic one on a tie.
// The copy carries presence too.
void copySmaller(OptF& target, const OptF& cosmetic, const OptF& critical) {
  // An empty optional orders below every number, so a missing size on either side empties the
  // target. With cosmetic 0.08 and critical 0.05 the result is 0.05; with cosmetic empty and
  // critical 0.05 the test is false and the empty cosmetic is copied; with cosmetic 0.08 and
  // critical empty the test is true and the empty critical is copied.
  target = cosmetic > critical ? critical : cosmetic;
}

}  // namespace

// The table is built on the first call and shared by all later ones, so the rows must not depend
// on any particular config or settings object.
const ConversionTable<CopperUserConfig>& conversionTable() {
  // The rows are given together with the tree that the reader walks and the values for the learn
  // settings. Both use the same parameter tokens, so a new parameter needs its token, its place in
  // the tree and, if it is converted, a row.
  static const ConversionTable<CopperUserConfig> table(copperUserConfigTree(), buildSteps(),
                                                       General::learnValues());
  return table;
}

// The "Dishdown" row stores the address of this list and applyOxideLevels looks words up in it, so
// it has to outlive the table and is returned by reference to a static.
const std::vector<EnumWord>& oxideLevels() {
  // The numbers fall as the word gets stronger: "low" gives 90, "high" 70 and "veryhigh" 55. A
  // word added here reaches both the table row and the lookup.
  static const std::vector<EnumWord> levels = {{"low", 90}, {"high", 70}, {"veryhigh", 55}};
  return levels;
}

// The config parameter is unnamed because the inputs are the switches and sizes that the settings
// hold by the time this step runs.
void compareIslands(InspectSettings& settings, const CopperUserConfig&, const Report& report) {
  // Inside this function the local name hides the token namespace filter that the using directive
  // brings in.
  const auto& filter = settings.postProcessing.uncriticalFilter;
  // A switch that holds no value counts as off, so both must be present and true. Cosmetic on with
  // critical absent gives false.
  const bool enable =
      filter.cosmeticIslandEnable.value_or(false) && filter.criticalIslandEnable.value_or(false);
  // Written even when false, so that a true left in the settings from before does not survive.
  settings.topologyDetector.islandEnable = enable;
  report.wrote(&settings.topologyDetector.islandEnable);
  // With the detector off, the topology size is neither changed nor reported and keeps its earlier
  // value.
  if (!enable) return;
  copySmaller(topology(settings).island.size, filter.cosmeticIsland, filter.criticalIsland);
  report.wrote(&topology(settings).island.size);
}

// The pinhole counterpart of compareIslands, fed by the two pinhole rows and independent of the
// island result: islands may be on while pinholes are off.
void comparePinholes(InspectSettings& settings, const CopperUserConfig&, const Report& report) {
  const auto& filter = settings.postProcessing.uncriticalFilter;
  // Both switches are needed here as well; one alone leaves pinhole detection off, whatever sizes
  // are set.
  const bool enable =
      filter.cosmeticPinholeEnable.value_or(false) && filter.criticalPinholeEnable.value_or(false);
  settings.topologyDetector.pinholeEnable = enable;
  report.wrote(&settings.topologyDetector.pinholeEnable);
  // The switch has already been stored and reported at this point; just the size is skipped.
  if (!enable) return;
  copySmaller(topology(settings).pinhole.size, filter.cosmeticPinhole, filter.criticalPinhole);
  report.wrote(&topology(settings).pinhole.size);
}

// Spreads one word over four oxide-filter fields. It either sets all four to the same number or,
// when the node is unusable or the word unknown, leaves all four untouched and reports nothing.
void applyOxideLevels(InspectSettings& settings, const CopperUserConfig& config,
                      const Report& report) {
  // The token's kEnum kind matches the node type asked for here; changing one without the other
  // would make this conversion fail or stop taking effect.
  const auto senstivety = asEnumNode(drc::Dishdown::senstivety.read(config));
  if (!senstivety) return;
  // The lookup comes before any write, so an unlisted word such as "medium" cannot leave the
  // fields half updated.
  const auto level = wordValue(oxideLevels(), senstivety->value);
  if (!level) return;
  auto& oxide = settings.postProcessing.oxideFilter;
  // Pointers are listed because an initializer list cannot hold references, and copies would leave
  // the settings unchanged. For "high", each of the four becomes 70.
  for (OptF* field : {&oxide.circleNick, &oxide.lineNick, &oxide.pinhole, &oxide.polygonNick}) {
    *field = roundToFloat(*level);
    // Each field is reported under its own address, right after its assignment.
    report.wrote(field);
  }
}

// The range-list procedures rebuild the lists of the rank-0 entry.
// Sub: the tokens of the "Nick&Prot" sub-section read.
template <class Sub, typename Entry>
void rebuildNickProt(CriterionMap<Entry>& criterions, const CopperUserConfig& config,
                     float defaultDisAbsolute) {
  // Sub supplies nothing but tokens and cannot be deduced, so callers name it explicitly, while
  // Entry follows from the map. Pairing the tokens of one section with the criterions of another
  // detector would still compile, so check both when adding a caller.
  convertNickProtList(criterions, Sub::generalNick.read(config), Sub::generalProt.read(config),
                      Sub::nickProt.read(config), defaultDisAbsolute);
}

// Call this after the rebuild, since the rank-0 entry must already exist for at().
template <typename Entry>
void reportNickProt(const CriterionMap<Entry>& criterions, const Report& report) {
  // Bound by reference so that the reported addresses lie inside the settings; a copy would report
  // those of a local object.
  const Entry& entry = criterions.at(kScalarRank);
  report.wrote(&entry.nick);
  report.wrote(&entry.prot);
}

// Covers just the two size lists. The line's minSizeAbsolute is a separate field that the "Width"
// row converts as a plain value.
template <typename Entry>
void reportSizes(const CriterionMap<Entry>& criterions, const Report& report) {
  const Entry& entry = criterions.at(kScalarRank);
  report.wrote(&entry.minSize);
  report.wrote(&entry.maxSize);
}

// The default distance passed here is 0.03, a hundredth of the 3.0 that pads and SMT use, so the
// three callers cannot share one constant.
void convertLineNickProt(InspectSettings& settings, const CopperUserConfig& config,
                         const Report& report) {
  rebuildNickProt<line::NickProt>(settings.lineDetector.criterions, config, 0.03f);
  reportNickProt(settings.lineDetector.criterions, report);
}

// Handles the range list alone; minLineWidth belongs to the same sub-section but is converted by
// its row, not here.
void convertLineWidths(InspectSettings& settings, const CopperUserConfig& config,
                       const Report& report) {
  convertSizeList(settings.lineDetector.criterions, line::Width::widths.read(config));
  reportSizes(settings.lineDetector.criterions, report);
}

// Same path as for lines, with the circle-pad entry as target and 3.0 as the default distance.
void convertPadNickProt(InspectSettings& settings, const CopperUserConfig& config,
                        const Report& report) {
  rebuildNickProt<pad::NickProt>(settings.circlePadDetector.criterions, config, 3.0f);
  reportNickProt(settings.circlePadDetector.criterions, report);
}

// One "Radius" list supplies both the minimum and the maximum size list, which is why its row
// switches on both size checks with a single flag.
void convertPadRadius(InspectSettings& settings, const CopperUserConfig& config,
                      const Report& report) {
  convertSizeList(settings.circlePadDetector.criterions, pad::Radius::radius.read(config));
  reportSizes(settings.circlePadDetector.criterions, report);
}

// The SMT section writes to the rectangle detector, so its tokens and its target carry different
// names.
void convertSmtNickProt(InspectSettings& settings, const CopperUserConfig& config,
                        const Report& report) {
  rebuildNickProt<smt::NickProt>(settings.rectangleDetector.criterions, config, 3.0f);
  reportNickProt(settings.rectangleDetector.criterions, report);
}

}  // namespace paramtrans::convert::copper

namespace paramtrans::convert {

using settings::InspectSettings;
using settings::LearnSettings;

// Changes the caller's settings in place and leaves the config untouched.
void convertCopperUserConfig(InspectSettings& settings, const CopperUserConfig& config) {
  runConversion(copper::conversionTable(), settings, config);
}

// Uses the same table as the overload without learn settings, so a row added for inspection takes
// effect through both entry points.
void convertCopperUserConfig(InspectSettings& settings, LearnSettings& learn,
                             const CopperUserConfig& config) {
  runConversion(copper::conversionTable(), settings, learn, config);
}

}  // namespace paramtrans::convert
