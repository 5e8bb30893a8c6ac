#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "convert/generalSection.h"
#include "convert/treeReader.h"
#include "usercfg/ParamNode.h"

namespace paramtrans::settings {
struct InspectSettings;
struct LearnSettings;
}  // namespace paramtrans::settings

namespace paramtrans::usercfg {
class StagedUserConfig;
}  // namespace paramtrans::usercfg

namespace paramtrans::convert {

using settings::InspectSettings;
using settings::LearnSettings;
using usercfg::ParamNodePtr;
using usercfg::StagedUserConfig;

// A Paper user config as read, before any of it is judged: the "Enable" flag of every
// sub-section and the parsed node of every parameter, grouped by section and sub-section and
// named after the user-config keys. Flags start false and pointers empty; a sub-section holds
// its flag first, then its parameters, and a section's own parameters follow its sub-sections.
struct PaperUserConfig {
  struct SizeArea {
    bool enable = false;
    ParamNodePtr size;
    ParamNodePtr area;
  };
  struct AnomalyColor {
    bool enable = false;
    ParamNodePtr threshold;
    ParamNodePtr size;
    ParamNodePtr area;
  };
  struct NickProt {
    bool enable = false;
    ParamNodePtr widthAbsolute;
    ParamNodePtr widthRatio;
    ParamNodePtr length;
    ParamNodePtr area;
  };
  struct RatioOnly {
    bool enable = false;
    ParamNodePtr ratio;
  };
  struct WidthLengthArea {
    bool enable = false;
    ParamNodePtr width;
    ParamNodePtr length;
    ParamNodePtr area;
  };

  struct Drc {
    SizeArea island;
    SizeArea pinhole;
    struct Space {
      bool enable = false;
      ParamNodePtr minimum;
    } space;
    AnomalyColor anomalyColorOnConductor;
    AnomalyColor anomalyColorOnLaminate;
  } drc;

  GeneralSection general;

  struct Line {
    NickProt nick;
    NickProt prot;
    struct MinWidth {
      bool enable = false;
      ParamNodePtr absolute;
      ParamNodePtr ratio;
    } minWidth;
    RatioOnly maxWidth;
  } line;

  struct PAndG {
    WidthLengthArea highFreqNick;
    WidthLengthArea highFreqProt;
    WidthLengthArea lowFreqNick;
    WidthLengthArea lowFreqProt;
    ParamNodePtr lowFreqLWRatio;
  } pAndG;

  struct Pad {
    NickProt nick;
    NickProt prot;
    RatioOnly minSize;
    RatioOnly maxSize;
  } pad;

  struct Smt {
    NickProt fingerTipNick;
    NickProt fingerTipProt;
    RatioOnly minSize;
    RatioOnly maxSize;
  } smt;
};

}  // namespace paramtrans::convert

// The token of every parameter and "Enable" flag of the Paper record (the "General" ones are
// GeneralParams<PaperUserConfig>): the tree's rows and the conversion's steps name them, so
// that each member path and node kind is written here alone. The sub-sections of one shape
// share a template, at Section then Sub of the record, their parameters of kind Use.
namespace paramtrans::convert::paper::params {

template <auto Section, auto Sub, ParamUse Use>
struct SizeAreaAt : SubSectionAt<Section, Sub> {
  using Fields = PaperUserConfig::SizeArea;
  static constexpr auto size = parameter<Use, Section, Sub, &Fields::size>;
  static constexpr auto area = parameter<Use, Section, Sub, &Fields::area>;
};

template <auto Section, auto Sub, ParamUse Use>
struct AnomalyColorAt : SubSectionAt<Section, Sub> {
  using Fields = PaperUserConfig::AnomalyColor;
  static constexpr auto threshold = parameter<Use, Section, Sub, &Fields::threshold>;
  static constexpr auto size = parameter<Use, Section, Sub, &Fields::size>;
  static constexpr auto area = parameter<Use, Section, Sub, &Fields::area>;
};

template <auto Section, auto Sub, ParamUse Use>
struct NickProtAt : SubSectionAt<Section, Sub> {
  using Fields = PaperUserConfig::NickProt;
  static constexpr auto widthAbsolute = parameter<Use, Section, Sub, &Fields::widthAbsolute>;
  static constexpr auto widthRatio = parameter<Use, Section, Sub, &Fields::widthRatio>;
  static constexpr auto length = parameter<Use, Section, Sub, &Fields::length>;
  static constexpr auto area = parameter<Use, Section, Sub, &Fields::area>;
};

template <auto Section, auto Sub, ParamUse Use>
struct RatioOnlyAt : SubSectionAt<Section, Sub> {
  static constexpr auto ratio = parameter<Use, Section, Sub, &PaperUserConfig::RatioOnly::ratio>;
};

template <auto Section, auto Sub, ParamUse Use>
struct WidthLengthAreaAt : SubSectionAt<Section, Sub> {
  using Fields = PaperUserConfig::WidthLengthArea;
  static constexpr auto width = parameter<Use, Section, Sub, &Fields::width>;
  static constexpr auto length = parameter<Use, Section, Sub, &Fields::length>;
  static constexpr auto area = parameter<Use, Section, Sub, &Fields::area>;
};

using P = PaperUserConfig;
inline constexpr ParamUse kRanked = ParamUse::kRankedList;
inline constexpr ParamUse kUnused = ParamUse::kUnused;

using Island = SizeAreaAt<&P::drc, &P::Drc::island, kRanked>;
using Pinhole = SizeAreaAt<&P::drc, &P::Drc::pinhole, kRanked>;
struct Space : SubSectionAt<&P::drc, &P::Drc::space> {
  static constexpr auto minimum = kParam<kRanked, &P::Drc::Space::minimum>;
};
using AnomalyColorOnConductor = AnomalyColorAt<&P::drc, &P::Drc::anomalyColorOnConductor, kRanked>;
using AnomalyColorOnLaminate = AnomalyColorAt<&P::drc, &P::Drc::anomalyColorOnLaminate, kRanked>;

using LineNick = NickProtAt<&P::line, &P::Line::nick, kRanked>;
using LineProt = NickProtAt<&P::line, &P::Line::prot, kRanked>;
struct MinWidth : SubSectionAt<&P::line, &P::Line::minWidth> {
  static constexpr auto absolute = kParam<kRanked, &P::Line::MinWidth::absolute>;
  static constexpr auto ratio = kParam<kRanked, &P::Line::MinWidth::ratio>;
};
using MaxWidth = RatioOnlyAt<&P::line, &P::Line::maxWidth, kRanked>;

using HighFreqNick = WidthLengthAreaAt<&P::pAndG, &P::PAndG::highFreqNick, kRanked>;
using HighFreqProt = WidthLengthAreaAt<&P::pAndG, &P::PAndG::highFreqProt, kRanked>;
using LowFreqNick = WidthLengthAreaAt<&P::pAndG, &P::PAndG::lowFreqNick, kRanked>;
using LowFreqProt = WidthLengthAreaAt<&P::pAndG, &P::PAndG::lowFreqProt, kRanked>;
inline constexpr auto lowFreqLWRatio =
    parameter<ParamUse::kDouble, &P::pAndG, &P::PAndG::lowFreqLWRatio>;

using PadNick = NickProtAt<&P::pad, &P::Pad::nick, kRanked>;
using PadProt = NickProtAt<&P::pad, &P::Pad::prot, kRanked>;
using PadMinSize = RatioOnlyAt<&P::pad, &P::Pad::minSize, kRanked>;
using PadMaxSize = RatioOnlyAt<&P::pad, &P::Pad::maxSize, kRanked>;

// "SMT" is read and kept for the host's own use; the conversion takes nothing from it.
using FingerTipNick = NickProtAt<&P::smt, &P::Smt::fingerTipNick, kUnused>;
using FingerTipProt = NickProtAt<&P::smt, &P::Smt::fingerTipProt, kUnused>;
using SmtMinSize = RatioOnlyAt<&P::smt, &P::Smt::minSize, kUnused>;
using SmtMaxSize = RatioOnlyAt<&P::smt, &P::Smt::maxSize, kUnused>;

}  // namespace paramtrans::convert::paper::params

namespace paramtrans::convert {

// The sections, sub-sections and parameters of a Paper config, in reading order, with the node
// kind each parameter must have to be used.
const TreeSpec<PaperUserConfig>& paperUserConfigTree();

// Reads the tree from the whole user-config document. Keys match ignoring ASCII case; absent
// or null sections and sub-sections leave their members untouched. A section, sub-section or
// parameter that is neither an object, null nor an empty array raises the JSON library's
// invalid-iterator error 207, which passes up.
PaperUserConfig readPaperUserConfig(const nlohmann::json& userConfig);

// The same reading over a user config staged from its text, with the same nodes and the same
// error 207 where the reading over its document raises it.
PaperUserConfig readStagedPaperUserConfig(const StagedUserConfig& userConfig);

// Writes the Paper config's scalar settings, detector switches and per-rank criteria over the
// settings; everything else keeps its loaded state. Logs nothing: unusable parameters,
// children and rank names are skipped.
void convertPaperUserConfig(InspectSettings& settings, const PaperUserConfig& config);

// The same, then the learn settings that the config sets: Binarization.relativeLowThresh from
// "General" / "ContourizeMiddleThreshold" when usable as a DOUBLE (rounded to float and widened
// back); otherwise the learn settings keep what they hold.
void convertPaperUserConfig(InspectSettings& settings, LearnSettings& learn,
                            const PaperUserConfig& config);

}  // namespace paramtrans::convert
