#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "convert/generalSection.h"
#include "convert/treeReader.h"
#include "usercfg/ParamNode.h"

struct InspectSettings;
namespace paramtrans::convert {
class StagedUserConfig;
}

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
PaperUserConfig readStagedPaperUserConfig(const paramtrans::convert::StagedUserConfig& userConfig);

// Writes the Paper config's scalar settings, detector switches and per-rank criteria over the
// settings; everything else keeps its loaded state. Logs nothing: unusable parameters,
// children and rank names are skipped.
void convertPaperUserConfig(InspectSettings& settings, const PaperUserConfig& config);
