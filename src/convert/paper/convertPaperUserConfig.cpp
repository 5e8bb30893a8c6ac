/*
 * Builds the Paper conversion as a table of steps and runs it over the settings. Small templates
 * make the steps for sub-sections of the same shape, and buildSteps() lines them up with the
 * one-off steps. conversionTable() joins those steps with the config tree and the learn values in
 * one table, created on first use and then shared. Both convertPaperUserConfig overloads pass that
 * table to runConversion, which does the actual writing, so a change of mapping belongs in the
 * steps and not in the entry points.
 */
#include "convert/paper/convertPaperUserConfig.h"

#include "convert/generalSteps.h"

namespace paramtrans::convert::paper {

using settings::AnomalyColorCriterion;
using settings::CirclePadCriterion;
using settings::InspectSettings;
using settings::LineCriterion;
using settings::NickProtElement;
using settings::PolygonCriterion;
using settings::SizeElement;
using settings::SpacingCriterion;
using settings::TopologyCriterion;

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

// These are constexpr because they serve as template arguments of setting, entry and element,
// which need the member pointer at compile time. Using one constant for both the switch and the
// criteria of a step keeps the two on the same detector.
constexpr auto kPolygon = &IS::polygonDetector;
constexpr auto kTopology = &IS::topologyDetector;
constexpr auto kCirclePad = &IS::circlePadDetector;
constexpr auto kLine = &IS::lineDetector;
constexpr auto kAnomaly = &IS::anomalyColor;
constexpr auto kSpacing = &IS::spacingDetector;

// The lists of one polygon sub-section, into one group of the polygon entry.
template <class Sub, PG::Group PG::*Group>
Step<Cfg> polygonStep(Target<bool> enable) {
  // Sub must offer enable, width, length and area, or the step does not compile. The width list
  // lands in the field called dis. The enable target is an ordinary argument, so nothing checks
  // that it belongs to the same group as Group; the caller has to pair them.
  return {Sub::enable,
          {enable},
          {T::value<Rule::kLength>(Sub::width, entry<kPolygon, Group, &PG::Group::dis>),
           T::value<Rule::kLength>(Sub::length, entry<kPolygon, Group, &PG::Group::length>),
           T::value<Rule::kArea>(Sub::area, entry<kPolygon, Group, &PG::Group::area>)}};
}

// The lists of "Island" or "Pinhole", into one group of the topology entry.
template <class Sub, TC::Group TC::*Group>
Step<Cfg> topologyStep(Target<bool> enable) {
  // Group is typed as a member of the topology criterion, so a polygon group passed by mistake is
  // rejected at compile time.
  return {Sub::enable,
          {enable},
          {T::value<Rule::kLength>(Sub::size, entry<kTopology, Group, &TC::Group::size>),
           T::value<Rule::kArea>(Sub::area, entry<kTopology, Group, &TC::Group::area>)}};
}

// The lists of a nick or prot sub-section of "Pad" or "Line", into the first element of one
// list of the detector's entry.
template <class Sub, auto Detector, auto List>
Step<Cfg> nickProtStep(Target<bool> enable) {
  // Detector and List are auto because pads and lines keep their lists in different criterion
  // types, while both lists hold NickProtElement. widthRatio goes through plain kFloat, without
  // the subtraction that the size ratios in buildSteps() get.
  return {Sub::enable,
          {enable},
          {T::value<Rule::kLength>(Sub::widthAbsolute, element<Detector, List, &NP::disAbsolute>),
           T::value<Rule::kFloat>(Sub::widthRatio, element<Detector, List, &NP::disRatio>),
           T::value<Rule::kLength>(Sub::length, element<Detector, List, &NP::length>),
           T::value<Rule::kArea>(Sub::area, element<Detector, List, &NP::area>)}};
}

// The lists of an anomaly-colour sub-section, into one group of the anomaly-colour entry.
template <class Sub, AC::Group AC::*Group>
Step<Cfg> anomalyColorStep(Target<bool> enable) {
  // The threshold is not a measure, so it takes kTruncate, while size and area take the length and
  // area rules.
  return {Sub::enable,
          {enable},
          {T::value<Rule::kTruncate>(Sub::threshold, entry<kAnomaly, Group, &AC::Group::threshold>),
           T::value<Rule::kLength>(Sub::size, entry<kAnomaly, Group, &AC::Group::size>),
           T::value<Rule::kArea>(Sub::area, entry<kAnomaly, Group, &AC::Group::area>)}};
}

// The steps run in the order listed. Those starting with nullptr and an empty target list depend
// on no enable flag and set no switch; they carry a single value each. The others name the flag of
// their sub-section, the detector switch it governs and the lists to write. "SMT" has no step
// here, so a new one would be needed before its parameters could affect the settings.
std::vector<Step<Cfg>> buildSteps() {
  // Minimum ratios use kOneMinusFloat and maximum ratios kFloatMinusOne, because
  // SizeElement::ratio holds a distance from 1: a minimum of 0.8 is stored as 0.2 and a maximum of
  // 1.25 as 0.25. Swapping the rules would turn the sign. MinWidth feeds two places, its absolute
  // list going to minSizeAbsolute of the line entry itself and its ratio list to an element of
  // minSize. MaxWidth has a ratio only.
  return {
      General::highThreshold(),
      General::lowThreshold(),
      General::mergeType(),
      General::mergeDistance(),
      {nullptr,
       {},
       {T::value<Rule::kFloat>(params::lowFreqLWRatio,
                               setting<kPolygon, &IS::PolygonDetector::lowFreqWHRatio>)}},
      polygonStep<params::LowFreqNick, &PG::lowFreqNick>(
          setting<kPolygon, &IS::PolygonDetector::lowFreqNickEnable>),
      polygonStep<params::LowFreqProt, &PG::lowFreqProt>(
          setting<kPolygon, &IS::PolygonDetector::lowFreqProtEnable>),
      polygonStep<params::HighFreqNick, &PG::highFreqNick>(
          setting<kPolygon, &IS::PolygonDetector::highFreqNickEnable>),
      polygonStep<params::HighFreqProt, &PG::highFreqProt>(
          setting<kPolygon, &IS::PolygonDetector::highFreqProtEnable>),
      topologyStep<params::Island, &TC::island>(
          setting<kTopology, &IS::TopologyDetector::islandEnable>),
      topologyStep<params::Pinhole, &TC::pinhole>(
          setting<kTopology, &IS::TopologyDetector::pinholeEnable>),
      nickProtStep<params::PadNick, kCirclePad, &CP::nick>(
          setting<kCirclePad, &IS::CirclePadDetector::nickEnable>),
      nickProtStep<params::PadProt, kCirclePad, &CP::prot>(
          setting<kCirclePad, &IS::CirclePadDetector::protEnable>),
      {params::PadMinSize::enable,
       {setting<kCirclePad, &IS::CirclePadDetector::minSizeEnable>},
       {T::value<Rule::kOneMinusFloat>(params::PadMinSize::ratio,
                                       element<kCirclePad, &CP::minSize, &SE::ratio>)}},
      {params::PadMaxSize::enable,
       {setting<kCirclePad, &IS::CirclePadDetector::maxSizeEnable>},
       {T::value<Rule::kFloatMinusOne>(params::PadMaxSize::ratio,
                                       element<kCirclePad, &CP::maxSize, &SE::ratio>)}},
      nickProtStep<params::LineNick, kLine, &LC::nick>(
          setting<kLine, &IS::LineDetector::nickEnable>),
      nickProtStep<params::LineProt, kLine, &LC::prot>(
          setting<kLine, &IS::LineDetector::protEnable>),
      {params::MinWidth::enable,
       {setting<kLine, &IS::LineDetector::minSizeEnable>},
       {T::value<Rule::kLength>(params::MinWidth::absolute, entry<kLine, &LC::minSizeAbsolute>),
        T::value<Rule::kOneMinusFloat>(params::MinWidth::ratio,
                                       element<kLine, &LC::minSize, &SE::ratio>)}},
      {params::MaxWidth::enable,
       {setting<kLine, &IS::LineDetector::maxSizeEnable>},
       {T::value<Rule::kFloatMinusOne>(params::MaxWidth::ratio,
                                       element<kLine, &LC::maxSize, &SE::ratio>)}},
      anomalyColorStep<params::AnomalyColorOnConductor, &AC::conductor>(
          setting<kAnomaly, &IS::AnomalyColor::conductorEnable>),
      anomalyColorStep<params::AnomalyColorOnLaminate, &AC::laminate>(
          setting<kAnomaly, &IS::AnomalyColor::laminateEnable>),
      {params::Space::enable,
       {setting<kSpacing, &IS::SpacingDetector::enable>},
       {T::value<Rule::kLength>(params::Space::minimum,
                                entry<kSpacing, &SpacingCriterion::distance>)}},
  };
}

}  // namespace

const ConversionTable<PaperUserConfig>& conversionTable() {
  // The tree is passed along with the steps because both name parameters by the same tokens. The
  // learn values are a separate argument since they write to LearnSettings, not to the inspect
  // settings that the steps fill.
  static const ConversionTable<PaperUserConfig> table(paperUserConfigTree(), buildSteps(),
                                                      General::learnValues());
  return table;
}

}  // namespace paramtrans::convert::paper

namespace paramtrans::convert {

using settings::InspectSettings;
using settings::LearnSettings;

void convertPaperUserConfig(InspectSettings& settings, const PaperUserConfig& config) {
  // No learn settings are passed, so the learn values in the table have no target in this call.
  runConversion(paper::conversionTable(), settings, config);
}

void convertPaperUserConfig(InspectSettings& settings, LearnSettings& learn,
                            const PaperUserConfig& config) {
  // Uses the same table as the overload above, so the inspect settings come out alike. A further
  // learn value would be added in GeneralSteps::learnValues(), not here.
  runConversion(paper::conversionTable(), settings, learn, config);
}

}  // namespace paramtrans::convert
