#pragma once

#include <nlohmann/json_fwd.hpp>

#include "convert/generalSection.h"
#include "convert/treeReader.h"
#include "usercfg/ParamNode.h"

struct InspectSettings;
namespace paramtrans::convert {
class StagedUserConfig;
}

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

// The Copper tree: every section, sub-section and parameter that the reader visits, in order,
// with the node kind that the conversion takes from each.
const TreeSpec<CopperUserConfig>& copperUserConfigTree();

// Reads the Copper tree of a whole user config. Judges no value; a section, sub-section or
// parameter that is neither an object nor null raises the JSON library's error 207.
CopperUserConfig readCopperUserConfig(const nlohmann::json& userConfig);

// The same reading over a user config staged from its text, with the same nodes and the same
// error 207 where the reading over its document raises it.
CopperUserConfig readStagedCopperUserConfig(
    const paramtrans::convert::StagedUserConfig& userConfig);

// Overwrites the inspect settings that the Copper config sets; see convertCopperUserConfig.h.
void convertCopperUserConfig(InspectSettings& settings, const CopperUserConfig& config);
