#include "convert/copper/convertCopperUserConfig.h"

#include "convert/copper/copperRangeLists.h"
#include "convert/generalSteps.h"
#include "settings/numbers.h"
#include "usercfg/paramParser.h"

namespace paramtrans::convert::copper {

namespace {

using Cfg = CopperUserConfig;
using S = InspectSettings;
using T = TableOf<Cfg>;
using General = GeneralSteps<Cfg>;
using UF = S::PostProcessing::UncriticalFilter;
using OptF = std::optional<float>;

constexpr auto kUncritical = &S::PostProcessing::uncriticalFilter;
constexpr auto kPost = &S::postProcessing;

// Rank-0 entries of the detectors whose criteria a Copper config sets.
TopologyCriterion& topology(S& s) {
  return s.topologyDetector.criterions[kScalarRank];
}

std::vector<Step<Cfg>> buildSteps() {
  return {
      {[](const Cfg& c) -> const bool& { return c.drc.cosmeticIsland.enable; },
       {setting<kPost, kUncritical, &UF::cosmeticIslandEnable>},
       {T::value<Rule::kLength>(
           [](const Cfg& c) -> const ParamNodePtr& { return c.drc.cosmeticIsland.sizeAbsolute; },
           setting<kPost, kUncritical, &UF::cosmeticIsland>)}},
      {[](const Cfg& c) -> const bool& { return c.drc.criticalIsland.enable; },
       {setting<kPost, kUncritical, &UF::criticalIslandEnable>},
       {T::value<Rule::kLength>(
           [](const Cfg& c) -> const ParamNodePtr& { return c.drc.criticalIsland.sizeAbsolute; },
           setting<kPost, kUncritical, &UF::criticalIsland>)}},
      {nullptr, {}, {}, {&compareIslands, "island comparison"}},
      {[](const Cfg& c) -> const bool& { return c.drc.cosmeticPinhole.enable; },
       {setting<kPost, kUncritical, &UF::cosmeticPinholeEnable>},
       {T::value<Rule::kLength>(
           [](const Cfg& c) -> const ParamNodePtr& { return c.drc.cosmeticPinhole.sizeAbsolute; },
           setting<kPost, kUncritical, &UF::cosmeticPinhole>)}},
      {[](const Cfg& c) -> const bool& { return c.drc.criticalPinhole.enable; },
       {setting<kPost, kUncritical, &UF::criticalPinholeEnable>},
       {T::value<Rule::kLength>(
           [](const Cfg& c) -> const ParamNodePtr& { return c.drc.criticalPinhole.sizeAbsolute; },
           setting<kPost, kUncritical, &UF::criticalPinhole>)}},
      {nullptr, {}, {}, {&comparePinholes, "pinhole comparison"}},
      {[](const Cfg& c) -> const bool& { return c.drc.space.enable; },
       {setting<&S::spacingDetector, &S::SpacingDetector::enable>},
       {T::value<Rule::kLength>(
           [](const Cfg& c) -> const ParamNodePtr& { return c.drc.space.minimumSpace; },
           entry<&S::spacingDetector, &SpacingCriterion::distance>)}},
      {[](const Cfg& c) -> const bool& { return c.drc.dishdown.enable; },
       {},
       {},
       {&applyOxideLevels, "oxide-filter levels", &oxideLevels()}},
      General::highThreshold(),
      {nullptr,
       {},
       {T::value<Rule::kThroughFloat>(
           [](const Cfg& c) -> const ParamNodePtr& { return c.general.contourizeMiddleThreshold; },
           setting<&S::binarization, &S::Binarization::relativeLowThresh>)}},
      General::lowThreshold(),
      General::mergeType(),
      General::mergeDistance(),
      {[](const Cfg& c) -> const bool& { return c.line.nickProt.enable; },
       {setting<&S::lineDetector, &S::LineDetector::nickEnable>,
        setting<&S::lineDetector, &S::LineDetector::protEnable>},
       {},
       {&convertLineNickProt, "nick-and-prot list"}},
      {[](const Cfg& c) -> const bool& { return c.line.width.enable; },
       {setting<&S::lineDetector, &S::LineDetector::minSizeEnable>,
        setting<&S::lineDetector, &S::LineDetector::maxSizeEnable>},
       {T::value<Rule::kLength>(
           [](const Cfg& c) -> const ParamNodePtr& { return c.line.width.minLineWidth; },
           entry<&S::lineDetector, &LineCriterion::minSizeAbsolute>)},
       {&convertLineWidths, "size list"}},
      {nullptr,
       {},
       {T::value<Rule::kFloat>(
           [](const Cfg& c) -> const ParamNodePtr& { return c.pg.lowFreqWHRatio; },
           setting<&S::polygonDetector, &S::PolygonDetector::lowFreqWHRatio>)}},
      {[](const Cfg& c) -> const bool& { return c.pg.lowFreq.enable; },
       {setting<&S::polygonDetector, &S::PolygonDetector::lowFreqNickEnable>,
        setting<&S::polygonDetector, &S::PolygonDetector::lowFreqProtEnable>},
       {T::value<Rule::kLength>(
            [](const Cfg& c) -> const ParamNodePtr& { return c.pg.lowFreq.nick; },
            entry<&S::polygonDetector, &PolygonCriterion::lowFreqNick,
                  &PolygonCriterion::Group::dis>),
        T::value<Rule::kLength>(
            [](const Cfg& c) -> const ParamNodePtr& { return c.pg.lowFreq.prot; },
            entry<&S::polygonDetector, &PolygonCriterion::lowFreqProt,
                  &PolygonCriterion::Group::dis>)}},
      {[](const Cfg& c) -> const bool& { return c.pg.highFreq.enable; },
       {setting<&S::polygonDetector, &S::PolygonDetector::highFreqNickEnable>,
        setting<&S::polygonDetector, &S::PolygonDetector::highFreqProtEnable>},
       {T::value<Rule::kLength>(
            [](const Cfg& c) -> const ParamNodePtr& { return c.pg.highFreq.nick; },
            entry<&S::polygonDetector, &PolygonCriterion::highFreqNick,
                  &PolygonCriterion::Group::dis>),
        T::value<Rule::kLength>(
            [](const Cfg& c) -> const ParamNodePtr& { return c.pg.highFreq.prot; },
            entry<&S::polygonDetector, &PolygonCriterion::highFreqProt,
                  &PolygonCriterion::Group::dis>)}},
      {[](const Cfg& c) -> const bool& { return c.pg.clearance.enable; },
       {setting<&S::clearanceDetector, &S::ClearanceDetector::enable>},
       {T::value<Rule::kThousandth>(
            [](const Cfg& c) -> const ParamNodePtr& { return c.pg.clearance.size; },
            setting<&S::clearanceDetector, &S::ClearanceDetector::minSize>),
        T::range<Rule::kAsGiven>(
            [](const Cfg& c) -> const ParamNodePtr& { return c.pg.clearance.tolerance; },
            setting<&S::clearanceDetector, &S::ClearanceDetector::lower>,
            setting<&S::clearanceDetector, &S::ClearanceDetector::upper>)}},
      {[](const Cfg& c) -> const bool& { return c.pad.nickProt.enable; },
       {setting<&S::circlePadDetector, &S::CirclePadDetector::nickEnable>,
        setting<&S::circlePadDetector, &S::CirclePadDetector::protEnable>},
       {},
       {&convertPadNickProt, "nick-and-prot list"}},
      {[](const Cfg& c) -> const bool& { return c.pad.radius.enable; },
       {setting<&S::circlePadDetector, &S::CirclePadDetector::minSizeEnable>,
        setting<&S::circlePadDetector, &S::CirclePadDetector::maxSizeEnable>},
       {},
       {&convertPadRadius, "size list"}},
      {[](const Cfg& c) -> const bool& { return c.smt.nickProt.enable; },
       {setting<&S::rectangleDetector, &S::RectangleDetector::nickEnable>,
        setting<&S::rectangleDetector, &S::RectangleDetector::protEnable>},
       {},
       {&convertSmtNickProt, "nick-and-prot list"}},
      {[](const Cfg& c) -> const bool& { return c.filter.drillFilter.enable; },
       {setting<&S::drillMatcher, &S::DrillMatcher::drillFilterEnable>},
       {T::value<Rule::kLength>(
            [](const Cfg& c) -> const ParamNodePtr& {
              return c.filter.drillFilter.conductorAbsolute;
            },
            setting<&S::drillMatcher, &S::DrillMatcher::conductorDrillFilterAbsolute>),
        T::value<Rule::kFloat>(
            [](const Cfg& c) -> const ParamNodePtr& { return c.filter.drillFilter.conductorRatio; },
            setting<&S::drillMatcher, &S::DrillMatcher::conductorDrillFilterRatio>),
        T::value<Rule::kLength>(
            [](const Cfg& c) -> const ParamNodePtr& {
              return c.filter.drillFilter.laminateAbsolute;
            },
            setting<&S::drillMatcher, &S::DrillMatcher::laminateDrillFilterAbsolute>),
        T::value<Rule::kFloat>(
            [](const Cfg& c) -> const ParamNodePtr& { return c.filter.drillFilter.laminateRatio; },
            setting<&S::drillMatcher, &S::DrillMatcher::laminateDrillFilterRatio>)}},
      {nullptr,
       {},
       {T::range<Rule::kLength>(
           [](const Cfg& c) -> const ParamNodePtr& { return c.drill.detectDrillSizeRange; },
           setting<&S::drillDetector, &S::DrillDetector::minDrillRadius>,
           setting<&S::drillDetector, &S::DrillDetector::maxDrillRadius>)}},
      {[](const Cfg& c) -> const bool& { return c.drill.missing.enable; },
       {setting<&S::drillDetector, &S::DrillDetector::missingEnable>},
       {}},
      {[](const Cfg& c) -> const bool& { return c.drill.size.enable; },
       {setting<&S::drillDetector, &S::DrillDetector::radiusEnable>},
       {T::range<Rule::kFloat>(
           [](const Cfg& c) -> const ParamNodePtr& { return c.drill.size.sizeRatioRange; },
           setting<&S::drillDetector, &S::DrillDetector::radiusLower>,
           setting<&S::drillDetector, &S::DrillDetector::radiusUpper>)}},
      {[](const Cfg& c) -> const bool& { return c.drill.nickProt.enable; },
       {setting<&S::drillDetector, &S::DrillDetector::nickProtEnable>},
       {T::value<Rule::kLength>(
            [](const Cfg& c) -> const ParamNodePtr& { return c.drill.nickProt.nickAbsolute; },
            setting<&S::drillDetector, &S::DrillDetector::nickAbsolute>),
        T::value<Rule::kFloat>(
            [](const Cfg& c) -> const ParamNodePtr& { return c.drill.nickProt.nickRatio; },
            setting<&S::drillDetector, &S::DrillDetector::nickRatio>),
        T::value<Rule::kLength>(
            [](const Cfg& c) -> const ParamNodePtr& { return c.drill.nickProt.protAbsolute; },
            setting<&S::drillDetector, &S::DrillDetector::protAbsolute>),
        T::value<Rule::kFloat>(
            [](const Cfg& c) -> const ParamNodePtr& { return c.drill.nickProt.protRatio; },
            setting<&S::drillDetector, &S::DrillDetector::protRatio>)}},
      {[](const Cfg& c) -> const bool& { return c.drill.shift.enable; },
       {setting<&S::drillDetector, &S::DrillDetector::shiftEnable>},
       {T::value<Rule::kLength>(
           [](const Cfg& c) -> const ParamNodePtr& { return c.drill.shift.distance; },
           setting<&S::drillDetector, &S::DrillDetector::shiftThresh>)}},
      {[](const Cfg& c) -> const bool& { return c.drill.breakage.enable; },
       {setting<&S::drillDetector, &S::DrillDetector::breakageEnable>},
       {T::value<Rule::kLength>(
           [](const Cfg& c) -> const ParamNodePtr& { return c.drill.breakage.distance; },
           setting<&S::drillDetector, &S::DrillDetector::breakageThresh>)}},
      {[](const Cfg& c) -> const bool& { return c.drill.ringThin.enable; },
       {setting<&S::drillDetector, &S::DrillDetector::ringThinEnable>},
       {T::value<Rule::kLength>(
           [](const Cfg& c) -> const ParamNodePtr& { return c.drill.ringThin.distance; },
           setting<&S::drillDetector, &S::DrillDetector::ringThinThresh>)}},
      {[](const Cfg& c) -> const bool& { return c.drill.island.enable; },
       {setting<&S::drillDetector, &S::DrillDetector::islandEnable>},
       {T::value<Rule::kLength>(
            [](const Cfg& c) -> const ParamNodePtr& { return c.drill.island.sizeAbsolute; },
            setting<&S::drillDetector, &S::DrillDetector::islandSizeAbsolute>),
        T::value<Rule::kFloat>(
            [](const Cfg& c) -> const ParamNodePtr& { return c.drill.island.sizeRatio; },
            setting<&S::drillDetector, &S::DrillDetector::islandSizeRatio>)}},
      {[](const Cfg& c) -> const bool& { return c.drill.block.enable; },
       {setting<&S::drillDetector, &S::DrillDetector::blockEnable>},
       {T::value<Rule::kFloat>(
           [](const Cfg& c) -> const ParamNodePtr& { return c.drill.block.areaRatio; },
           setting<&S::drillDetector, &S::DrillDetector::blockAreaRatio>)}},
      {[](const Cfg& c) -> const bool& { return c.nonCircleDrill.missing.enable; },
       {setting<&S::nonCircleDrillDetector, &S::NonCircleDrillDetector::missingEnable>},
       {}},
      {[](const Cfg& c) -> const bool& { return c.nonCircleDrill.nickProt.enable; },
       {setting<&S::nonCircleDrillDetector, &S::NonCircleDrillDetector::nickProtEnable>},
       {T::value<Rule::kLength>(
            [](const Cfg& c) -> const ParamNodePtr& {
              return c.nonCircleDrill.nickProt.nickAbsolute;
            },
            setting<&S::nonCircleDrillDetector, &S::NonCircleDrillDetector::nickAbsolute>),
        T::value<Rule::kLength>(
            [](const Cfg& c) -> const ParamNodePtr& {
              return c.nonCircleDrill.nickProt.protAbsolute;
            },
            setting<&S::nonCircleDrillDetector, &S::NonCircleDrillDetector::protAbsolute>)}},
      {[](const Cfg& c) -> const bool& { return c.nonCircleDrill.block.enable; },
       {setting<&S::nonCircleDrillDetector, &S::NonCircleDrillDetector::blockEnable>},
       {T::value<Rule::kFloat>(
           [](const Cfg& c) -> const ParamNodePtr& { return c.nonCircleDrill.block.areaRatio; },
           setting<&S::nonCircleDrillDetector, &S::NonCircleDrillDetector::blockAreaRatio>)}},
  };
}

// Steps 3 and 6: the topology detector sees a defect kind only when both uncritical-filter
// switches are on, and then takes the smaller of the two sizes, the cosmetic one on a tie.
// The copy carries presence too.
void copySmaller(OptF& target, const OptF& cosmetic, const OptF& critical) {
  target = cosmetic > critical ? critical : cosmetic;
}

}  // namespace

const ConversionTable<CopperUserConfig>& conversionTable() {
  static const ConversionTable<CopperUserConfig> table(copperUserConfigTree(), buildSteps());
  return table;
}

const std::vector<EnumWord>& oxideLevels() {
  static const std::vector<EnumWord> levels = {{"low", 90}, {"high", 70}, {"veryhigh", 55}};
  return levels;
}

void compareIslands(InspectSettings& settings, const CopperUserConfig&, const Report& report) {
  const auto& filter = settings.postProcessing.uncriticalFilter;
  const bool enable =
      filter.cosmeticIslandEnable.value_or(false) && filter.criticalIslandEnable.value_or(false);
  settings.topologyDetector.islandEnable = enable;
  report.wrote(&settings.topologyDetector.islandEnable);
  if (!enable) return;
  copySmaller(topology(settings).island.size, filter.cosmeticIsland, filter.criticalIsland);
  report.wrote(&topology(settings).island.size);
}

void comparePinholes(InspectSettings& settings, const CopperUserConfig&, const Report& report) {
  const auto& filter = settings.postProcessing.uncriticalFilter;
  const bool enable =
      filter.cosmeticPinholeEnable.value_or(false) && filter.criticalPinholeEnable.value_or(false);
  settings.topologyDetector.pinholeEnable = enable;
  report.wrote(&settings.topologyDetector.pinholeEnable);
  if (!enable) return;
  copySmaller(topology(settings).pinhole.size, filter.cosmeticPinhole, filter.criticalPinhole);
  report.wrote(&topology(settings).pinhole.size);
}

void applyOxideLevels(InspectSettings& settings, const CopperUserConfig& config,
                      const Report& report) {
  const auto senstivety = asEnumNode(config.drc.dishdown.senstivety);
  if (!senstivety) return;
  const auto level = wordValue(oxideLevels(), senstivety->value);
  if (!level) return;
  auto& oxide = settings.postProcessing.oxideFilter;
  for (OptF* field : {&oxide.circleNick, &oxide.lineNick, &oxide.pinhole, &oxide.polygonNick}) {
    *field = roundToFloat(*level);
    report.wrote(field);
  }
}

// The range-list procedures rebuild the lists of the rank-0 entry.
template <typename Entry>
void reportNickProt(const CriterionMap<Entry>& criterions, const Report& report) {
  const Entry& entry = criterions.at(kScalarRank);
  report.wrote(&entry.nick);
  report.wrote(&entry.prot);
}

template <typename Entry>
void reportSizes(const CriterionMap<Entry>& criterions, const Report& report) {
  const Entry& entry = criterions.at(kScalarRank);
  report.wrote(&entry.minSize);
  report.wrote(&entry.maxSize);
}

void convertLineNickProt(InspectSettings& settings, const CopperUserConfig& config,
                         const Report& report) {
  const auto& p = config.line.nickProt;
  convertNickProtList(settings.lineDetector.criterions, p.generalNick, p.generalProt, p.nickProt,
                      0.03f);
  reportNickProt(settings.lineDetector.criterions, report);
}

void convertLineWidths(InspectSettings& settings, const CopperUserConfig& config,
                       const Report& report) {
  convertSizeList(settings.lineDetector.criterions, config.line.width.widths);
  reportSizes(settings.lineDetector.criterions, report);
}

void convertPadNickProt(InspectSettings& settings, const CopperUserConfig& config,
                        const Report& report) {
  const auto& p = config.pad.nickProt;
  convertNickProtList(settings.circlePadDetector.criterions, p.generalNick, p.generalProt,
                      p.nickProt, 3.0f);
  reportNickProt(settings.circlePadDetector.criterions, report);
}

void convertPadRadius(InspectSettings& settings, const CopperUserConfig& config,
                      const Report& report) {
  convertSizeList(settings.circlePadDetector.criterions, config.pad.radius.radius);
  reportSizes(settings.circlePadDetector.criterions, report);
}

void convertSmtNickProt(InspectSettings& settings, const CopperUserConfig& config,
                        const Report& report) {
  const auto& p = config.smt.nickProt;
  convertNickProtList(settings.rectangleDetector.criterions, p.generalNick, p.generalProt,
                      p.nickProt, 3.0f);
  reportNickProt(settings.rectangleDetector.criterions, report);
}

}  // namespace paramtrans::convert::copper

void convertCopperUserConfig(InspectSettings& settings, const CopperUserConfig& config) {
  paramtrans::convert::runConversion(paramtrans::convert::copper::conversionTable(), settings,
                                     config);
}
