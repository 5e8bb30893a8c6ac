#include <type_traits>

#include "convert/enumWords.h"
#include "convert/paper/PaperUserConfig.h"
#include "convert/paper/paperSteps.h"
#include "settings/numbers.h"
#include "text/asciiCase.h"

namespace {

using Cfg = PaperUserConfig;
using IS = InspectSettings;
using Rule = PaperValueRule;
using PG = PolygonCriterion;
using TC = TopologyCriterion;
using CP = CirclePadCriterion;
using LC = LineCriterion;
using AC = AnomalyColorCriterion;
using NP = NickProtElement;
using SE = SizeElement;

constexpr auto kPolygon = &IS::polygonDetector;
constexpr auto kTopology = &IS::topologyDetector;
constexpr auto kCirclePad = &IS::circlePadDetector;
constexpr auto kLine = &IS::lineDetector;
constexpr auto kAnomaly = &IS::anomalyColor;
constexpr auto kSpacing = &IS::spacingDetector;

template <auto Section, auto Field>
auto& setting(IS& s) {
  return (s.*Section).*Field;
}

// A field of the rank's entry, e.g. minSizeAbsolute.
template <auto Detector, auto Field>
auto& entryField(IS& s, std::int32_t rank) {
  return (s.*Detector).criterions[rank].*Field;
}

// A field of a group object of the rank's entry, e.g. island.size.
template <auto Detector, auto Group, auto Field>
auto& groupField(IS& s, std::int32_t rank) {
  return ((s.*Detector).criterions[rank].*Group).*Field;
}

// A field of the first element of a list of the rank's entry, e.g. nick[0].disAbsolute. The
// list is first left with exactly that element: a longer one is cut, an empty one gets an
// element with the list's element defaults.
template <auto Detector, auto List, auto Field>
auto& elementField(IS& s, std::int32_t rank) {
  auto& entry = (s.*Detector).criterions[rank];
  using Entry = std::decay_t<decltype(entry)>;
  auto& list = entry.*List;
  using Element = typename std::decay_t<decltype(list)>::value_type;
  if (list.size() > 1) list.erase(list.begin() + 1, list.end());
  if (list.empty()) {
    if constexpr (std::is_same_v<Element, NickProtElement>) {
      list.push_back(Entry::newNickProtElement());
    } else {
      list.push_back(Entry::newSizeElement());
    }
  }
  return list.front().*Field;
}

std::optional<std::int32_t> mergeMode(const std::string& text) {
  return wordValue(mergeTypeWords(), text);
}

// Writes value into the field when the field holds values of its type.
template <typename... Args>
void store(const PaperFieldRef<Args...>& field, const PaperValue& value, Args... args) {
  std::visit(
      [&](auto ref) {
        using Target = typename std::decay_t<decltype(ref(args...))>::value_type;
        if (const Target* typed = std::get_if<Target>(&value)) ref(args...) = *typed;
      },
      field);
}

void applyRankedList(IS& settings, const Cfg& config, const PaperRankedList& list) {
  const auto array = asArrayNode(list.node(config));
  if (!array) return;
  for (const ParamNodePtr& child : array->children) {
    const auto node = asDoubleNode(child);
    if (!node) continue;
    const std::int32_t rank = findRankValue(settings, node->rank);
    if (rank == kNoRankValue) continue;
    if (const auto value = paperRuleValue(list.rule, child)) {
      store<IS&, std::int32_t>(list.field, *value, settings, rank);
    }
  }
}

std::vector<PaperScalarStep> buildScalarSteps() {
  return {
      {"General", "ContourizeHighThreshold",
       [](const Cfg& c) -> const ParamNodePtr& { return c.general.contourizeHighThreshold; },
       ParamUse::kDouble, "Binarization.multiHighThresh", Rule::kFloatWidened,
       setting<&IS::binarization, &IS::Binarization::multiHighThresh>},
      {"General", "ContourizeLowThreshold",
       [](const Cfg& c) -> const ParamNodePtr& { return c.general.contourizeLowThreshold; },
       ParamUse::kDouble, "Binarization.multiLowThresh", Rule::kFloatWidened,
       setting<&IS::binarization, &IS::Binarization::multiLowThresh>},
      {"General", "MergeType",
       [](const Cfg& c) -> const ParamNodePtr& { return c.general.mergeType; }, ParamUse::kEnum,
       "Summerize.mode", Rule::kMergeType, setting<&IS::summerize, &IS::Summerize::mode>},
      {"General", "MergeDistance",
       [](const Cfg& c) -> const ParamNodePtr& { return c.general.mergeDistance; },
       ParamUse::kDouble, "Summerize.distance", Rule::kThousandth,
       setting<&IS::summerize, &IS::Summerize::distance>},
      {"PAndG", "LowFreqLWRatio",
       [](const Cfg& c) -> const ParamNodePtr& { return c.pAndG.lowFreqLWRatio; },
       ParamUse::kDouble, "PolygonDetector.lowFreqWHRatio", Rule::kFloat,
       setting<kPolygon, &IS::PolygonDetector::lowFreqWHRatio>},
  };
}

// The lists of one polygon sub-section, into one group of the polygon entry.
template <Cfg::WidthLengthArea Cfg::PAndG::*Sub, PG::Group PG::*Group>
std::vector<PaperRankedList> polygonLists(const char* dis, const char* length, const char* area) {
  return {
      {"Width", [](const Cfg& c) -> const ParamNodePtr& { return (c.pAndG.*Sub).width; }, dis,
       Rule::kLength, groupField<kPolygon, Group, &PG::Group::dis>},
      {"Length", [](const Cfg& c) -> const ParamNodePtr& { return (c.pAndG.*Sub).length; }, length,
       Rule::kLength, groupField<kPolygon, Group, &PG::Group::length>},
      {"Area", [](const Cfg& c) -> const ParamNodePtr& { return (c.pAndG.*Sub).area; }, area,
       Rule::kArea, groupField<kPolygon, Group, &PG::Group::area>},
  };
}

// The lists of a nick or prot sub-section of "Pad" or "Line", into the first element of one
// list of the detector's entry.
template <const Cfg::NickProt& (*Sub)(const Cfg&), auto Detector, auto List>
std::vector<PaperRankedList> nickProtLists(const char* disAbsolute, const char* disRatio,
                                           const char* length, const char* area) {
  return {
      {"WidthAbsolute", [](const Cfg& c) -> const ParamNodePtr& { return Sub(c).widthAbsolute; },
       disAbsolute, Rule::kLength, elementField<Detector, List, &NP::disAbsolute>},
      {"WidthRatio", [](const Cfg& c) -> const ParamNodePtr& { return Sub(c).widthRatio; },
       disRatio, Rule::kFloat, elementField<Detector, List, &NP::disRatio>},
      {"Length", [](const Cfg& c) -> const ParamNodePtr& { return Sub(c).length; }, length,
       Rule::kLength, elementField<Detector, List, &NP::length>},
      {"Area", [](const Cfg& c) -> const ParamNodePtr& { return Sub(c).area; }, area, Rule::kArea,
       elementField<Detector, List, &NP::area>},
  };
}

// The lists of an anomaly-colour sub-section, into one group of the anomaly-colour entry.
template <Cfg::AnomalyColor Cfg::Drc::*Sub, AC::Group AC::*Group>
std::vector<PaperRankedList> anomalyColorLists(const char* threshold, const char* size,
                                               const char* area) {
  return {
      {"Threshold", [](const Cfg& c) -> const ParamNodePtr& { return (c.drc.*Sub).threshold; },
       threshold, Rule::kTruncate, groupField<kAnomaly, Group, &AC::Group::threshold>},
      {"Size", [](const Cfg& c) -> const ParamNodePtr& { return (c.drc.*Sub).size; }, size,
       Rule::kLength, groupField<kAnomaly, Group, &AC::Group::size>},
      {"Area", [](const Cfg& c) -> const ParamNodePtr& { return (c.drc.*Sub).area; }, area,
       Rule::kArea, groupField<kAnomaly, Group, &AC::Group::area>},
  };
}

// The lists of "Island" or "Pinhole", into one group of the topology entry.
template <Cfg::SizeArea Cfg::Drc::*Sub, TC::Group TC::*Group>
std::vector<PaperRankedList> topologyLists(const char* size, const char* area) {
  return {
      {"Size", [](const Cfg& c) -> const ParamNodePtr& { return (c.drc.*Sub).size; }, size,
       Rule::kLength, groupField<kTopology, Group, &TC::Group::size>},
      {"Area", [](const Cfg& c) -> const ParamNodePtr& { return (c.drc.*Sub).area; }, area,
       Rule::kArea, groupField<kTopology, Group, &TC::Group::area>},
  };
}

const Cfg::NickProt& padNick(const Cfg& c) {
  return c.pad.nick;
}
const Cfg::NickProt& padProt(const Cfg& c) {
  return c.pad.prot;
}
const Cfg::NickProt& lineNick(const Cfg& c) {
  return c.line.nick;
}
const Cfg::NickProt& lineProt(const Cfg& c) {
  return c.line.prot;
}

std::vector<PaperSwitchStep> buildSwitchSteps() {
  return {
      {"PAndG", "LowFreqNick", [](const Cfg& c) { return c.pAndG.lowFreqNick.enable; },
       "PolygonDetector.lowFreqNickEnable",
       setting<kPolygon, &IS::PolygonDetector::lowFreqNickEnable>, "PolygonDetector.criterions",
       polygonLists<&Cfg::PAndG::lowFreqNick, &PG::lowFreqNick>(
           "lowFreqNick.dis", "lowFreqNick.length", "lowFreqNick.area")},
      {"PAndG", "LowFreqProt", [](const Cfg& c) { return c.pAndG.lowFreqProt.enable; },
       "PolygonDetector.lowFreqProtEnable",
       setting<kPolygon, &IS::PolygonDetector::lowFreqProtEnable>, "PolygonDetector.criterions",
       polygonLists<&Cfg::PAndG::lowFreqProt, &PG::lowFreqProt>(
           "lowFreqProt.dis", "lowFreqProt.length", "lowFreqProt.area")},
      {"PAndG", "HighFreqNick", [](const Cfg& c) { return c.pAndG.highFreqNick.enable; },
       "PolygonDetector.highFreqNickEnable",
       setting<kPolygon, &IS::PolygonDetector::highFreqNickEnable>, "PolygonDetector.criterions",
       polygonLists<&Cfg::PAndG::highFreqNick, &PG::highFreqNick>(
           "highFreqNick.dis", "highFreqNick.length", "highFreqNick.area")},
      {"PAndG", "HighFreqProt", [](const Cfg& c) { return c.pAndG.highFreqProt.enable; },
       "PolygonDetector.highFreqProtEnable",
       setting<kPolygon, &IS::PolygonDetector::highFreqProtEnable>, "PolygonDetector.criterions",
       polygonLists<&Cfg::PAndG::highFreqProt, &PG::highFreqProt>(
           "highFreqProt.dis", "highFreqProt.length", "highFreqProt.area")},
      {"DRC", "Island", [](const Cfg& c) { return c.drc.island.enable; },
       "TopologyDetector.islandEnable", setting<kTopology, &IS::TopologyDetector::islandEnable>,
       "TopologyDetector.criterions",
       topologyLists<&Cfg::Drc::island, &TC::island>("island.size", "island.area")},
      {"DRC", "Pinhole", [](const Cfg& c) { return c.drc.pinhole.enable; },
       "TopologyDetector.pinholeEnable", setting<kTopology, &IS::TopologyDetector::pinholeEnable>,
       "TopologyDetector.criterions",
       topologyLists<&Cfg::Drc::pinhole, &TC::pinhole>("pinhole.size", "pinhole.area")},
      {"Pad", "Nick", [](const Cfg& c) { return c.pad.nick.enable; },
       "CirclePadDetector.nickEnable", setting<kCirclePad, &IS::CirclePadDetector::nickEnable>,
       "CirclePadDetector.criterions",
       nickProtLists<padNick, kCirclePad, &CP::nick>("nick[0].disAbsolute", "nick[0].disRatio",
                                                     "nick[0].length", "nick[0].area")},
      {"Pad", "Prot", [](const Cfg& c) { return c.pad.prot.enable; },
       "CirclePadDetector.protEnable", setting<kCirclePad, &IS::CirclePadDetector::protEnable>,
       "CirclePadDetector.criterions",
       nickProtLists<padProt, kCirclePad, &CP::prot>("prot[0].disAbsolute", "prot[0].disRatio",
                                                     "prot[0].length", "prot[0].area")},
      {"Pad",
       "MinSize",
       [](const Cfg& c) { return c.pad.minSize.enable; },
       "CirclePadDetector.minSizeEnable",
       setting<kCirclePad, &IS::CirclePadDetector::minSizeEnable>,
       "CirclePadDetector.criterions",
       {{"Ratio", [](const Cfg& c) -> const ParamNodePtr& { return c.pad.minSize.ratio; },
         "minSize[0].ratio", Rule::kOneMinusFloat,
         elementField<kCirclePad, &CP::minSize, &SE::ratio>}}},
      {"Pad",
       "MaxSize",
       [](const Cfg& c) { return c.pad.maxSize.enable; },
       "CirclePadDetector.maxSizeEnable",
       setting<kCirclePad, &IS::CirclePadDetector::maxSizeEnable>,
       "CirclePadDetector.criterions",
       {{"Ratio", [](const Cfg& c) -> const ParamNodePtr& { return c.pad.maxSize.ratio; },
         "maxSize[0].ratio", Rule::kFloatMinusOne,
         elementField<kCirclePad, &CP::maxSize, &SE::ratio>}}},
      {"Line", "Nick", [](const Cfg& c) { return c.line.nick.enable; }, "LineDetector.nickEnable",
       setting<kLine, &IS::LineDetector::nickEnable>, "LineDetector.criterions",
       nickProtLists<lineNick, kLine, &LC::nick>("nick[0].disAbsolute", "nick[0].disRatio",
                                                 "nick[0].length", "nick[0].area")},
      {"Line", "Prot", [](const Cfg& c) { return c.line.prot.enable; }, "LineDetector.protEnable",
       setting<kLine, &IS::LineDetector::protEnable>, "LineDetector.criterions",
       nickProtLists<lineProt, kLine, &LC::prot>("prot[0].disAbsolute", "prot[0].disRatio",
                                                 "prot[0].length", "prot[0].area")},
      {"Line",
       "MinWidth",
       [](const Cfg& c) { return c.line.minWidth.enable; },
       "LineDetector.minSizeEnable",
       setting<kLine, &IS::LineDetector::minSizeEnable>,
       "LineDetector.criterions",
       {{"Absolute", [](const Cfg& c) -> const ParamNodePtr& { return c.line.minWidth.absolute; },
         "minSizeAbsolute", Rule::kLength, entryField<kLine, &LC::minSizeAbsolute>},
        {"Ratio", [](const Cfg& c) -> const ParamNodePtr& { return c.line.minWidth.ratio; },
         "minSize[0].sizeRatio", Rule::kOneMinusFloat,
         elementField<kLine, &LC::minSize, &SE::ratio>}}},
      {"Line",
       "MaxWidth",
       [](const Cfg& c) { return c.line.maxWidth.enable; },
       "LineDetector.maxSizeEnable",
       setting<kLine, &IS::LineDetector::maxSizeEnable>,
       "LineDetector.criterions",
       {{"Ratio", [](const Cfg& c) -> const ParamNodePtr& { return c.line.maxWidth.ratio; },
         "maxSize[0].ratio", Rule::kFloatMinusOne, elementField<kLine, &LC::maxSize, &SE::ratio>}}},
      {"DRC", "AnomalyColorOnConductor",
       [](const Cfg& c) { return c.drc.anomalyColorOnConductor.enable; },
       "AnomalyColor.conductorEnable", setting<kAnomaly, &IS::AnomalyColor::conductorEnable>,
       "AnomalyColor.criterions",
       anomalyColorLists<&Cfg::Drc::anomalyColorOnConductor, &AC::conductor>(
           "conductor.threshold", "conductor.size", "conductor.area")},
      {"DRC", "AnomalyColorOnLaminate",
       [](const Cfg& c) { return c.drc.anomalyColorOnLaminate.enable; },
       "AnomalyColor.laminateEnable", setting<kAnomaly, &IS::AnomalyColor::laminateEnable>,
       "AnomalyColor.criterions",
       anomalyColorLists<&Cfg::Drc::anomalyColorOnLaminate, &AC::laminate>(
           "laminate.threshold", "laminate.size", "laminate.area")},
      {"DRC",
       "Space",
       [](const Cfg& c) { return c.drc.space.enable; },
       "SpacingDetector.enable",
       setting<kSpacing, &IS::SpacingDetector::enable>,
       "SpacingDetector.criterions",
       {{"Minimum", [](const Cfg& c) -> const ParamNodePtr& { return c.drc.space.minimum; },
         "distance", Rule::kLength, entryField<kSpacing, &SpacingCriterion::distance>}}},
  };
}

}  // namespace

std::optional<PaperValue> paperRuleValue(PaperValueRule rule, const ParamNodePtr& node) {
  if (rule == Rule::kMergeType) {
    const auto text = asEnumNode(node);
    if (!text) return std::nullopt;
    const auto mode = mergeMode(text->value);
    if (!mode) return std::nullopt;
    return PaperValue(*mode);
  }
  const auto number = asDoubleNode(node);
  if (!number) return std::nullopt;
  const double v = number->value;
  switch (rule) {
    case Rule::kFloatWidened:
      return PaperValue(roundThroughFloat(v));
    case Rule::kThousandth:
      return PaperValue(v / 1000);
    case Rule::kFloat:
      return PaperValue(roundToFloat(v));
    case Rule::kLength:
      return PaperValue(roundToFloat(v / 1000));
    case Rule::kArea:
      return PaperValue(roundToFloat(v / 1000 / 1000));
    case Rule::kOneMinusFloat:
      return PaperValue(1.0f - roundToFloat(v));
    case Rule::kFloatMinusOne:
      return PaperValue(roundToFloat(v) - 1.0f);
    case Rule::kTruncate:
      return PaperValue(clampToInt32(v));
    case Rule::kMergeType:
      break;
  }
  return std::nullopt;
}

const std::vector<PaperScalarStep>& paperScalarSteps() {
  static const std::vector<PaperScalarStep> steps = buildScalarSteps();
  return steps;
}

const std::vector<PaperSwitchStep>& paperSwitchSteps() {
  static const std::vector<PaperSwitchStep> steps = buildSwitchSteps();
  return steps;
}

std::int32_t findRankValue(const InspectSettings& settings, const std::string& rankName) {
  // The table is ordered by exact name, so a case-blind match has to walk it.
  for (const auto& [name, value] : settings.rankOptions) {
    if (equalsIgnoreCaseAscii(name, rankName)) return value;
  }
  return kNoRankValue;
}

void convertPaperUserConfig(InspectSettings& settings, const PaperUserConfig& config) {
  for (const PaperScalarStep& step : paperScalarSteps()) {
    if (const auto value = paperRuleValue(step.rule, step.node(config))) {
      store<IS&>(step.field, *value, settings);
    }
  }
  for (const PaperSwitchStep& step : paperSwitchSteps()) {
    const bool enabled = step.flag(config);
    step.switchField(settings) = enabled;
    if (!enabled) continue;
    for (const PaperRankedList& list : step.lists) applyRankedList(settings, config, list);
  }
}
