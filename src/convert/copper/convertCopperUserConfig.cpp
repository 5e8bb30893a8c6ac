#include "convert/copper/convertCopperUserConfig.h"

#include "convert/copper/copperRangeLists.h"
#include "settings/numbers.h"
#include "usercfg/paramParser.h"

namespace copper {

namespace {

using Cfg = CopperUserConfig;
using S = InspectSettings;
using Use = ParamUse;
using Rule = ValueRule;
using OptF = std::optional<float>;
using OptD = std::optional<double>;
using OptI = std::optional<std::int32_t>;
using OptB = std::optional<bool>;

// The copper config gives lengths in thousandths of the settings' unit.
constexpr double kLengthScale = 1000.0;

// Rank-0 entries of the detectors whose criteria a Copper config sets.
TopologyCriterion& topology(S& s) {
  return s.topologyDetector.criterions[0];
}
PolygonCriterion& polygon(S& s) {
  return s.polygonDetector.criterions[0];
}

std::vector<Step> buildSteps() {
  return {
      {1,
       "DRC",
       "CosmeticIsland",
       [](const Cfg& c) { return c.drc.cosmeticIsland.enable; },
       {{"PostProcessing.UncriticalFilter.cosmeticIslandEnable",
         [](S& s) -> OptB& { return s.postProcessing.uncriticalFilter.cosmeticIslandEnable; }}},
       {{"SizeAbsolute",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.drc.cosmeticIsland.sizeAbsolute; },
         Rule::kLengthToFloat,
         {{"PostProcessing.UncriticalFilter.cosmeticIsland",
           [](S& s) -> OptF& { return s.postProcessing.uncriticalFilter.cosmeticIsland; }}}}}},
      {2,
       "DRC",
       "CriticalIsland",
       [](const Cfg& c) { return c.drc.criticalIsland.enable; },
       {{"PostProcessing.UncriticalFilter.criticalIslandEnable",
         [](S& s) -> OptB& { return s.postProcessing.uncriticalFilter.criticalIslandEnable; }}},
       {{"SizeAbsolute",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.drc.criticalIsland.sizeAbsolute; },
         Rule::kLengthToFloat,
         {{"PostProcessing.UncriticalFilter.criticalIsland",
           [](S& s) -> OptF& { return s.postProcessing.uncriticalFilter.criticalIsland; }}}}}},
      {3, "DRC", nullptr, nullptr, {}, {}, &compareIslands, "island comparison"},
      {4,
       "DRC",
       "CosmeticPinhole",
       [](const Cfg& c) { return c.drc.cosmeticPinhole.enable; },
       {{"PostProcessing.UncriticalFilter.cosmeticPinholeEnable",
         [](S& s) -> OptB& { return s.postProcessing.uncriticalFilter.cosmeticPinholeEnable; }}},
       {{"SizeAbsolute",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.drc.cosmeticPinhole.sizeAbsolute; },
         Rule::kLengthToFloat,
         {{"PostProcessing.UncriticalFilter.cosmeticPinhole",
           [](S& s) -> OptF& { return s.postProcessing.uncriticalFilter.cosmeticPinhole; }}}}}},
      {5,
       "DRC",
       "CriticalPinhole",
       [](const Cfg& c) { return c.drc.criticalPinhole.enable; },
       {{"PostProcessing.UncriticalFilter.criticalPinholeEnable",
         [](S& s) -> OptB& { return s.postProcessing.uncriticalFilter.criticalPinholeEnable; }}},
       {{"SizeAbsolute",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.drc.criticalPinhole.sizeAbsolute; },
         Rule::kLengthToFloat,
         {{"PostProcessing.UncriticalFilter.criticalPinhole",
           [](S& s) -> OptF& { return s.postProcessing.uncriticalFilter.criticalPinhole; }}}}}},
      {6, "DRC", nullptr, nullptr, {}, {}, &comparePinholes, "pinhole comparison"},
      {7,
       "DRC",
       "Space",
       [](const Cfg& c) { return c.drc.space.enable; },
       {{"SpacingDetector.enable", [](S& s) -> OptB& { return s.spacingDetector.enable; }}},
       {{"MinimumSpace",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.drc.space.minimumSpace; },
         Rule::kLengthToFloat,
         {{"SpacingDetector.criterions[0].distance",
           [](S& s) -> OptF& { return s.spacingDetector.criterions[0].distance; }}}}}},
      {8,
       "DRC",
       "Dishdown",
       [](const Cfg& c) { return c.drc.dishdown.enable; },
       {},
       {},
       &applyOxideLevels,
       "oxide-filter levels"},
      {9,
       "General",
       nullptr,
       nullptr,
       {},
       {{"ContourizeHighThreshold",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.general.contourizeHighThreshold; },
         Rule::kThroughFloat,
         {{"Binarization.multiHighThresh",
           [](S& s) -> OptD& { return s.binarization.multiHighThresh; }}}}}},
      {10,
       "General",
       nullptr,
       nullptr,
       {},
       {{"ContourizeMiddleThreshold",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.general.contourizeMiddleThreshold; },
         Rule::kThroughFloat,
         {{"Binarization.relativeLowThresh",
           [](S& s) -> OptD& { return s.binarization.relativeLowThresh; }}}}}},
      {11,
       "General",
       nullptr,
       nullptr,
       {},
       {{"ContourizeLowThreshold",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.general.contourizeLowThreshold; },
         Rule::kThroughFloat,
         {{"Binarization.multiLowThresh",
           [](S& s) -> OptD& { return s.binarization.multiLowThresh; }}}}}},
      {12,
       "General",
       nullptr,
       nullptr,
       {},
       {{"MergeType",
         Use::kEnum,
         [](const Cfg& c) -> const ParamNodePtr& { return c.general.mergeType; },
         Rule::kWord,
         {{"Summerize.mode", [](S& s) -> OptI& { return s.summerize.mode; }}},
         mergeTypeWords()}}},
      {13,
       "General",
       nullptr,
       nullptr,
       {},
       {{"MergeDistance",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.general.mergeDistance; },
         Rule::kLengthAsDouble,
         {{"Summerize.distance", [](S& s) -> OptD& { return s.summerize.distance; }}}}}},
      {14,
       "Line",
       "Nick&Prot",
       [](const Cfg& c) { return c.line.nickProt.enable; },
       {{"LineDetector.nickEnable", [](S& s) -> OptB& { return s.lineDetector.nickEnable; }},
        {"LineDetector.protEnable", [](S& s) -> OptB& { return s.lineDetector.protEnable; }}},
       {},
       &convertLineNickProt,
       "nick-and-prot list"},
      {15,
       "Line",
       "Width",
       [](const Cfg& c) { return c.line.width.enable; },
       {{"LineDetector.minSizeEnable", [](S& s) -> OptB& { return s.lineDetector.minSizeEnable; }},
        {"LineDetector.maxSizeEnable", [](S& s) -> OptB& { return s.lineDetector.maxSizeEnable; }}},
       {{"MinLineWidth",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.line.width.minLineWidth; },
         Rule::kLengthToFloat,
         {{"LineDetector.criterions[0].minSizeAbsolute",
           [](S& s) -> OptF& { return s.lineDetector.criterions[0].minSizeAbsolute; }}}}},
       &convertLineWidths,
       "size list"},
      {16,
       "P&G",
       nullptr,
       nullptr,
       {},
       {{"LowFreqWHRatio",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.pg.lowFreqWHRatio; },
         Rule::kRatioToFloat,
         {{"PolygonDetector.lowFreqWHRatio",
           [](S& s) -> OptF& { return s.polygonDetector.lowFreqWHRatio; }}}}}},
      {17,
       "P&G",
       "LowFreq",
       [](const Cfg& c) { return c.pg.lowFreq.enable; },
       {{"PolygonDetector.lowFreqNickEnable",
         [](S& s) -> OptB& { return s.polygonDetector.lowFreqNickEnable; }},
        {"PolygonDetector.lowFreqProtEnable",
         [](S& s) -> OptB& { return s.polygonDetector.lowFreqProtEnable; }}},
       {{"Nick",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.pg.lowFreq.nick; },
         Rule::kLengthToFloat,
         {{"PolygonDetector.criterions[0].lowFreqNick.dis",
           [](S& s) -> OptF& { return polygon(s).lowFreqNick.dis; }}}},
        {"Prot",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.pg.lowFreq.prot; },
         Rule::kLengthToFloat,
         {{"PolygonDetector.criterions[0].lowFreqProt.dis",
           [](S& s) -> OptF& { return polygon(s).lowFreqProt.dis; }}}}}},
      {18,
       "P&G",
       "HighFreq",
       [](const Cfg& c) { return c.pg.highFreq.enable; },
       {{"PolygonDetector.highFreqNickEnable",
         [](S& s) -> OptB& { return s.polygonDetector.highFreqNickEnable; }},
        {"PolygonDetector.highFreqProtEnable",
         [](S& s) -> OptB& { return s.polygonDetector.highFreqProtEnable; }}},
       {{"Nick",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.pg.highFreq.nick; },
         Rule::kLengthToFloat,
         {{"PolygonDetector.criterions[0].highFreqNick.dis",
           [](S& s) -> OptF& { return polygon(s).highFreqNick.dis; }}}},
        {"Prot",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.pg.highFreq.prot; },
         Rule::kLengthToFloat,
         {{"PolygonDetector.criterions[0].highFreqProt.dis",
           [](S& s) -> OptF& { return polygon(s).highFreqProt.dis; }}}}}},
      {19,
       "P&G",
       "Clearance",
       [](const Cfg& c) { return c.pg.clearance.enable; },
       {{"ClearanceDetector.enable", [](S& s) -> OptB& { return s.clearanceDetector.enable; }}},
       {{"Size",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.pg.clearance.size; },
         Rule::kLengthAsDouble,
         {{"ClearanceDetector.minSize",
           [](S& s) -> OptD& { return s.clearanceDetector.minSize; }}}},
        {"Tolerance",
         Use::kDoubleRange,
         [](const Cfg& c) -> const ParamNodePtr& { return c.pg.clearance.tolerance; },
         Rule::kAsGiven,
         {{"ClearanceDetector.lower", [](S& s) -> OptD& { return s.clearanceDetector.lower; }},
          {"ClearanceDetector.upper", [](S& s) -> OptD& { return s.clearanceDetector.upper; }}}}}},
      {20,
       "Pad",
       "Nick&Prot",
       [](const Cfg& c) { return c.pad.nickProt.enable; },
       {{"CirclePadDetector.nickEnable",
         [](S& s) -> OptB& { return s.circlePadDetector.nickEnable; }},
        {"CirclePadDetector.protEnable",
         [](S& s) -> OptB& { return s.circlePadDetector.protEnable; }}},
       {},
       &convertPadNickProt,
       "nick-and-prot list"},
      {21,
       "Pad",
       "Radius",
       [](const Cfg& c) { return c.pad.radius.enable; },
       {{"CirclePadDetector.minSizeEnable",
         [](S& s) -> OptB& { return s.circlePadDetector.minSizeEnable; }},
        {"CirclePadDetector.maxSizeEnable",
         [](S& s) -> OptB& { return s.circlePadDetector.maxSizeEnable; }}},
       {},
       &convertPadRadius,
       "size list"},
      {22,
       "SMT",
       "Nick&Prot",
       [](const Cfg& c) { return c.smt.nickProt.enable; },
       {{"RectangleDetector.nickEnable",
         [](S& s) -> OptB& { return s.rectangleDetector.nickEnable; }},
        {"RectangleDetector.protEnable",
         [](S& s) -> OptB& { return s.rectangleDetector.protEnable; }}},
       {},
       &convertSmtNickProt,
       "nick-and-prot list"},
      {23,
       "Filter",
       "DrillFilter",
       [](const Cfg& c) { return c.filter.drillFilter.enable; },
       {{"DrillMatcher.drillFilterEnable",
         [](S& s) -> OptB& { return s.drillMatcher.drillFilterEnable; }}},
       {{"ConductorAbsolute",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.filter.drillFilter.conductorAbsolute; },
         Rule::kLengthToFloat,
         {{"DrillMatcher.conductorDrillFilterAbsolute",
           [](S& s) -> OptF& { return s.drillMatcher.conductorDrillFilterAbsolute; }}}},
        {"ConductorRatio",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.filter.drillFilter.conductorRatio; },
         Rule::kRatioToFloat,
         {{"DrillMatcher.conductorDrillFilterRatio",
           [](S& s) -> OptF& { return s.drillMatcher.conductorDrillFilterRatio; }}}},
        {"LaminateAbsolute",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.filter.drillFilter.laminateAbsolute; },
         Rule::kLengthToFloat,
         {{"DrillMatcher.laminateDrillFilterAbsolute",
           [](S& s) -> OptF& { return s.drillMatcher.laminateDrillFilterAbsolute; }}}},
        {"LaminateRatio",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.filter.drillFilter.laminateRatio; },
         Rule::kRatioToFloat,
         {{"DrillMatcher.laminateDrillFilterRatio",
           [](S& s) -> OptF& { return s.drillMatcher.laminateDrillFilterRatio; }}}}}},
      {24,
       "Drill",
       nullptr,
       nullptr,
       {},
       {{"DetectDrillSizeRange",
         Use::kDoubleRange,
         [](const Cfg& c) -> const ParamNodePtr& { return c.drill.detectDrillSizeRange; },
         Rule::kLengthToFloat,
         {{"DrillDetector.minDrillRadius",
           [](S& s) -> OptF& { return s.drillDetector.minDrillRadius; }},
          {"DrillDetector.maxDrillRadius",
           [](S& s) -> OptF& { return s.drillDetector.maxDrillRadius; }}}}}},
      {25,
       "Drill",
       "Missing",
       [](const Cfg& c) { return c.drill.missing.enable; },
       {{"DrillDetector.missingEnable",
         [](S& s) -> OptB& { return s.drillDetector.missingEnable; }}},
       {}},
      {26,
       "Drill",
       "Size",
       [](const Cfg& c) { return c.drill.size.enable; },
       {{"DrillDetector.radiusEnable", [](S& s) -> OptB& { return s.drillDetector.radiusEnable; }}},
       {{"SizeRatioRange",
         Use::kDoubleRange,
         [](const Cfg& c) -> const ParamNodePtr& { return c.drill.size.sizeRatioRange; },
         Rule::kRatioToFloat,
         {{"DrillDetector.radiusLower", [](S& s) -> OptF& { return s.drillDetector.radiusLower; }},
          {"DrillDetector.radiusUpper",
           [](S& s) -> OptF& { return s.drillDetector.radiusUpper; }}}}}},
      {27,
       "Drill",
       "Nick&Prot",
       [](const Cfg& c) { return c.drill.nickProt.enable; },
       {{"DrillDetector.nickProtEnable",
         [](S& s) -> OptB& { return s.drillDetector.nickProtEnable; }}},
       {{"NickAbsolute",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.drill.nickProt.nickAbsolute; },
         Rule::kLengthToFloat,
         {{"DrillDetector.nickAbsolute",
           [](S& s) -> OptF& { return s.drillDetector.nickAbsolute; }}}},
        {"NickRatio",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.drill.nickProt.nickRatio; },
         Rule::kRatioToFloat,
         {{"DrillDetector.nickRatio", [](S& s) -> OptF& { return s.drillDetector.nickRatio; }}}},
        {"ProtAbsolute",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.drill.nickProt.protAbsolute; },
         Rule::kLengthToFloat,
         {{"DrillDetector.protAbsolute",
           [](S& s) -> OptF& { return s.drillDetector.protAbsolute; }}}},
        {"ProtRatio",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.drill.nickProt.protRatio; },
         Rule::kRatioToFloat,
         {{"DrillDetector.protRatio", [](S& s) -> OptF& { return s.drillDetector.protRatio; }}}}}},
      {28,
       "Drill",
       "Shift",
       [](const Cfg& c) { return c.drill.shift.enable; },
       {{"DrillDetector.shiftEnable", [](S& s) -> OptB& { return s.drillDetector.shiftEnable; }}},
       {{"Distance",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.drill.shift.distance; },
         Rule::kLengthToFloat,
         {{"DrillDetector.shiftThresh",
           [](S& s) -> OptF& { return s.drillDetector.shiftThresh; }}}}}},
      {29,
       "Drill",
       "Breakage",
       [](const Cfg& c) { return c.drill.breakage.enable; },
       {{"DrillDetector.breakageEnable",
         [](S& s) -> OptB& { return s.drillDetector.breakageEnable; }}},
       {{"Distance",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.drill.breakage.distance; },
         Rule::kLengthToFloat,
         {{"DrillDetector.breakageThresh",
           [](S& s) -> OptF& { return s.drillDetector.breakageThresh; }}}}}},
      {30,
       "Drill",
       "RingThin",
       [](const Cfg& c) { return c.drill.ringThin.enable; },
       {{"DrillDetector.ringThinEnable",
         [](S& s) -> OptB& { return s.drillDetector.ringThinEnable; }}},
       {{"Distance",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.drill.ringThin.distance; },
         Rule::kLengthToFloat,
         {{"DrillDetector.ringThinThresh",
           [](S& s) -> OptF& { return s.drillDetector.ringThinThresh; }}}}}},
      {31,
       "Drill",
       "Island",
       [](const Cfg& c) { return c.drill.island.enable; },
       {{"DrillDetector.islandEnable", [](S& s) -> OptB& { return s.drillDetector.islandEnable; }}},
       {{"SizeAbsolute",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.drill.island.sizeAbsolute; },
         Rule::kLengthToFloat,
         {{"DrillDetector.islandSizeAbsolute",
           [](S& s) -> OptF& { return s.drillDetector.islandSizeAbsolute; }}}},
        {"SizeRatio",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.drill.island.sizeRatio; },
         Rule::kRatioToFloat,
         {{"DrillDetector.islandSizeRatio",
           [](S& s) -> OptF& { return s.drillDetector.islandSizeRatio; }}}}}},
      {32,
       "Drill",
       "Block",
       [](const Cfg& c) { return c.drill.block.enable; },
       {{"DrillDetector.blockEnable", [](S& s) -> OptB& { return s.drillDetector.blockEnable; }}},
       {{"AreaRatio",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.drill.block.areaRatio; },
         Rule::kRatioToFloat,
         {{"DrillDetector.blockAreaRatio",
           [](S& s) -> OptF& { return s.drillDetector.blockAreaRatio; }}}}}},
      {33,
       "NonCircleDrill",
       "Missing",
       [](const Cfg& c) { return c.nonCircleDrill.missing.enable; },
       {{"NonCircleDrillDetector.missingEnable",
         [](S& s) -> OptB& { return s.nonCircleDrillDetector.missingEnable; }}},
       {}},
      {34,
       "NonCircleDrill",
       "Nick&Prot",
       [](const Cfg& c) { return c.nonCircleDrill.nickProt.enable; },
       {{"NonCircleDrillDetector.nickProtEnable",
         [](S& s) -> OptB& { return s.nonCircleDrillDetector.nickProtEnable; }}},
       {{"NickAbsolute",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.nonCircleDrill.nickProt.nickAbsolute; },
         Rule::kLengthToFloat,
         {{"NonCircleDrillDetector.nickAbsolute",
           [](S& s) -> OptF& { return s.nonCircleDrillDetector.nickAbsolute; }}}},
        {"ProtAbsolute",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.nonCircleDrill.nickProt.protAbsolute; },
         Rule::kLengthToFloat,
         {{"NonCircleDrillDetector.protAbsolute",
           [](S& s) -> OptF& { return s.nonCircleDrillDetector.protAbsolute; }}}}}},
      {35,
       "NonCircleDrill",
       "Block",
       [](const Cfg& c) { return c.nonCircleDrill.block.enable; },
       {{"NonCircleDrillDetector.blockEnable",
         [](S& s) -> OptB& { return s.nonCircleDrillDetector.blockEnable; }}},
       {{"AreaRatio",
         Use::kDouble,
         [](const Cfg& c) -> const ParamNodePtr& { return c.nonCircleDrill.block.areaRatio; },
         Rule::kRatioToFloat,
         {{"NonCircleDrillDetector.blockAreaRatio",
           [](S& s) -> OptF& { return s.nonCircleDrillDetector.blockAreaRatio; }}}}}},
  };
}

// The number a rule makes of a user value, before it is stored in its setting's type.
double ruleValue(ValueRule rule, double v) {
  switch (rule) {
    case ValueRule::kLengthToFloat:
    case ValueRule::kLengthAsDouble:
      return v / kLengthScale;
    case ValueRule::kThroughFloat:
      return roundThroughFloat(v);
    case ValueRule::kRatioToFloat:
    case ValueRule::kAsGiven:
    case ValueRule::kWord:
      break;
  }
  return v;
}

void store(S& settings, const ValueTarget& target, double x) {
  struct Store {
    S& settings;
    double x;
    void operator()(FloatField field) const { field(settings) = roundToFloat(x); }
    void operator()(DoubleField field) const { field(settings) = x; }
    void operator()(Int32Field field) const { field(settings) = clampToInt32(x); }
  };
  std::visit(Store{settings, x}, target.field);
}

void applyValue(S& settings, const Cfg& config, const ValueStep& value) {
  const ParamNodePtr& node = value.node(config);
  switch (value.use) {
    case ParamUse::kDouble:
      if (const auto d = asDoubleNode(node)) {
        store(settings, value.targets.at(0), ruleValue(value.rule, d->value));
      }
      break;
    case ParamUse::kDoubleRange:
      if (const auto r = asDoubleRangeNode(node)) {
        store(settings, value.targets.at(0), ruleValue(value.rule, r->low));
        store(settings, value.targets.at(1), ruleValue(value.rule, r->high));
      }
      break;
    case ParamUse::kEnum:
      if (const auto e = asEnumNode(node)) {
        if (const auto word = wordValue(value.words, e->value)) {
          for (const ValueTarget& target : value.targets) store(settings, target, *word);
        }
      }
      break;
    case ParamUse::kRankedList:
    case ParamUse::kRangeList:
    case ParamUse::kUnused:
      break;
  }
}

// Steps 3 and 6: the topology detector sees a defect kind only when both uncritical-filter
// switches are on, and then takes the smaller of the two sizes, the cosmetic one on a tie.
// The copy carries presence too.
void copySmaller(OptF& target, const OptF& cosmetic, const OptF& critical) {
  target = cosmetic > critical ? critical : cosmetic;
}

}  // namespace

const std::vector<Step>& conversionSteps() {
  static const std::vector<Step> steps = buildSteps();
  return steps;
}

void applyStep(InspectSettings& settings, const CopperUserConfig& config, const Step& step) {
  const bool flag = step.flag == nullptr || step.flag(config);
  for (const SwitchTarget& sw : step.switches) sw.field(settings) = flag;
  if (!flag) return;
  if (step.procedure != nullptr) step.procedure(settings, config);
  for (const ValueStep& value : step.values) applyValue(settings, config, value);
}

const std::vector<EnumWord>& oxideLevels() {
  static const std::vector<EnumWord> levels = {{"low", 90}, {"high", 70}, {"veryhigh", 55}};
  return levels;
}

void compareIslands(InspectSettings& settings, const CopperUserConfig&) {
  const auto& filter = settings.postProcessing.uncriticalFilter;
  const bool enable =
      filter.cosmeticIslandEnable.value_or(false) && filter.criticalIslandEnable.value_or(false);
  settings.topologyDetector.islandEnable = enable;
  if (enable)
    copySmaller(topology(settings).island.size, filter.cosmeticIsland, filter.criticalIsland);
}

void comparePinholes(InspectSettings& settings, const CopperUserConfig&) {
  const auto& filter = settings.postProcessing.uncriticalFilter;
  const bool enable =
      filter.cosmeticPinholeEnable.value_or(false) && filter.criticalPinholeEnable.value_or(false);
  settings.topologyDetector.pinholeEnable = enable;
  if (enable) {
    copySmaller(topology(settings).pinhole.size, filter.cosmeticPinhole, filter.criticalPinhole);
  }
}

void applyOxideLevels(InspectSettings& settings, const CopperUserConfig& config) {
  const auto senstivety = asEnumNode(config.drc.dishdown.senstivety);
  if (!senstivety) return;
  const auto level = wordValue(oxideLevels(), senstivety->value);
  if (!level) return;
  auto& oxide = settings.postProcessing.oxideFilter;
  for (OptF* field : {&oxide.circleNick, &oxide.lineNick, &oxide.pinhole, &oxide.polygonNick}) {
    *field = roundToFloat(*level);
  }
}

void convertLineNickProt(InspectSettings& settings, const CopperUserConfig& config) {
  const auto& p = config.line.nickProt;
  convertNickProtList(settings.lineDetector.criterions, p.generalNick, p.generalProt, p.nickProt,
                      0.03f);
}

void convertLineWidths(InspectSettings& settings, const CopperUserConfig& config) {
  convertSizeList(settings.lineDetector.criterions, config.line.width.widths);
}

void convertPadNickProt(InspectSettings& settings, const CopperUserConfig& config) {
  const auto& p = config.pad.nickProt;
  convertNickProtList(settings.circlePadDetector.criterions, p.generalNick, p.generalProt,
                      p.nickProt, 3.0f);
}

void convertPadRadius(InspectSettings& settings, const CopperUserConfig& config) {
  convertSizeList(settings.circlePadDetector.criterions, config.pad.radius.radius);
}

void convertSmtNickProt(InspectSettings& settings, const CopperUserConfig& config) {
  const auto& p = config.smt.nickProt;
  convertNickProtList(settings.rectangleDetector.criterions, p.generalNick, p.generalProt,
                      p.nickProt, 3.0f);
}

}  // namespace copper

void convertCopperUserConfig(InspectSettings& settings, const CopperUserConfig& config) {
  for (const copper::Step& step : copper::conversionSteps())
    copper::applyStep(settings, config, step);
}
