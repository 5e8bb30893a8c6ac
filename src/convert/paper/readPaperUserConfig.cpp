#include "convert/paper/PaperUserConfig.h"

#include "convert/stagedUserConfig.h"

namespace {

using Cfg = PaperUserConfig;
using Use = ParamUse;

// The parameter lists shared by sub-sections of the same shape; Pick names the sub-section.
template <typename Sub, Sub& (*Pick)(Cfg&)>
std::vector<ParamSpec<Cfg>> sizeAreaParams() {
  return {{"Size", Use::kRankedList, [](Cfg& c) -> ParamNodePtr& { return Pick(c).size; }},
          {"Area", Use::kRankedList, [](Cfg& c) -> ParamNodePtr& { return Pick(c).area; }}};
}

template <Cfg::AnomalyColor& (*Pick)(Cfg&)>
std::vector<ParamSpec<Cfg>> anomalyColorParams() {
  return {
      {"Threshold", Use::kRankedList, [](Cfg& c) -> ParamNodePtr& { return Pick(c).threshold; }},
      {"Size", Use::kRankedList, [](Cfg& c) -> ParamNodePtr& { return Pick(c).size; }},
      {"Area", Use::kRankedList, [](Cfg& c) -> ParamNodePtr& { return Pick(c).area; }}};
}

template <Cfg::NickProt& (*Pick)(Cfg&)>
std::vector<ParamSpec<Cfg>> nickProtParams(Use use) {
  return {{"WidthAbsolute", use, [](Cfg& c) -> ParamNodePtr& { return Pick(c).widthAbsolute; }},
          {"WidthRatio", use, [](Cfg& c) -> ParamNodePtr& { return Pick(c).widthRatio; }},
          {"Length", use, [](Cfg& c) -> ParamNodePtr& { return Pick(c).length; }},
          {"Area", use, [](Cfg& c) -> ParamNodePtr& { return Pick(c).area; }}};
}

template <Cfg::WidthLengthArea& (*Pick)(Cfg&)>
std::vector<ParamSpec<Cfg>> widthLengthAreaParams() {
  return {{"Width", Use::kRankedList, [](Cfg& c) -> ParamNodePtr& { return Pick(c).width; }},
          {"Length", Use::kRankedList, [](Cfg& c) -> ParamNodePtr& { return Pick(c).length; }},
          {"Area", Use::kRankedList, [](Cfg& c) -> ParamNodePtr& { return Pick(c).area; }}};
}

template <Cfg::RatioOnly& (*Pick)(Cfg&)>
std::vector<ParamSpec<Cfg>> ratioParams(Use use) {
  return {{"Ratio", use, [](Cfg& c) -> ParamNodePtr& { return Pick(c).ratio; }}};
}

using FlagRef = bool& (*)(Cfg&);

template <typename Sub, Sub& (*Pick)(Cfg&)>
FlagRef flagOf() {
  return [](Cfg& c) -> bool& { return Pick(c).enable; };
}

Cfg::SizeArea& island(Cfg& c) {
  return c.drc.island;
}
Cfg::SizeArea& pinhole(Cfg& c) {
  return c.drc.pinhole;
}
Cfg::Drc::Space& space(Cfg& c) {
  return c.drc.space;
}
Cfg::AnomalyColor& conductor(Cfg& c) {
  return c.drc.anomalyColorOnConductor;
}
Cfg::AnomalyColor& laminate(Cfg& c) {
  return c.drc.anomalyColorOnLaminate;
}
Cfg::NickProt& lineNick(Cfg& c) {
  return c.line.nick;
}
Cfg::NickProt& lineProt(Cfg& c) {
  return c.line.prot;
}
Cfg::Line::MinWidth& minWidth(Cfg& c) {
  return c.line.minWidth;
}
Cfg::RatioOnly& maxWidth(Cfg& c) {
  return c.line.maxWidth;
}
Cfg::WidthLengthArea& highFreqNick(Cfg& c) {
  return c.pAndG.highFreqNick;
}
Cfg::WidthLengthArea& highFreqProt(Cfg& c) {
  return c.pAndG.highFreqProt;
}
Cfg::WidthLengthArea& lowFreqNick(Cfg& c) {
  return c.pAndG.lowFreqNick;
}
Cfg::WidthLengthArea& lowFreqProt(Cfg& c) {
  return c.pAndG.lowFreqProt;
}
Cfg::NickProt& padNick(Cfg& c) {
  return c.pad.nick;
}
Cfg::NickProt& padProt(Cfg& c) {
  return c.pad.prot;
}
Cfg::RatioOnly& padMinSize(Cfg& c) {
  return c.pad.minSize;
}
Cfg::RatioOnly& padMaxSize(Cfg& c) {
  return c.pad.maxSize;
}
Cfg::NickProt& fingerTipNick(Cfg& c) {
  return c.smt.fingerTipNick;
}
Cfg::NickProt& fingerTipProt(Cfg& c) {
  return c.smt.fingerTipProt;
}
Cfg::RatioOnly& smtMinSize(Cfg& c) {
  return c.smt.minSize;
}
Cfg::RatioOnly& smtMaxSize(Cfg& c) {
  return c.smt.maxSize;
}

TreeSpec<Cfg> buildTree() {
  using NP = Cfg::NickProt;
  using RO = Cfg::RatioOnly;
  using WLA = Cfg::WidthLengthArea;
  using SA = Cfg::SizeArea;
  using AC = Cfg::AnomalyColor;
  return {
      {"DRC",
       {
           {"Island", flagOf<SA, island>(), sizeAreaParams<SA, island>()},
           {"Pinhole", flagOf<SA, pinhole>(), sizeAreaParams<SA, pinhole>()},
           {"Space",
            flagOf<Cfg::Drc::Space, space>(),
            {{"Minimum", Use::kRankedList,
              [](Cfg& c) -> ParamNodePtr& { return c.drc.space.minimum; }}}},
           {"AnomalyColorOnConductor", flagOf<AC, conductor>(), anomalyColorParams<conductor>()},
           {"AnomalyColorOnLaminate", flagOf<AC, laminate>(), anomalyColorParams<laminate>()},
       },
       {}},
      generalSectionSpec<Cfg>(),
      {"Line",
       {
           {"Nick", flagOf<NP, lineNick>(), nickProtParams<lineNick>(Use::kRankedList)},
           {"Prot", flagOf<NP, lineProt>(), nickProtParams<lineProt>(Use::kRankedList)},
           {"MinWidth",
            flagOf<Cfg::Line::MinWidth, minWidth>(),
            {{"Absolute", Use::kRankedList,
              [](Cfg& c) -> ParamNodePtr& { return c.line.minWidth.absolute; }},
             {"Ratio", Use::kRankedList,
              [](Cfg& c) -> ParamNodePtr& { return c.line.minWidth.ratio; }}}},
           {"MaxWidth", flagOf<RO, maxWidth>(), ratioParams<maxWidth>(Use::kRankedList)},
       },
       {}},
      {"PAndG",
       {
           {"HighFreqNick", flagOf<WLA, highFreqNick>(), widthLengthAreaParams<highFreqNick>()},
           {"HighFreqProt", flagOf<WLA, highFreqProt>(), widthLengthAreaParams<highFreqProt>()},
           {"LowFreqNick", flagOf<WLA, lowFreqNick>(), widthLengthAreaParams<lowFreqNick>()},
           {"LowFreqProt", flagOf<WLA, lowFreqProt>(), widthLengthAreaParams<lowFreqProt>()},
       },
       {{"LowFreqLWRatio", Use::kDouble,
         [](Cfg& c) -> ParamNodePtr& { return c.pAndG.lowFreqLWRatio; }}},
       4},
      {"Pad",
       {
           {"Nick", flagOf<NP, padNick>(), nickProtParams<padNick>(Use::kRankedList)},
           {"Prot", flagOf<NP, padProt>(), nickProtParams<padProt>(Use::kRankedList)},
           {"MinSize", flagOf<RO, padMinSize>(), ratioParams<padMinSize>(Use::kRankedList)},
           {"MaxSize", flagOf<RO, padMaxSize>(), ratioParams<padMaxSize>(Use::kRankedList)},
       },
       {}},
      // Read and kept for the host's own use; the conversion takes nothing from it.
      {"SMT",
       {
           {"FingerTipNick", flagOf<NP, fingerTipNick>(),
            nickProtParams<fingerTipNick>(Use::kUnused), false},
           {"FingerTipProt", flagOf<NP, fingerTipProt>(),
            nickProtParams<fingerTipProt>(Use::kUnused), false},
           {"MinSize", flagOf<RO, smtMinSize>(), ratioParams<smtMinSize>(Use::kUnused), false},
           {"MaxSize", flagOf<RO, smtMaxSize>(), ratioParams<smtMaxSize>(Use::kUnused), false},
       },
       {}},
  };
}

}  // namespace

const TreeSpec<PaperUserConfig>& paperUserConfigTree() {
  static const TreeSpec<PaperUserConfig> tree = buildTree();
  return tree;
}

PaperUserConfig readPaperUserConfig(const nlohmann::json& userConfig) {
  PaperUserConfig config;
  readTree(userConfig, paperUserConfigTree(), config);
  return config;
}

PaperUserConfig readStagedPaperUserConfig(const paramtrans::convert::StagedUserConfig& userConfig) {
  PaperUserConfig config;
  readTree(userConfig.root(), paperUserConfigTree(), config);
  return config;
}
