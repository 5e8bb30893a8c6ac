#include "convert/paper/convertPaperUserConfig.h"

#include "convert/generalSteps.h"

namespace paramtrans::convert::paper {

namespace {

using Cfg = PaperUserConfig;
using IS = InspectSettings;
using T = TableOf<Cfg>;
using General = GeneralSteps<Cfg>;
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

// The lists of one polygon sub-section, into one group of the polygon entry.
template <Cfg::WidthLengthArea Cfg::PAndG::*Sub, PG::Group PG::*Group>
Step<Cfg> polygonStep(Target<bool> enable) {
  return {[](const Cfg& c) -> const bool& { return (c.pAndG.*Sub).enable; },
          {enable},
          {T::value<Rule::kLength>(
               [](const Cfg& c) -> const ParamNodePtr& { return (c.pAndG.*Sub).width; },
               entry<kPolygon, Group, &PG::Group::dis>),
           T::value<Rule::kLength>(
               [](const Cfg& c) -> const ParamNodePtr& { return (c.pAndG.*Sub).length; },
               entry<kPolygon, Group, &PG::Group::length>),
           T::value<Rule::kArea>(
               [](const Cfg& c) -> const ParamNodePtr& { return (c.pAndG.*Sub).area; },
               entry<kPolygon, Group, &PG::Group::area>)}};
}

// The lists of "Island" or "Pinhole", into one group of the topology entry.
template <Cfg::SizeArea Cfg::Drc::*Sub, TC::Group TC::*Group>
Step<Cfg> topologyStep(Target<bool> enable) {
  return {
      [](const Cfg& c) -> const bool& { return (c.drc.*Sub).enable; },
      {enable},
      {T::value<Rule::kLength>(
           [](const Cfg& c) -> const ParamNodePtr& { return (c.drc.*Sub).size; },
           entry<kTopology, Group, &TC::Group::size>),
       T::value<Rule::kArea>([](const Cfg& c) -> const ParamNodePtr& { return (c.drc.*Sub).area; },
                             entry<kTopology, Group, &TC::Group::area>)}};
}

// The lists of a nick or prot sub-section of "Pad" or "Line", into the first element of one
// list of the detector's entry.
template <auto Section, auto Sub, auto Detector, auto List>
Step<Cfg> nickProtStep(Target<bool> enable) {
  return {
      [](const Cfg& c) -> const bool& { return ((c.*Section).*Sub).enable; },
      {enable},
      {T::value<Rule::kLength>(
           [](const Cfg& c) -> const ParamNodePtr& { return ((c.*Section).*Sub).widthAbsolute; },
           element<Detector, List, &NP::disAbsolute>),
       T::value<Rule::kFloat>(
           [](const Cfg& c) -> const ParamNodePtr& { return ((c.*Section).*Sub).widthRatio; },
           element<Detector, List, &NP::disRatio>),
       T::value<Rule::kLength>(
           [](const Cfg& c) -> const ParamNodePtr& { return ((c.*Section).*Sub).length; },
           element<Detector, List, &NP::length>),
       T::value<Rule::kArea>(
           [](const Cfg& c) -> const ParamNodePtr& { return ((c.*Section).*Sub).area; },
           element<Detector, List, &NP::area>)}};
}

// The lists of an anomaly-colour sub-section, into one group of the anomaly-colour entry.
template <Cfg::AnomalyColor Cfg::Drc::*Sub, AC::Group AC::*Group>
Step<Cfg> anomalyColorStep(Target<bool> enable) {
  return {
      [](const Cfg& c) -> const bool& { return (c.drc.*Sub).enable; },
      {enable},
      {T::value<Rule::kTruncate>(
           [](const Cfg& c) -> const ParamNodePtr& { return (c.drc.*Sub).threshold; },
           entry<kAnomaly, Group, &AC::Group::threshold>),
       T::value<Rule::kLength>(
           [](const Cfg& c) -> const ParamNodePtr& { return (c.drc.*Sub).size; },
           entry<kAnomaly, Group, &AC::Group::size>),
       T::value<Rule::kArea>([](const Cfg& c) -> const ParamNodePtr& { return (c.drc.*Sub).area; },
                             entry<kAnomaly, Group, &AC::Group::area>)}};
}

std::vector<Step<Cfg>> buildSteps() {
  return {
      General::highThreshold(),
      General::lowThreshold(),
      General::mergeType(),
      General::mergeDistance(),
      {nullptr,
       {},
       {T::value<Rule::kFloat>(
           [](const Cfg& c) -> const ParamNodePtr& { return c.pAndG.lowFreqLWRatio; },
           setting<kPolygon, &IS::PolygonDetector::lowFreqWHRatio>)}},
      polygonStep<&Cfg::PAndG::lowFreqNick, &PG::lowFreqNick>(
          setting<kPolygon, &IS::PolygonDetector::lowFreqNickEnable>),
      polygonStep<&Cfg::PAndG::lowFreqProt, &PG::lowFreqProt>(
          setting<kPolygon, &IS::PolygonDetector::lowFreqProtEnable>),
      polygonStep<&Cfg::PAndG::highFreqNick, &PG::highFreqNick>(
          setting<kPolygon, &IS::PolygonDetector::highFreqNickEnable>),
      polygonStep<&Cfg::PAndG::highFreqProt, &PG::highFreqProt>(
          setting<kPolygon, &IS::PolygonDetector::highFreqProtEnable>),
      topologyStep<&Cfg::Drc::island, &TC::island>(
          setting<kTopology, &IS::TopologyDetector::islandEnable>),
      topologyStep<&Cfg::Drc::pinhole, &TC::pinhole>(
          setting<kTopology, &IS::TopologyDetector::pinholeEnable>),
      nickProtStep<&Cfg::pad, &Cfg::Pad::nick, kCirclePad, &CP::nick>(
          setting<kCirclePad, &IS::CirclePadDetector::nickEnable>),
      nickProtStep<&Cfg::pad, &Cfg::Pad::prot, kCirclePad, &CP::prot>(
          setting<kCirclePad, &IS::CirclePadDetector::protEnable>),
      {[](const Cfg& c) -> const bool& { return c.pad.minSize.enable; },
       {setting<kCirclePad, &IS::CirclePadDetector::minSizeEnable>},
       {T::value<Rule::kOneMinusFloat>(
           [](const Cfg& c) -> const ParamNodePtr& { return c.pad.minSize.ratio; },
           element<kCirclePad, &CP::minSize, &SE::ratio>)}},
      {[](const Cfg& c) -> const bool& { return c.pad.maxSize.enable; },
       {setting<kCirclePad, &IS::CirclePadDetector::maxSizeEnable>},
       {T::value<Rule::kFloatMinusOne>(
           [](const Cfg& c) -> const ParamNodePtr& { return c.pad.maxSize.ratio; },
           element<kCirclePad, &CP::maxSize, &SE::ratio>)}},
      nickProtStep<&Cfg::line, &Cfg::Line::nick, kLine, &LC::nick>(
          setting<kLine, &IS::LineDetector::nickEnable>),
      nickProtStep<&Cfg::line, &Cfg::Line::prot, kLine, &LC::prot>(
          setting<kLine, &IS::LineDetector::protEnable>),
      {[](const Cfg& c) -> const bool& { return c.line.minWidth.enable; },
       {setting<kLine, &IS::LineDetector::minSizeEnable>},
       {T::value<Rule::kLength>(
            [](const Cfg& c) -> const ParamNodePtr& { return c.line.minWidth.absolute; },
            entry<kLine, &LC::minSizeAbsolute>),
        T::value<Rule::kOneMinusFloat>(
            [](const Cfg& c) -> const ParamNodePtr& { return c.line.minWidth.ratio; },
            element<kLine, &LC::minSize, &SE::ratio>)}},
      {[](const Cfg& c) -> const bool& { return c.line.maxWidth.enable; },
       {setting<kLine, &IS::LineDetector::maxSizeEnable>},
       {T::value<Rule::kFloatMinusOne>(
           [](const Cfg& c) -> const ParamNodePtr& { return c.line.maxWidth.ratio; },
           element<kLine, &LC::maxSize, &SE::ratio>)}},
      anomalyColorStep<&Cfg::Drc::anomalyColorOnConductor, &AC::conductor>(
          setting<kAnomaly, &IS::AnomalyColor::conductorEnable>),
      anomalyColorStep<&Cfg::Drc::anomalyColorOnLaminate, &AC::laminate>(
          setting<kAnomaly, &IS::AnomalyColor::laminateEnable>),
      {[](const Cfg& c) -> const bool& { return c.drc.space.enable; },
       {setting<kSpacing, &IS::SpacingDetector::enable>},
       {T::value<Rule::kLength>(
           [](const Cfg& c) -> const ParamNodePtr& { return c.drc.space.minimum; },
           entry<kSpacing, &SpacingCriterion::distance>)}},
  };
}

}  // namespace

const ConversionTable<PaperUserConfig>& conversionTable() {
  static const ConversionTable<PaperUserConfig> table(paperUserConfigTree(), buildSteps());
  return table;
}

}  // namespace paramtrans::convert::paper

void convertPaperUserConfig(InspectSettings& settings, const PaperUserConfig& config) {
  paramtrans::convert::runConversion(paramtrans::convert::paper::conversionTable(), settings,
                                     config);
}
