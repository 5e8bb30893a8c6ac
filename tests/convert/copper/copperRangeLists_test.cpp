/*
 * Checks how the range lists of a user config become the nick, prot, minSize and maxSize lists of
 * the inspection settings. The table tests build a JSON root, read and convert it into freshly
 * constructed settings, and flatten the resulting elements into one comparable form. Each pairing
 * of a detector and a case gets its own root and settings, so nothing carries over between them.
 * The last two tests look at the JSON document written from the settings and at the conversion
 * procedures called directly on criterion maps.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert/copper/CopperUserConfig.h"
#include "convert/copper/copperRangeLists.h"
#include "copperNodes.h"
#include "settings/inspect/InspectSettings.h"
#include "usercfg/paramParser.h"

using paramtrans::Json;
using paramtrans::convert::convertCopperUserConfig;
using paramtrans::convert::convertNickProtList;
using paramtrans::convert::convertSizeList;
using paramtrans::convert::readCopperUserConfig;
using paramtrans::settings::CirclePadCriterion;
using paramtrans::settings::CriterionMap;
using paramtrans::settings::InspectSettings;
using paramtrans::settings::inspectSettingsToJson;
using paramtrans::settings::NickProtElement;
using paramtrans::settings::RectangleCriterion;
using paramtrans::settings::SizeElement;
using paramtrans::usercfg::ParamNodePtr;
using paramtrans::usercfg::parseParamNode;

namespace {

using namespace copper_nodes;
using S = InspectSettings;

// An element as the document writes it: each present field widened to double.
struct Written {
  // An empty field differs from zero, so a comparison catches both a missing value and an
  // unexpected one. The order matters, as the expected values below are given by position.
  std::optional<double> begin, end, disAbsolute, disRatio, length, area;
  bool operator==(const Written& o) const {
    return begin == o.begin && end == o.end && disAbsolute == o.disAbsolute &&
           disRatio == o.disRatio && length == o.length && area == o.area;
  }
};

std::optional<double> widen(const std::optional<float>& v) {
  if (!v) return std::nullopt;
  return static_cast<double>(*v);
}

std::vector<Written> written(const std::vector<NickProtElement>& list) {
  std::vector<Written> out;
  for (const auto& e : list) {
    out.push_back({widen(e.begin), widen(e.end), widen(e.disAbsolute), widen(e.disRatio),
                   widen(e.length), widen(e.area)});
  }
  return out;
}

// The ratio goes into the disRatio slot, so size lists can share Written with the nick and prot
// lists.
std::vector<Written> written(const std::vector<SizeElement>& list) {
  std::vector<Written> out;
  for (const auto& e : list)
    out.push_back({widen(e.begin), widen(e.end), {}, widen(e.ratio), {}, {}});
  return out;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Written.
// At a stream's default precision 0.10000000149011612 prints as 0.1, so a failure may show two
// values that look alike.
void PrintTo(const Written& w, std::ostream* os) {
  const auto p = [os](const char* k, const std::optional<double>& v) {
    if (v) *os << k << "=" << *v << " ";
  };
  p("begin", w.begin), p("end", w.end), p("disAbsolute", w.disAbsolute);
  p("disRatio/ratio", w.disRatio), p("length", w.length), p("area", w.area);
}

// Children that are not usable, mixed among the usable ones.
const Json kNotASection = dbl(1);
// The Value here is usable, so the plain number in Range is the only reason to drop the child.
const Json kRangeNotARange = {
    {"ValueType", "SECTION"}, {"Range", dbl(0)}, {"Value", range(0.8, 1.2)}};
const Json kValueOfThree = {{"ValueType", "SECTION"},
                            {"Range", range(0, 100)},
                            {"Value", {{"ValueType", "DOUBLE_RANGE"}, {"Value", {0.8, 1.0, 1.2}}}}};
// A good Range alone is not enough: the child adds no element, not even one without a ratio.
const Json kNoValue = {{"ValueType", "SECTION"}, {"Range", range(0, 100)}};

using NickProtList = std::vector<NickProtElement>;
using SizeList = std::vector<SizeElement>;

// nick and prot return references into the settings, which must outlive them. They read rank 0
// with at(), which throws if the entry is missing instead of creating it.
struct Detector {
  const char* section;
  double d;  // the default absolute deviation, as written
  const NickProtList& (*nick)(const S&);
  const NickProtList& (*prot)(const S&);
  void (*loadRankOne)(S&);  // an entry of another rank, which must be left alone
  std::size_t (*rankOneNickSize)(const S&);
};

const Detector kDetectors[] = {
    {"Line", 0.029999999329447746,
     [](const S& s) -> const NickProtList& { return s.lineDetector.criterions.at(0).nick; },
     [](const S& s) -> const NickProtList& { return s.lineDetector.criterions.at(0).prot; },
     [](S& s) { s.lineDetector.criterions[1].nick.resize(5); },
     [](const S& s) { return s.lineDetector.criterions.at(1).nick.size(); }},
    {"Pad", 3.0,
     [](const S& s) -> const NickProtList& { return s.circlePadDetector.criterions.at(0).nick; },
     [](const S& s) -> const NickProtList& { return s.circlePadDetector.criterions.at(0).prot; },
     [](S& s) { s.circlePadDetector.criterions[1].nick.resize(5); },
     [](const S& s) { return s.circlePadDetector.criterions.at(1).nick.size(); }},
    {"SMT", 3.0,
     [](const S& s) -> const NickProtList& { return s.rectangleDetector.criterions.at(0).nick; },
     [](const S& s) -> const NickProtList& { return s.rectangleDetector.criterions.at(0).prot; },
     [](S& s) { s.rectangleDetector.criterions[1].nick.resize(5); },
     [](const S& s) { return s.rectangleDetector.criterions.at(1).nick.size(); }},
};

constexpr double kD = -1;  // stands for the detector's default deviation in the cases below

// Rank 0 gets one element per usable child, in order. Bounds are divided by 1000; nick takes its
// ratio from the low value and prot from the high one. So band(100, 300, 0.75, 1.3) gives 0.1 to
// 0.3, with 1 - 0.75 = 0.25 for nick and 1.3 - 1 = 0.3 for prot.
TEST(CopperRangeLists, NickAndProtListsAreRebuiltFromUsableChildren) {
  struct Case {
    const char* name;
    Json subSection;  // "Enable" true is added
    std::vector<Written> nick, prot;
  };
  // General deviations are divided by 1000 too, so 20 becomes 0.02. A GeneralProt that is a word
  // counts as not given, and prot then takes GeneralNick; nick does not borrow from GeneralProt in
  // return. Without a usable range list both lists end up empty instead of keeping what new
  // settings hold.
  const Case cases[] = {
      {"usable and unusable children, no general deviations",
       {{"Nick&Prot", list({band(0, 100, 0.8, 1.2), kNotASection, kRangeNotARange, kValueOfThree,
                            kNoValue, band(100, 300, 0.75, 1.3)})}},
       {{0.0, 0.10000000149011612, kD, 0.20000000298023224, {}, {}},
        {0.10000000149011612, 0.30000001192092896, kD, 0.25, {}, {}}},
       {{0.0, 0.10000000149011612, kD, 0.20000000298023224, {}, {}},
        {0.10000000149011612, 0.30000001192092896, kD, 0.30000001192092896, {}, {}}}},
      {"GeneralNick only: both lists take it",
       {{"GeneralNick", dbl(20)},
        {"GeneralProt", word("20")},
        {"Nick&Prot", list({band(0, 100, 0.8, 1.2)})}},
       {{0.0, 0.10000000149011612, 0.019999999552965164, 0.20000000298023224, {}, {}}},
       {{0.0, 0.10000000149011612, 0.019999999552965164, 0.20000000298023224, {}, {}}}},
      {"GeneralProt only: nick keeps the default",
       {{"GeneralProt", dbl(25)}, {"Nick&Prot", list({band(0, 100, 0.8, 1.2)})}},
       {{0.0, 0.10000000149011612, kD, 0.20000000298023224, {}, {}}},
       {{0.0, 0.10000000149011612, 0.02500000037252903, 0.20000000298023224, {}, {}}}},
      {"both general deviations",
       {{"GeneralNick", dbl(20)},
        {"GeneralProt", dbl(25)},
        {"Nick&Prot", list({band(0, 100, 0.9, 1.1)})}},
       {{0.0, 0.10000000149011612, 0.019999999552965164, 0.10000000149011612, {}, {}}},
       {{0.0, 0.10000000149011612, 0.02500000037252903, 0.10000000149011612, {}, {}}}},
      {"descending bounds are kept as given",
       {{"Nick&Prot", list({band(300, 100, 0.8, 1.2)})}},
       {{0.30000001192092896, 0.10000000149011612, kD, 0.20000000298023224, {}, {}}},
       {{0.30000001192092896, 0.10000000149011612, kD, 0.20000000298023224, {}, {}}}},
      {"no range list", {{"GeneralNick", dbl(20)}}, {}, {}},
      {"range list of another kind", {{"Nick&Prot", dbl(20)}}, {}, {}},
      {"empty range list", {{"Nick&Prot", list({})}}, {}, {}},
  };
  for (const Detector& det : kDetectors) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(det.section) + ": " + c.name);
      Json root = versionOnly();
      root[det.section]["Nick&Prot"] = c.subSection;
      // Set after the assignment above, which replaces the whole node and would drop it.
      root[det.section]["Nick&Prot"]["Enable"] = true;
      S settings;
      // Done before the conversion, so that the five elements of rank 1 show afterwards whether
      // anything but rank 0 was touched.
      det.loadRankOne(settings);
      convertCopperUserConfig(settings, readCopperUserConfig(root));
      // Takes the list by value, because the same case serves the next detector with another
      // default.
      auto expect = [&det](std::vector<Written> list) {
        for (Written& w : list) {
          // An empty deviation does not equal the marker, and no case expects a negative one, so
          // only marked fields change.
          if (w.disAbsolute == kD) w.disAbsolute = det.d;
        }
        return list;
      };
      EXPECT_EQ(written(det.nick(settings)), expect(c.nick));
      EXPECT_EQ(written(det.prot(settings)), expect(c.prot));
      EXPECT_EQ(det.rankOneNickSize(settings), 5u);
    }
  }
}

TEST(CopperRangeLists, SwitchedOffSubSectionKeepsTheLoadedLists) {
  for (const Detector& det : kDetectors) {
    SCOPED_TRACE(det.section);
    Json root = versionOnly();
    root[det.section]["Nick&Prot"] = {{"Enable", false},
                                      {"Nick&Prot", list({band(0, 1, 0.9, 1.1)})}};
    S settings;
    // Copied before the conversion, since the accessor returns a reference to the very list that
    // could change.
    const std::vector<Written> loadedNick = written(det.nick(settings));
    convertCopperUserConfig(settings, readCopperUserConfig(root));
    EXPECT_EQ(written(det.nick(settings)), loadedNick);
    // Shows that the loaded list was not empty; the single band in the config would have left a
    // size of 1.
    EXPECT_EQ(det.nick(settings).size(), 2u);
  }
}

// Bounds scale as for nick and prot. band(100, 600, 0.7, 1.25) gives 0.1 to 0.6, with 1 - 0.7 =
// 0.3 for minSize and 1.25 - 1 = 0.25 for maxSize.
TEST(CopperRangeLists, SizeListsAreRebuiltFromUsableChildren) {
  struct Target {
    const char* section;
    const char* sub;
    const char* key;
    const SizeList& (*minSize)(const S&);
    const SizeList& (*maxSize)(const S&);
  };
  const Target targets[] = {
      {"Line", "Width", "Widths",
       [](const S& s) -> const SizeList& { return s.lineDetector.criterions.at(0).minSize; },
       [](const S& s) -> const SizeList& { return s.lineDetector.criterions.at(0).maxSize; }},
      {"Pad", "Radius", "Radius",
       [](const S& s) -> const SizeList& { return s.circlePadDetector.criterions.at(0).minSize; },
       [](const S& s) -> const SizeList& { return s.circlePadDetector.criterions.at(0).maxSize; }},
  };
  struct Case {
    const char* name;
    Json rangeList;  // nothing: not given
    std::vector<Written> minSize, maxSize;
  };
  const Case cases[] = {
      {"usable and unusable children",
       list({kNoValue, band(0, 100, 0.8, 1.2), kNotASection, band(100, 600, 0.7, 1.25),
             kValueOfThree}),
       {{0.0, 0.10000000149011612, {}, 0.20000000298023224, {}, {}},
        {0.10000000149011612, 0.6000000238418579, {}, 0.30000001192092896, {}, {}}},
       {{0.0, 0.10000000149011612, {}, 0.20000000298023224, {}, {}},
        {0.10000000149011612, 0.6000000238418579, {}, 0.25, {}, {}}}},
      {"descending bounds",
       list({band(600, 100, 0.8, 1.2)}),
       {{0.6000000238418579, 0.10000000149011612, {}, 0.20000000298023224, {}, {}}},
       {{0.6000000238418579, 0.10000000149011612, {}, 0.20000000298023224, {}, {}}}},
      {"not given", Json(), {}, {}},
      {"of another kind", range(0, 100), {}, {}},
  };
  for (const Target& t : targets) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(t.section) + ": " + c.name);
      Json root = versionOnly();
      root[t.section][t.sub]["Enable"] = true;
      // A null case leaves the key out altogether; assigning it would store a JSON null under the
      // key, which is a different input.
      if (!c.rangeList.is_null()) root[t.section][t.sub][t.key] = c.rangeList;
      S settings;
      convertCopperUserConfig(settings, readCopperUserConfig(root));
      EXPECT_EQ(written(t.minSize(settings)), c.minSize);
      EXPECT_EQ(written(t.maxSize(settings)), c.maxSize);
    }
  }
}

// What reaches the document: the line minSize ratio under "sizeRatio", every other under
// "ratio", and no "length" or "area" in the elements built here.
TEST(CopperRangeLists, ElementsAsWrittenToTheDocument) {
  Json root = versionOnly();
  // The band is symmetric around 1, so each list gets the ratio 0.2 and the lists can be compared
  // with one another below.
  const Json bands = list({band(0, 100, 0.8, 1.2)});
  root["Line"]["Nick&Prot"] = {{"Enable", true}, {"Nick&Prot", bands}};
  root["Line"]["Width"] = {{"Enable", true}, {"Widths", bands}};
  root["Pad"]["Radius"] = {{"Enable", true}, {"Radius", bands}};
  S settings;
  convertCopperUserConfig(settings, readCopperUserConfig(root));
  Json doc;
  ASSERT_TRUE(inspectSettingsToJson(settings, doc));
  const Json& line = doc["LineDetector"]["criterions"]["default"];
  // Whole objects are compared, so an extra key fails the test just as a missing one does.
  const Json nick = {{"begin", 0.0},
                     {"end", 0.10000000149011612},
                     {"disAbsolute", 0.029999999329447746},
                     {"disRatio", 0.20000000298023224}};
  EXPECT_EQ(line["nick"], Json::array({nick}));
  EXPECT_EQ(line["prot"], Json::array({nick}));
  EXPECT_EQ(line["minSize"], Json::parse(R"([{"begin": 0.0, "end": 0.10000000149011612,
                                               "sizeRatio": 0.20000000298023224}])"));
  EXPECT_EQ(line["maxSize"], Json::parse(R"([{"begin": 0.0, "end": 0.10000000149011612,
                                               "ratio": 0.20000000298023224}])"));
  const Json& pad = doc["CirclePadDetector"]["criterions"]["default"];
  // With equal ratios and the same key names, both pad lists must match the line's maxSize.
  EXPECT_EQ(pad["minSize"], line["maxSize"]);
  EXPECT_EQ(pad["maxSize"], line["maxSize"]);
}

// The procedures themselves, on an entry that already holds other bands.
TEST(CopperRangeLists, ProceduresReplaceWhateverTheListsHeld) {
  CriterionMap<RectangleCriterion> criterions;
  criterions[0].nick.resize(4);
  ParamNodePtr rangeList;
  parseParamNode(list({band(0, 100, 0.8, 1.2), band(100, 200, 0.8, 1.2)}), rangeList);
  convertNickProtList(criterions, nullptr, nullptr, rangeList, 3.0f);
  // Still one entry, so no other rank was added. Two elements instead of six then show that the
  // old four were replaced, not appended to.
  ASSERT_EQ(criterions.size(), 1u);
  EXPECT_EQ(criterions[0].nick.size(), 2u);
  EXPECT_EQ(criterions[0].prot.size(), 2u);
  EXPECT_EQ(criterions[0].nick[1].begin, std::optional<float>(0.1f));

  CriterionMap<CirclePadCriterion> pads;
  // Even on an empty map and without a range list, the procedure creates the rank 0 entry.
  convertSizeList(pads, nullptr);
  // Has to come before pads[0], which would itself create a missing entry and hide the failure.
  ASSERT_EQ(pads.count(0), 1u);
  EXPECT_TRUE(pads[0].minSize.empty());
  EXPECT_TRUE(pads[0].maxSize.empty());
  // The new entry keeps the two nick elements a pad criterion starts with; only its size lists are
  // emptied.
  EXPECT_EQ(pads[0].nick.size(), 2u);
}

}  // namespace
