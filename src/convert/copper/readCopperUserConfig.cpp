/*
 * Describes the layout of a Copper user config as one table and fills a CopperUserConfig record
 * from a staged config by walking it. The table ties section, sub-section and parameter names to
 * tokens that say where in the record each flag or node belongs. The reader passes the staged
 * config's root, the table and a fresh record to readTree, so the key names stay in the table and
 * the function holds no per-key logic. Turning the record into settings is a separate step that
 * takes the finished record.
 */
#include "convert/copper/CopperUserConfig.h"

#include "usercfg/stagedUserConfig.h"

namespace paramtrans::convert {

namespace {

using Cfg = CopperUserConfig;
using namespace paramtrans::convert::copper::params;

// Builds the whole table by value. A section row gives its name, its sub-sections, then the
// parameters it holds directly; a sub-section row gives its name, its enable token, then its
// parameters. An empty parameter list, as for "Missing", means that only the flag is described.
// Some rows end in a further number or bool; the rest leave that to the spec type.
TreeSpec<Cfg> buildTree() {
  // The strings are lookup keys, not labels, so respelling one such as "Senstivety" changes what
  // is looked up. A key has meaning only within its parents: "SizeAbsolute" under "DRC" /
  // "CriticalIsland" goes to drc::CriticalIsland::sizeAbsolute, while under "Drill" / "Island" it
  // goes to drill::Island::sizeAbsolute. In "Line", "Pad" and "SMT", "Nick&Prot" names both a
  // sub-section and a parameter inside it.
  return {
      {"DRC",
       {
           {"Dishdown", drc::Dishdown::enable, {{"Senstivety", drc::Dishdown::senstivety}}},
           {"Fineshort",
            drc::Fineshort::enable,
            {{"Senstivety", drc::Fineshort::senstivety}},
            false},
           {"CosmeticIsland",
            drc::CosmeticIsland::enable,
            {{"SizeAbsolute", drc::CosmeticIsland::sizeAbsolute}}},
           {"CriticalIsland",
            drc::CriticalIsland::enable,
            {{"SizeAbsolute", drc::CriticalIsland::sizeAbsolute}}},
           {"CosmeticPinhole",
            drc::CosmeticPinhole::enable,
            {{"SizeAbsolute", drc::CosmeticPinhole::sizeAbsolute}}},
           {"CriticalPinhole",
            drc::CriticalPinhole::enable,
            {{"SizeAbsolute", drc::CriticalPinhole::sizeAbsolute}}},
           {"Space", drc::Space::enable, {{"MinimumSpace", drc::Space::minimumSpace}}},
       },
       {}},
      {"Drill",
       {
           {"Block", drill::Block::enable, {{"AreaRatio", drill::Block::areaRatio}}},
           {"Breakage", drill::Breakage::enable, {{"Distance", drill::Breakage::distance}}},
           {"Island",
            drill::Island::enable,
            {{"SizeAbsolute", drill::Island::sizeAbsolute},
             {"SizeRatio", drill::Island::sizeRatio}}},
           {"Missing", drill::Missing::enable, {}},
           {"Nick&Prot",
            drill::NickProt::enable,
            {{"NickAbsolute", drill::NickProt::nickAbsolute},
             {"NickRatio", drill::NickProt::nickRatio},
             {"ProtAbsolute", drill::NickProt::protAbsolute},
             {"ProtRatio", drill::NickProt::protRatio}}},
           {"RingThin", drill::RingThin::enable, {{"Distance", drill::RingThin::distance}}},
           {"Shift", drill::Shift::enable, {{"Distance", drill::Shift::distance}}},
           {"Size", drill::Size::enable, {{"SizeRatioRange", drill::Size::sizeRatioRange}}},
       },
       {{"DetectDrillSizeRange", drill::detectDrillSizeRange}},
       2},
      {"NonCircleDrill",
       {
           {"Block",
            nonCircleDrill::Block::enable,
            {{"AreaRatio", nonCircleDrill::Block::areaRatio}}},
           {"Missing", nonCircleDrill::Missing::enable, {}},
           {"Nick&Prot",
            nonCircleDrill::NickProt::enable,
            {{"NickAbsolute", nonCircleDrill::NickProt::nickAbsolute},
             {"ProtAbsolute", nonCircleDrill::NickProt::protAbsolute}}},
       },
       {}},
      {"Filter",
       {
           {"DrillFilter",
            filter::DrillFilter::enable,
            {{"ConductorAbsolute", filter::DrillFilter::conductorAbsolute},
             {"ConductorRatio", filter::DrillFilter::conductorRatio},
             {"LaminateAbsolute", filter::DrillFilter::laminateAbsolute},
             {"LaminateRatio", filter::DrillFilter::laminateRatio}}},
       },
       {}},
      generalSectionSpec<Cfg>(),
      {"Line",
       {
           {"Nick&Prot",
            line::NickProt::enable,
            {{"GeneralNick", line::NickProt::generalNick},
             {"GeneralProt", line::NickProt::generalProt},
             {"Nick&Prot", line::NickProt::nickProt}}},
           {"Width",
            line::Width::enable,
            {{"MinLineWidth", line::Width::minLineWidth}, {"Widths", line::Width::widths}}},
       },
       {}},
      {"P&G",
       {
           {"Clearance",
            pg::Clearance::enable,
            {{"Size", pg::Clearance::size}, {"Tolerance", pg::Clearance::tolerance}}},
           {"HighFreq",
            pg::HighFreq::enable,
            {{"Nick", pg::HighFreq::nick}, {"Prot", pg::HighFreq::prot}}},
           {"LowFreq",
            pg::LowFreq::enable,
            {{"Nick", pg::LowFreq::nick}, {"Prot", pg::LowFreq::prot}}},
       },
       {{"LowFreqWHRatio", pg::lowFreqWHRatio}},
       3},
      {"Pad",
       {
           {"Nick&Prot",
            pad::NickProt::enable,
            {{"GeneralNick", pad::NickProt::generalNick},
             {"GeneralProt", pad::NickProt::generalProt},
             {"Nick&Prot", pad::NickProt::nickProt}}},
           {"Radius", pad::Radius::enable, {{"Radius", pad::Radius::radius}}},
       },
       {}},
      {"SMT",
       {
           {"Nick&Prot",
            smt::NickProt::enable,
            {{"GeneralNick", smt::NickProt::generalNick},
             {"GeneralProt", smt::NickProt::generalProt},
             {"Nick&Prot", smt::NickProt::nickProt}}},
           {"Size", smt::Size::enable, {{"Tolerance", smt::Size::tolerance}}, false},
       },
       {}},
  };
}

}  // namespace

const TreeSpec<CopperUserConfig>& copperUserConfigTree() {
  // Built on the first call and then shared, so the returned reference stays valid between calls
  // and later reads don't build the rows again.
  static const TreeSpec<CopperUserConfig> tree = buildTree();
  return tree;
}

CopperUserConfig readStagedCopperUserConfig(
    const paramtrans::usercfg::StagedUserConfig& userConfig) {
  // readTree fills an existing record instead of returning one, so any member it doesn't write
  // keeps the default set here.
  CopperUserConfig config;
  // If this throws, the local record is dropped and the caller never receives a half-filled one.
  readTree(userConfig.root(), copperUserConfigTree(), config);
  return config;
}

}  // namespace paramtrans::convert
