#include "convert/copper/CopperUserConfig.h"

#include "convert/stagedUserConfig.h"

namespace {

using Cfg = CopperUserConfig;
using Use = ParamUse;

TreeSpec<Cfg> buildTree() {
  return {
      {"DRC",
       {
           {"Dishdown",
            [](Cfg& c) -> bool& { return c.drc.dishdown.enable; },
            {{"Senstivety", Use::kEnum,
              [](Cfg& c) -> ParamNodePtr& { return c.drc.dishdown.senstivety; }}}},
           {"Fineshort",
            [](Cfg& c) -> bool& { return c.drc.fineshort.enable; },
            {{"Senstivety", Use::kUnused,
              [](Cfg& c) -> ParamNodePtr& { return c.drc.fineshort.senstivety; }}},
            false},
           {"CosmeticIsland",
            [](Cfg& c) -> bool& { return c.drc.cosmeticIsland.enable; },
            {{"SizeAbsolute", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.drc.cosmeticIsland.sizeAbsolute; }}}},
           {"CriticalIsland",
            [](Cfg& c) -> bool& { return c.drc.criticalIsland.enable; },
            {{"SizeAbsolute", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.drc.criticalIsland.sizeAbsolute; }}}},
           {"CosmeticPinhole",
            [](Cfg& c) -> bool& { return c.drc.cosmeticPinhole.enable; },
            {{"SizeAbsolute", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.drc.cosmeticPinhole.sizeAbsolute; }}}},
           {"CriticalPinhole",
            [](Cfg& c) -> bool& { return c.drc.criticalPinhole.enable; },
            {{"SizeAbsolute", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.drc.criticalPinhole.sizeAbsolute; }}}},
           {"Space",
            [](Cfg& c) -> bool& { return c.drc.space.enable; },
            {{"MinimumSpace", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.drc.space.minimumSpace; }}}},
       },
       {}},
      {"Drill",
       {
           {"Block",
            [](Cfg& c) -> bool& { return c.drill.block.enable; },
            {{"AreaRatio", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.drill.block.areaRatio; }}}},
           {"Breakage",
            [](Cfg& c) -> bool& { return c.drill.breakage.enable; },
            {{"Distance", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.drill.breakage.distance; }}}},
           {"Island",
            [](Cfg& c) -> bool& { return c.drill.island.enable; },
            {{"SizeAbsolute", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.drill.island.sizeAbsolute; }},
             {"SizeRatio", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.drill.island.sizeRatio; }}}},
           {"Missing", [](Cfg& c) -> bool& { return c.drill.missing.enable; }, {}},
           {"Nick&Prot",
            [](Cfg& c) -> bool& { return c.drill.nickProt.enable; },
            {{"NickAbsolute", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.drill.nickProt.nickAbsolute; }},
             {"NickRatio", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.drill.nickProt.nickRatio; }},
             {"ProtAbsolute", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.drill.nickProt.protAbsolute; }},
             {"ProtRatio", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.drill.nickProt.protRatio; }}}},
           {"RingThin",
            [](Cfg& c) -> bool& { return c.drill.ringThin.enable; },
            {{"Distance", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.drill.ringThin.distance; }}}},
           {"Shift",
            [](Cfg& c) -> bool& { return c.drill.shift.enable; },
            {{"Distance", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.drill.shift.distance; }}}},
           {"Size",
            [](Cfg& c) -> bool& { return c.drill.size.enable; },
            {{"SizeRatioRange", Use::kDoubleRange,
              [](Cfg& c) -> ParamNodePtr& { return c.drill.size.sizeRatioRange; }}}},
       },
       {{"DetectDrillSizeRange", Use::kDoubleRange,
         [](Cfg& c) -> ParamNodePtr& { return c.drill.detectDrillSizeRange; }}},
       2},
      {"NonCircleDrill",
       {
           {"Block",
            [](Cfg& c) -> bool& { return c.nonCircleDrill.block.enable; },
            {{"AreaRatio", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.nonCircleDrill.block.areaRatio; }}}},
           {"Missing", [](Cfg& c) -> bool& { return c.nonCircleDrill.missing.enable; }, {}},
           {"Nick&Prot",
            [](Cfg& c) -> bool& { return c.nonCircleDrill.nickProt.enable; },
            {{"NickAbsolute", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.nonCircleDrill.nickProt.nickAbsolute; }},
             {"ProtAbsolute", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.nonCircleDrill.nickProt.protAbsolute; }}}},
       },
       {}},
      {"Filter",
       {
           {"DrillFilter",
            [](Cfg& c) -> bool& { return c.filter.drillFilter.enable; },
            {{"ConductorAbsolute", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.filter.drillFilter.conductorAbsolute; }},
             {"ConductorRatio", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.filter.drillFilter.conductorRatio; }},
             {"LaminateAbsolute", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.filter.drillFilter.laminateAbsolute; }},
             {"LaminateRatio", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.filter.drillFilter.laminateRatio; }}}},
       },
       {}},
      generalSectionSpec<Cfg>(),
      {"Line",
       {
           {"Nick&Prot",
            [](Cfg& c) -> bool& { return c.line.nickProt.enable; },
            {{"GeneralNick", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.line.nickProt.generalNick; }},
             {"GeneralProt", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.line.nickProt.generalProt; }},
             {"Nick&Prot", Use::kRangeList,
              [](Cfg& c) -> ParamNodePtr& { return c.line.nickProt.nickProt; }}}},
           {"Width",
            [](Cfg& c) -> bool& { return c.line.width.enable; },
            {{"MinLineWidth", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.line.width.minLineWidth; }},
             {"Widths", Use::kRangeList,
              [](Cfg& c) -> ParamNodePtr& { return c.line.width.widths; }}}},
       },
       {}},
      {"P&G",
       {
           {"Clearance",
            [](Cfg& c) -> bool& { return c.pg.clearance.enable; },
            {{"Size", Use::kDouble, [](Cfg& c) -> ParamNodePtr& { return c.pg.clearance.size; }},
             {"Tolerance", Use::kDoubleRange,
              [](Cfg& c) -> ParamNodePtr& { return c.pg.clearance.tolerance; }}}},
           {"HighFreq",
            [](Cfg& c) -> bool& { return c.pg.highFreq.enable; },
            {{"Nick", Use::kDouble, [](Cfg& c) -> ParamNodePtr& { return c.pg.highFreq.nick; }},
             {"Prot", Use::kDouble, [](Cfg& c) -> ParamNodePtr& { return c.pg.highFreq.prot; }}}},
           {"LowFreq",
            [](Cfg& c) -> bool& { return c.pg.lowFreq.enable; },
            {{"Nick", Use::kDouble, [](Cfg& c) -> ParamNodePtr& { return c.pg.lowFreq.nick; }},
             {"Prot", Use::kDouble, [](Cfg& c) -> ParamNodePtr& { return c.pg.lowFreq.prot; }}}},
       },
       {{"LowFreqWHRatio", Use::kDouble,
         [](Cfg& c) -> ParamNodePtr& { return c.pg.lowFreqWHRatio; }}},
       3},
      {"Pad",
       {
           {"Nick&Prot",
            [](Cfg& c) -> bool& { return c.pad.nickProt.enable; },
            {{"GeneralNick", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.pad.nickProt.generalNick; }},
             {"GeneralProt", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.pad.nickProt.generalProt; }},
             {"Nick&Prot", Use::kRangeList,
              [](Cfg& c) -> ParamNodePtr& { return c.pad.nickProt.nickProt; }}}},
           {"Radius",
            [](Cfg& c) -> bool& { return c.pad.radius.enable; },
            {{"Radius", Use::kRangeList,
              [](Cfg& c) -> ParamNodePtr& { return c.pad.radius.radius; }}}},
       },
       {}},
      {"SMT",
       {
           {"Nick&Prot",
            [](Cfg& c) -> bool& { return c.smt.nickProt.enable; },
            {{"GeneralNick", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.smt.nickProt.generalNick; }},
             {"GeneralProt", Use::kDouble,
              [](Cfg& c) -> ParamNodePtr& { return c.smt.nickProt.generalProt; }},
             {"Nick&Prot", Use::kRangeList,
              [](Cfg& c) -> ParamNodePtr& { return c.smt.nickProt.nickProt; }}}},
           {"Size",
            [](Cfg& c) -> bool& { return c.smt.size.enable; },
            {{"Tolerance", Use::kUnused,
              [](Cfg& c) -> ParamNodePtr& { return c.smt.size.tolerance; }}},
            false},
       },
       {}},
  };
}

}  // namespace

const TreeSpec<CopperUserConfig>& copperUserConfigTree() {
  static const TreeSpec<CopperUserConfig> tree = buildTree();
  return tree;
}

CopperUserConfig readCopperUserConfig(const nlohmann::json& userConfig) {
  CopperUserConfig config;
  readTree(userConfig, copperUserConfigTree(), config);
  return config;
}

CopperUserConfig readStagedCopperUserConfig(
    const paramtrans::convert::StagedUserConfig& userConfig) {
  CopperUserConfig config;
  readTree(userConfig.root(), copperUserConfigTree(), config);
  return config;
}
