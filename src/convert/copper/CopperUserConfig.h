#pragma once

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

// A Copper user config as read, before any of it is judged: the "Enable" flag of every
// sub-section and the parsed node of every parameter, grouped by section and sub-section and
// named after the user-config keys. Flags start false and pointers empty; a sub-section holds
// its flag first, then its parameters, and a section's own parameters sit at their place among
// its sub-sections.
struct CopperUserConfig {
  struct Drc {
    struct Dishdown {
      bool enable = false;
      ParamNodePtr senstivety;
    } dishdown;
    struct Fineshort {
      bool enable = false;
      ParamNodePtr senstivety;
    } fineshort;
    struct SizeAbsoluteOnly {
      bool enable = false;
      ParamNodePtr sizeAbsolute;
    };
    SizeAbsoluteOnly cosmeticIsland;
    SizeAbsoluteOnly criticalIsland;
    SizeAbsoluteOnly cosmeticPinhole;
    SizeAbsoluteOnly criticalPinhole;
    struct Space {
      bool enable = false;
      ParamNodePtr minimumSpace;
    } space;
  } drc;

  struct Drill {
    struct Block {
      bool enable = false;
      ParamNodePtr areaRatio;
    } block;
    struct Breakage {
      bool enable = false;
      ParamNodePtr distance;
    } breakage;
    ParamNodePtr detectDrillSizeRange;
    struct Island {
      bool enable = false;
      ParamNodePtr sizeAbsolute;
      ParamNodePtr sizeRatio;
    } island;
    struct Missing {
      bool enable = false;
    } missing;
    struct NickProt {
      bool enable = false;
      ParamNodePtr nickAbsolute;
      ParamNodePtr nickRatio;
      ParamNodePtr protAbsolute;
      ParamNodePtr protRatio;
    } nickProt;
    struct RingThin {
      bool enable = false;
      ParamNodePtr distance;
    } ringThin;
    struct Shift {
      bool enable = false;
      ParamNodePtr distance;
    } shift;
    struct Size {
      bool enable = false;
      ParamNodePtr sizeRatioRange;
    } size;
  } drill;

  struct NonCircleDrill {
    struct Block {
      bool enable = false;
      ParamNodePtr areaRatio;
    } block;
    struct Missing {
      bool enable = false;
    } missing;
    struct NickProt {
      bool enable = false;
      ParamNodePtr nickAbsolute;
      ParamNodePtr protAbsolute;
    } nickProt;
  } nonCircleDrill;

  struct Filter {
    struct DrillFilter {
      bool enable = false;
      ParamNodePtr conductorAbsolute;
      ParamNodePtr conductorRatio;
      ParamNodePtr laminateAbsolute;
      ParamNodePtr laminateRatio;
    } drillFilter;
  } filter;

  GeneralSection general;

  // "GeneralNick", "GeneralProt" and the range list that is itself named "Nick&Prot".
  struct NickProtList {
    bool enable = false;
    ParamNodePtr generalNick;
    ParamNodePtr generalProt;
    ParamNodePtr nickProt;
  };

  struct Line {
    NickProtList nickProt;
    struct Width {
      bool enable = false;
      ParamNodePtr minLineWidth;
      ParamNodePtr widths;
    } width;
  } line;

  struct Pg {
    struct Clearance {
      bool enable = false;
      ParamNodePtr size;
      ParamNodePtr tolerance;
    } clearance;
    struct NickProtValues {
      bool enable = false;
      ParamNodePtr nick;
      ParamNodePtr prot;
    };
    NickProtValues highFreq;
    NickProtValues lowFreq;
    ParamNodePtr lowFreqWHRatio;
  } pg;

  struct Pad {
    NickProtList nickProt;
    struct Radius {
      bool enable = false;
      ParamNodePtr radius;
    } radius;
  } pad;

  struct Smt {
    NickProtList nickProt;
    struct Size {
      bool enable = false;
      ParamNodePtr tolerance;
    } size;
  } smt;
};

}  // namespace paramtrans::convert

// The token of every parameter and "Enable" flag of the Copper record, by section and
// sub-section (the "General" ones are GeneralParams<CopperUserConfig>): the tree's rows and the
// conversion's steps name them, so that each member path and node kind is written here alone.
namespace paramtrans::convert::copper::params {

using C = CopperUserConfig;

// The sub-sections of one shape.
template <auto Section, auto Sub>
struct SizeAbsoluteAt : SubSectionAt<Section, Sub> {
  static constexpr auto sizeAbsolute =
      parameter<ParamUse::kDouble, Section, Sub, &C::Drc::SizeAbsoluteOnly::sizeAbsolute>;
};
template <auto Section, auto Sub>
struct NickProtListAt : SubSectionAt<Section, Sub> {
  static constexpr auto generalNick =
      parameter<ParamUse::kDouble, Section, Sub, &C::NickProtList::generalNick>;
  static constexpr auto generalProt =
      parameter<ParamUse::kDouble, Section, Sub, &C::NickProtList::generalProt>;
  static constexpr auto nickProt =
      parameter<ParamUse::kRangeList, Section, Sub, &C::NickProtList::nickProt>;
};
template <auto Sub>
struct PgNickProtAt : SubSectionAt<&C::pg, Sub> {
  static constexpr auto nick =
      parameter<ParamUse::kDouble, &C::pg, Sub, &C::Pg::NickProtValues::nick>;
  static constexpr auto prot =
      parameter<ParamUse::kDouble, &C::pg, Sub, &C::Pg::NickProtValues::prot>;
};

namespace drc {
using S = C::Drc;
struct Dishdown : SubSectionAt<&C::drc, &S::dishdown> {
  static constexpr auto senstivety = kParam<ParamUse::kEnum, &S::Dishdown::senstivety>;
};
struct Fineshort : SubSectionAt<&C::drc, &S::fineshort> {
  static constexpr auto senstivety = kParam<ParamUse::kUnused, &S::Fineshort::senstivety>;
};
using CosmeticIsland = SizeAbsoluteAt<&C::drc, &S::cosmeticIsland>;
using CriticalIsland = SizeAbsoluteAt<&C::drc, &S::criticalIsland>;
using CosmeticPinhole = SizeAbsoluteAt<&C::drc, &S::cosmeticPinhole>;
using CriticalPinhole = SizeAbsoluteAt<&C::drc, &S::criticalPinhole>;
struct Space : SubSectionAt<&C::drc, &S::space> {
  static constexpr auto minimumSpace = kParam<ParamUse::kDouble, &S::Space::minimumSpace>;
};
}  // namespace drc

namespace drill {
using S = C::Drill;
struct Block : SubSectionAt<&C::drill, &S::block> {
  static constexpr auto areaRatio = kParam<ParamUse::kDouble, &S::Block::areaRatio>;
};
struct Breakage : SubSectionAt<&C::drill, &S::breakage> {
  static constexpr auto distance = kParam<ParamUse::kDouble, &S::Breakage::distance>;
};
inline constexpr auto detectDrillSizeRange =
    parameter<ParamUse::kDoubleRange, &C::drill, &S::detectDrillSizeRange>;
struct Island : SubSectionAt<&C::drill, &S::island> {
  static constexpr auto sizeAbsolute = kParam<ParamUse::kDouble, &S::Island::sizeAbsolute>;
  static constexpr auto sizeRatio = kParam<ParamUse::kDouble, &S::Island::sizeRatio>;
};
using Missing = SubSectionAt<&C::drill, &S::missing>;
struct NickProt : SubSectionAt<&C::drill, &S::nickProt> {
  static constexpr auto nickAbsolute = kParam<ParamUse::kDouble, &S::NickProt::nickAbsolute>;
  static constexpr auto nickRatio = kParam<ParamUse::kDouble, &S::NickProt::nickRatio>;
  static constexpr auto protAbsolute = kParam<ParamUse::kDouble, &S::NickProt::protAbsolute>;
  static constexpr auto protRatio = kParam<ParamUse::kDouble, &S::NickProt::protRatio>;
};
struct RingThin : SubSectionAt<&C::drill, &S::ringThin> {
  static constexpr auto distance = kParam<ParamUse::kDouble, &S::RingThin::distance>;
};
struct Shift : SubSectionAt<&C::drill, &S::shift> {
  static constexpr auto distance = kParam<ParamUse::kDouble, &S::Shift::distance>;
};
struct Size : SubSectionAt<&C::drill, &S::size> {
  static constexpr auto sizeRatioRange = kParam<ParamUse::kDoubleRange, &S::Size::sizeRatioRange>;
};
}  // namespace drill

namespace nonCircleDrill {
using S = C::NonCircleDrill;
struct Block : SubSectionAt<&C::nonCircleDrill, &S::block> {
  static constexpr auto areaRatio = kParam<ParamUse::kDouble, &S::Block::areaRatio>;
};
using Missing = SubSectionAt<&C::nonCircleDrill, &S::missing>;
struct NickProt : SubSectionAt<&C::nonCircleDrill, &S::nickProt> {
  static constexpr auto nickAbsolute = kParam<ParamUse::kDouble, &S::NickProt::nickAbsolute>;
  static constexpr auto protAbsolute = kParam<ParamUse::kDouble, &S::NickProt::protAbsolute>;
};
}  // namespace nonCircleDrill

namespace filter {
using S = C::Filter;
struct DrillFilter : SubSectionAt<&C::filter, &S::drillFilter> {
  static constexpr auto conductorAbsolute =
      kParam<ParamUse::kDouble, &S::DrillFilter::conductorAbsolute>;
  static constexpr auto conductorRatio = kParam<ParamUse::kDouble, &S::DrillFilter::conductorRatio>;
  static constexpr auto laminateAbsolute =
      kParam<ParamUse::kDouble, &S::DrillFilter::laminateAbsolute>;
  static constexpr auto laminateRatio = kParam<ParamUse::kDouble, &S::DrillFilter::laminateRatio>;
};
}  // namespace filter

namespace line {
using S = C::Line;
using NickProt = NickProtListAt<&C::line, &S::nickProt>;
struct Width : SubSectionAt<&C::line, &S::width> {
  static constexpr auto minLineWidth = kParam<ParamUse::kDouble, &S::Width::minLineWidth>;
  static constexpr auto widths = kParam<ParamUse::kRangeList, &S::Width::widths>;
};
}  // namespace line

namespace pg {
using S = C::Pg;
struct Clearance : SubSectionAt<&C::pg, &S::clearance> {
  static constexpr auto size = kParam<ParamUse::kDouble, &S::Clearance::size>;
  static constexpr auto tolerance = kParam<ParamUse::kDoubleRange, &S::Clearance::tolerance>;
};
using HighFreq = PgNickProtAt<&S::highFreq>;
using LowFreq = PgNickProtAt<&S::lowFreq>;
inline constexpr auto lowFreqWHRatio = parameter<ParamUse::kDouble, &C::pg, &S::lowFreqWHRatio>;
}  // namespace pg

namespace pad {
using S = C::Pad;
using NickProt = NickProtListAt<&C::pad, &S::nickProt>;
struct Radius : SubSectionAt<&C::pad, &S::radius> {
  static constexpr auto radius = kParam<ParamUse::kRangeList, &S::Radius::radius>;
};
}  // namespace pad

namespace smt {
using S = C::Smt;
using NickProt = NickProtListAt<&C::smt, &S::nickProt>;
struct Size : SubSectionAt<&C::smt, &S::size> {
  static constexpr auto tolerance = kParam<ParamUse::kUnused, &S::Size::tolerance>;
};
}  // namespace smt

}  // namespace paramtrans::convert::copper::params

namespace paramtrans::convert {

// The Copper tree: every section, sub-section and parameter that the reader visits, in order,
// with the node kind that the conversion takes from each.
const TreeSpec<CopperUserConfig>& copperUserConfigTree();

// Reads the Copper tree of a whole user config. Judges no value; a section, sub-section or
// parameter that is neither an object nor null raises the JSON library's error 207.
CopperUserConfig readCopperUserConfig(const nlohmann::json& userConfig);

// The same reading over a user config staged from its text, with the same nodes and the same
// error 207 where the reading over its document raises it.
CopperUserConfig readStagedCopperUserConfig(const StagedUserConfig& userConfig);

// Overwrites the inspect settings that the Copper config sets; see convertCopperUserConfig.h.
void convertCopperUserConfig(InspectSettings& settings, const CopperUserConfig& config);

// The same, then the learn settings that the config sets: Binarization.relativeLowThresh from
// "General" / "ContourizeMiddleThreshold" when usable as a DOUBLE (rounded to float and widened
// back); otherwise the learn settings keep what they hold.
void convertCopperUserConfig(InspectSettings& settings, LearnSettings& learn,
                             const CopperUserConfig& config);

}  // namespace paramtrans::convert
