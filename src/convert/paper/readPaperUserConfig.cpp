/*
 * Lays out the paper variant's user config as a table of sections, sub-sections and parameters,
 * and fills a PaperUserConfig from a staged user config by walking that table. Each row pairs a
 * key with a token that carries the member to fill and, for a parameter, the node kind the
 * conversion takes. The table is built once and handed out by reference, so the staged reader
 * here, the document reader and the schema of staged places follow the same rows.
 */
#include "convert/paper/PaperUserConfig.h"

#include "usercfg/stagedUserConfig.h"

namespace paramtrans::convert {

namespace {

using Cfg = PaperUserConfig;
namespace params = paramtrans::convert::paper::params;

// The parameter lists shared by sub-sections of the same shape; Sub names the sub-section's
// tokens.
template <class Sub>
std::vector<ParamSpec<Cfg>> sizeAreaParams() {
  return {{"Size", Sub::size}, {"Area", Sub::area}};
}

template <class Sub>
std::vector<ParamSpec<Cfg>> anomalyColorParams() {
  return {{"Threshold", Sub::threshold}, {"Size", Sub::size}, {"Area", Sub::area}};
}

template <class Sub>
std::vector<ParamSpec<Cfg>> nickProtParams() {
  return {{"WidthAbsolute", Sub::widthAbsolute},
          {"WidthRatio", Sub::widthRatio},
          {"Length", Sub::length},
          {"Area", Sub::area}};
}

template <class Sub>
std::vector<ParamSpec<Cfg>> widthLengthAreaParams() {
  return {{"Width", Sub::width}, {"Length", Sub::length}, {"Area", Sub::area}};
}

template <class Sub>
std::vector<ParamSpec<Cfg>> ratioParams() {
  return {{"Ratio", Sub::ratio}};
}

TreeSpec<Cfg> buildTree() {
  using namespace params;
  // The number closing a section is the position of its own parameters among its sub-sections:
  // with 4, LowFreqLWRatio is read after the four of PAndG. SectionSpec::items() tries positions 0
  // to 4 there, so a 5 would leave the parameter unread without any error. A false after a
  // parameter list marks the "Enable" flag as read but unused.
  return {
      {"DRC",
       {
           {"Island", Island::enable, sizeAreaParams<Island>()},
           {"Pinhole", Pinhole::enable, sizeAreaParams<Pinhole>()},
           {"Space", Space::enable, {{"Minimum", Space::minimum}}},
           {"AnomalyColorOnConductor", AnomalyColorOnConductor::enable,
            anomalyColorParams<AnomalyColorOnConductor>()},
           {"AnomalyColorOnLaminate", AnomalyColorOnLaminate::enable,
            anomalyColorParams<AnomalyColorOnLaminate>()},
       },
       {}},
      generalSectionSpec<Cfg>(),
      {"Line",
       {
           {"Nick", LineNick::enable, nickProtParams<LineNick>()},
           {"Prot", LineProt::enable, nickProtParams<LineProt>()},
           {"MinWidth",
            MinWidth::enable,
            {{"Absolute", MinWidth::absolute}, {"Ratio", MinWidth::ratio}}},
           {"MaxWidth", MaxWidth::enable, ratioParams<MaxWidth>()},
       },
       {}},
      {"PAndG",
       {
           {"HighFreqNick", HighFreqNick::enable, widthLengthAreaParams<HighFreqNick>()},
           {"HighFreqProt", HighFreqProt::enable, widthLengthAreaParams<HighFreqProt>()},
           {"LowFreqNick", LowFreqNick::enable, widthLengthAreaParams<LowFreqNick>()},
           {"LowFreqProt", LowFreqProt::enable, widthLengthAreaParams<LowFreqProt>()},
       },
       {{"LowFreqLWRatio", lowFreqLWRatio}},
       4},
      {"Pad",
       {
           {"Nick", PadNick::enable, nickProtParams<PadNick>()},
           {"Prot", PadProt::enable, nickProtParams<PadProt>()},
           {"MinSize", PadMinSize::enable, ratioParams<PadMinSize>()},
           {"MaxSize", PadMaxSize::enable, ratioParams<PadMaxSize>()},
       },
       {}},
      // Read and kept for the host's own use; the conversion takes nothing from it.
      {"SMT",
       {
           {"FingerTipNick", FingerTipNick::enable, nickProtParams<FingerTipNick>(), false},
           {"FingerTipProt", FingerTipProt::enable, nickProtParams<FingerTipProt>(), false},
           {"MinSize", SmtMinSize::enable, ratioParams<SmtMinSize>(), false},
           {"MaxSize", SmtMaxSize::enable, ratioParams<SmtMaxSize>(), false},
       },
       {}},
  };
}

}  // namespace

const TreeSpec<PaperUserConfig>& paperUserConfigTree() {
  // Built at the first call; threads that arrive during the build wait for it, and the reference
  // stays valid until the program exits.
  static const TreeSpec<PaperUserConfig> tree = buildTree();
  return tree;
}

PaperUserConfig readStagedPaperUserConfig(const paramtrans::usercfg::StagedUserConfig& userConfig) {
  PaperUserConfig config;
  // Members of an absent or null section keep the values that PaperUserConfig's construction gave
  // them.
  readTree(userConfig.root(), paperUserConfigTree(), config);
  return config;
}

}  // namespace paramtrans::convert
