/*
 * Checks that a Copper user config in JSON is read into the right members of the CopperUserConfig
 * record. Two hand-written tables pair key paths with accessors, one for parameters and one for
 * the Enable flags. numberedConfig fills a config from both tables, and the first test walks them
 * in the same order to compare what was read. The later tests use small configs to tell apart
 * three results for a parameter: a null pointer, an invalid node and a valid node. The last test
 * walks the reader's own tree over the example config, so it covers node kinds rather than key
 * places.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert/copper/CopperUserConfig.h"
#include "copperNodes.h"
#include "testSupport.h"
#include "usercfg/paramParser.h"

using paramtrans::convert::CopperUserConfig;
using paramtrans::convert::copperUserConfigTree;
using paramtrans::convert::ParamSpec;
using paramtrans::convert::ParamUse;
using paramtrans::convert::readCopperUserConfig;
using paramtrans::convert::SectionItem;
using paramtrans::convert::SectionSpec;
using paramtrans::usercfg::asArrayNode;
using paramtrans::usercfg::asDoubleNode;
using paramtrans::usercfg::asDoubleRangeNode;
using paramtrans::usercfg::asEnumNode;
using paramtrans::usercfg::NodeType;
using paramtrans::usercfg::ParamNodePtr;

namespace {

using namespace copper_nodes;
using Cfg = CopperUserConfig;

// Where each key of the Copper tree lands in the record, written out independently of the
// reader's own table. sub is empty for a section's own parameters.
struct ParamPlace {
  // The keys point at string literals, so an entry owns nothing and the static table can hand them
  // out for the whole run.
  const char* section;
  const char* sub;
  const char* key;
  // Returns a reference into the record passed in, so the result must not outlive that record. The
  // lambdas in the table spell out their return type because a deduced one would be ParamNodePtr
  // by value, and such a lambda does not convert to this pointer type.
  const ParamNodePtr& (*member)(const Cfg&);
};

// The order of the entries carries meaning: numberedConfig gives the first entry the value 1, the
// second 2 and so on, and the first test counts the same way. "DRC" / "Space" / "MinimumSpace" is
// seventh and so holds 7. An entry may be inserted anywhere, since both sides shift together, but
// a key path listed twice would overwrite its first number and fail the comparison.
const std::vector<ParamPlace>& paramPlaces() {
  // Built once, on the first call, and shared by the tests as a constant, so no test can disturb
  // the numbering another one relies on.
  static const std::vector<ParamPlace> places = {
      {"DRC", "Dishdown", "Senstivety",
       [](const Cfg& c) -> const ParamNodePtr& { return c.drc.dishdown.senstivety; }},
      {"DRC", "Fineshort", "Senstivety",
       [](const Cfg& c) -> const ParamNodePtr& { return c.drc.fineshort.senstivety; }},
      {"DRC", "CosmeticIsland", "SizeAbsolute",
       [](const Cfg& c) -> const ParamNodePtr& { return c.drc.cosmeticIsland.sizeAbsolute; }},
      {"DRC", "CriticalIsland", "SizeAbsolute",
       [](const Cfg& c) -> const ParamNodePtr& { return c.drc.criticalIsland.sizeAbsolute; }},
      {"DRC", "CosmeticPinhole", "SizeAbsolute",
       [](const Cfg& c) -> const ParamNodePtr& { return c.drc.cosmeticPinhole.sizeAbsolute; }},
      {"DRC", "CriticalPinhole", "SizeAbsolute",
       [](const Cfg& c) -> const ParamNodePtr& { return c.drc.criticalPinhole.sizeAbsolute; }},
      {"DRC", "Space", "MinimumSpace",
       [](const Cfg& c) -> const ParamNodePtr& { return c.drc.space.minimumSpace; }},
      {"Drill", "Block", "AreaRatio",
       [](const Cfg& c) -> const ParamNodePtr& { return c.drill.block.areaRatio; }},
      {"Drill", "Breakage", "Distance",
       [](const Cfg& c) -> const ParamNodePtr& { return c.drill.breakage.distance; }},
      {"Drill", "", "DetectDrillSizeRange",
       [](const Cfg& c) -> const ParamNodePtr& { return c.drill.detectDrillSizeRange; }},
      {"Drill", "Island", "SizeAbsolute",
       [](const Cfg& c) -> const ParamNodePtr& { return c.drill.island.sizeAbsolute; }},
      {"Drill", "Island", "SizeRatio",
       [](const Cfg& c) -> const ParamNodePtr& { return c.drill.island.sizeRatio; }},
      {"Drill", "Nick&Prot", "NickAbsolute",
       [](const Cfg& c) -> const ParamNodePtr& { return c.drill.nickProt.nickAbsolute; }},
      {"Drill", "Nick&Prot", "NickRatio",
       [](const Cfg& c) -> const ParamNodePtr& { return c.drill.nickProt.nickRatio; }},
      {"Drill", "Nick&Prot", "ProtAbsolute",
       [](const Cfg& c) -> const ParamNodePtr& { return c.drill.nickProt.protAbsolute; }},
      {"Drill", "Nick&Prot", "ProtRatio",
       [](const Cfg& c) -> const ParamNodePtr& { return c.drill.nickProt.protRatio; }},
      {"Drill", "RingThin", "Distance",
       [](const Cfg& c) -> const ParamNodePtr& { return c.drill.ringThin.distance; }},
      {"Drill", "Shift", "Distance",
       [](const Cfg& c) -> const ParamNodePtr& { return c.drill.shift.distance; }},
      {"Drill", "Size", "SizeRatioRange",
       [](const Cfg& c) -> const ParamNodePtr& { return c.drill.size.sizeRatioRange; }},
      {"NonCircleDrill", "Block", "AreaRatio",
       [](const Cfg& c) -> const ParamNodePtr& { return c.nonCircleDrill.block.areaRatio; }},
      {"NonCircleDrill", "Nick&Prot", "NickAbsolute",
       [](const Cfg& c) -> const ParamNodePtr& { return c.nonCircleDrill.nickProt.nickAbsolute; }},
      {"NonCircleDrill", "Nick&Prot", "ProtAbsolute",
       [](const Cfg& c) -> const ParamNodePtr& { return c.nonCircleDrill.nickProt.protAbsolute; }},
      {"Filter", "DrillFilter", "ConductorAbsolute",
       [](const Cfg& c) -> const ParamNodePtr& { return c.filter.drillFilter.conductorAbsolute; }},
      {"Filter", "DrillFilter", "ConductorRatio",
       [](const Cfg& c) -> const ParamNodePtr& { return c.filter.drillFilter.conductorRatio; }},
      {"Filter", "DrillFilter", "LaminateAbsolute",
       [](const Cfg& c) -> const ParamNodePtr& { return c.filter.drillFilter.laminateAbsolute; }},
      {"Filter", "DrillFilter", "LaminateRatio",
       [](const Cfg& c) -> const ParamNodePtr& { return c.filter.drillFilter.laminateRatio; }},
      {"General", "", "ContourizeHighThreshold",
       [](const Cfg& c) -> const ParamNodePtr& { return c.general.contourizeHighThreshold; }},
      {"General", "", "ContourizeMiddleThreshold",
       [](const Cfg& c) -> const ParamNodePtr& { return c.general.contourizeMiddleThreshold; }},
      {"General", "", "ContourizeLowThreshold",
       [](const Cfg& c) -> const ParamNodePtr& { return c.general.contourizeLowThreshold; }},
      {"General", "", "EtchValue",
       [](const Cfg& c) -> const ParamNodePtr& { return c.general.etchValue; }},
      {"General", "", "MergeDistance",
       [](const Cfg& c) -> const ParamNodePtr& { return c.general.mergeDistance; }},
      {"General", "", "MergeType",
       [](const Cfg& c) -> const ParamNodePtr& { return c.general.mergeType; }},
      {"General", "", "Thinkness",
       [](const Cfg& c) -> const ParamNodePtr& { return c.general.thinkness; }},
      {"Line", "Nick&Prot", "GeneralNick",
       [](const Cfg& c) -> const ParamNodePtr& { return c.line.nickProt.generalNick; }},
      {"Line", "Nick&Prot", "GeneralProt",
       [](const Cfg& c) -> const ParamNodePtr& { return c.line.nickProt.generalProt; }},
      {"Line", "Nick&Prot", "Nick&Prot",
       [](const Cfg& c) -> const ParamNodePtr& { return c.line.nickProt.nickProt; }},
      {"Line", "Width", "MinLineWidth",
       [](const Cfg& c) -> const ParamNodePtr& { return c.line.width.minLineWidth; }},
      {"Line", "Width", "Widths",
       [](const Cfg& c) -> const ParamNodePtr& { return c.line.width.widths; }},
      {"P&G", "Clearance", "Size",
       [](const Cfg& c) -> const ParamNodePtr& { return c.pg.clearance.size; }},
      {"P&G", "Clearance", "Tolerance",
       [](const Cfg& c) -> const ParamNodePtr& { return c.pg.clearance.tolerance; }},
      {"P&G", "HighFreq", "Nick",
       [](const Cfg& c) -> const ParamNodePtr& { return c.pg.highFreq.nick; }},
      {"P&G", "HighFreq", "Prot",
       [](const Cfg& c) -> const ParamNodePtr& { return c.pg.highFreq.prot; }},
      {"P&G", "LowFreq", "Nick",
       [](const Cfg& c) -> const ParamNodePtr& { return c.pg.lowFreq.nick; }},
      {"P&G", "LowFreq", "Prot",
       [](const Cfg& c) -> const ParamNodePtr& { return c.pg.lowFreq.prot; }},
      {"P&G", "", "LowFreqWHRatio",
       [](const Cfg& c) -> const ParamNodePtr& { return c.pg.lowFreqWHRatio; }},
      {"Pad", "Nick&Prot", "GeneralNick",
       [](const Cfg& c) -> const ParamNodePtr& { return c.pad.nickProt.generalNick; }},
      {"Pad", "Nick&Prot", "GeneralProt",
       [](const Cfg& c) -> const ParamNodePtr& { return c.pad.nickProt.generalProt; }},
      {"Pad", "Nick&Prot", "Nick&Prot",
       [](const Cfg& c) -> const ParamNodePtr& { return c.pad.nickProt.nickProt; }},
      {"Pad", "Radius", "Radius",
       [](const Cfg& c) -> const ParamNodePtr& { return c.pad.radius.radius; }},
      {"SMT", "Nick&Prot", "GeneralNick",
       [](const Cfg& c) -> const ParamNodePtr& { return c.smt.nickProt.generalNick; }},
      {"SMT", "Nick&Prot", "GeneralProt",
       [](const Cfg& c) -> const ParamNodePtr& { return c.smt.nickProt.generalProt; }},
      {"SMT", "Nick&Prot", "Nick&Prot",
       [](const Cfg& c) -> const ParamNodePtr& { return c.smt.nickProt.nickProt; }},
      {"SMT", "Size", "Tolerance",
       [](const Cfg& c) -> const ParamNodePtr& { return c.smt.size.tolerance; }},
  };
  return places;
}

// One Enable flag and the sub-section that holds it. There is no key member because the key is
// "Enable" in each case, and sub is never empty here: a section's own parameters have no flag.
struct FlagPlace {
  const char* section;
  const char* sub;
  bool (*flag)(const Cfg&);
};

// Kept apart from paramPlaces because the two do not line up: "Missing" under "Drill" and
// "NonCircleDrill" has a flag but no parameter, while "General" has parameters but no flag. A
// sub-section with several parameters, such as "Drill" / "Nick&Prot" with four, is listed once
// here.
const std::vector<FlagPlace>& flagPlaces() {
  static const std::vector<FlagPlace> places = {
      {"DRC", "Dishdown", [](const Cfg& c) { return c.drc.dishdown.enable; }},
      {"DRC", "Fineshort", [](const Cfg& c) { return c.drc.fineshort.enable; }},
      {"DRC", "CosmeticIsland", [](const Cfg& c) { return c.drc.cosmeticIsland.enable; }},
      {"DRC", "CriticalIsland", [](const Cfg& c) { return c.drc.criticalIsland.enable; }},
      {"DRC", "CosmeticPinhole", [](const Cfg& c) { return c.drc.cosmeticPinhole.enable; }},
      {"DRC", "CriticalPinhole", [](const Cfg& c) { return c.drc.criticalPinhole.enable; }},
      {"DRC", "Space", [](const Cfg& c) { return c.drc.space.enable; }},
      {"Drill", "Block", [](const Cfg& c) { return c.drill.block.enable; }},
      {"Drill", "Breakage", [](const Cfg& c) { return c.drill.breakage.enable; }},
      {"Drill", "Island", [](const Cfg& c) { return c.drill.island.enable; }},
      {"Drill", "Missing", [](const Cfg& c) { return c.drill.missing.enable; }},
      {"Drill", "Nick&Prot", [](const Cfg& c) { return c.drill.nickProt.enable; }},
      {"Drill", "RingThin", [](const Cfg& c) { return c.drill.ringThin.enable; }},
      {"Drill", "Shift", [](const Cfg& c) { return c.drill.shift.enable; }},
      {"Drill", "Size", [](const Cfg& c) { return c.drill.size.enable; }},
      {"NonCircleDrill", "Block", [](const Cfg& c) { return c.nonCircleDrill.block.enable; }},
      {"NonCircleDrill", "Missing", [](const Cfg& c) { return c.nonCircleDrill.missing.enable; }},
      {"NonCircleDrill", "Nick&Prot",
       [](const Cfg& c) { return c.nonCircleDrill.nickProt.enable; }},
      {"Filter", "DrillFilter", [](const Cfg& c) { return c.filter.drillFilter.enable; }},
      {"Line", "Nick&Prot", [](const Cfg& c) { return c.line.nickProt.enable; }},
      {"Line", "Width", [](const Cfg& c) { return c.line.width.enable; }},
      {"P&G", "Clearance", [](const Cfg& c) { return c.pg.clearance.enable; }},
      {"P&G", "HighFreq", [](const Cfg& c) { return c.pg.highFreq.enable; }},
      {"P&G", "LowFreq", [](const Cfg& c) { return c.pg.lowFreq.enable; }},
      {"Pad", "Nick&Prot", [](const Cfg& c) { return c.pad.nickProt.enable; }},
      {"Pad", "Radius", [](const Cfg& c) { return c.pad.radius.enable; }},
      {"SMT", "Nick&Prot", [](const Cfg& c) { return c.smt.nickProt.enable; }},
      {"SMT", "Size", [](const Cfg& c) { return c.smt.size.enable; }},
  };
  return places;
}

// Builds the label for a failure trace and leaves out empty parts: ("DRC", "Space",
// "MinimumSpace") gives "DRC / Space / MinimumSpace", and ("General", "", "EtchValue") gives
// "General / EtchValue". The pointers are dereferenced without a check, so pass an empty string
// for a missing part and not null.
std::string placeName(const char* section, const char* sub, const char* key = "") {
  std::string name = section;
  if (*sub != '\0') name += std::string(" / ") + sub;
  if (*key != '\0') name += std::string(" / ") + key;
  return name;
}

// Every sub-section enabled and every parameter a DOUBLE whose value is its place's number, so
// that a key read into the wrong member shows.
Json numberedConfig() {
  Json config = versionOnly();
  // Indexing a Json object with a key it lacks inserts that key, so this line creates the nested
  // section and sub-section objects as it goes.
  for (const FlagPlace& f : flagPlaces()) config[f.section][f.sub]["Enable"] = true;
  double n = 1;
  for (const ParamPlace& p : paramPlaces()) {
    // Must bind by reference: a copy would take the number and leave config unchanged. Both
    // branches are lvalues of type Json, so the conditional yields the element itself. For
    // "General", which has no flags, this is also where the section is created.
    Json& parent = *p.sub == '\0' ? config[p.section] : config[p.section][p.sub];
    // The increment gives each place a number of its own, so two swapped members show up as two
    // wrong values instead of cancelling out.
    parent[p.key] = dbl(n++);
  }
  return config;
}

// Parameters that normally hold ranges or lists are plain numbers in this config. The test
// therefore also relies on the reader building the node from the type written in the JSON, not
// from the kind the tree expects.
TEST(ReadCopperUserConfig, ReadsEveryKeyIntoItsOwnMember) {
  const Cfg config = readCopperUserConfig(numberedConfig());
  double n = 1;
  for (const ParamPlace& p : paramPlaces()) {
    SCOPED_TRACE(placeName(p.section, p.sub, p.key));
    const auto node = asDoubleNode(p.member(config));
    // Stops the test here when the node is not a DOUBLE, because the next line dereferences it.
    ASSERT_TRUE(node);
    // The expectation evaluates its arguments once, so the increment inside it is sound. It has to
    // run for each entry to stay in step with numberedConfig.
    EXPECT_EQ(node->value, n++);
  }
  // Since each flag was written as true, this finds a flag that is never read, but it would not
  // notice two flags exchanged with each other.
  for (const FlagPlace& f : flagPlaces()) {
    SCOPED_TRACE(placeName(f.section, f.sub));
    EXPECT_TRUE(f.flag(config));
  }
}

TEST(ReadCopperUserConfig, VersionOnlyLeavesFlagsFalseAndPointersEmpty) {
  // A default Json is null, not an empty object. Reading it must give the same result as a
  // document that has a version and no sections, without an exception.
  for (const Json& root : {versionOnly(), Json()}) {
    SCOPED_TRACE(root.dump());
    const Cfg config = readCopperUserConfig(root);
    for (const ParamPlace& p : paramPlaces()) {
      SCOPED_TRACE(placeName(p.section, p.sub, p.key));
      // The pointer itself must be null, which is how a caller can tell an absent section or
      // sub-section from one that is present but lacks the parameter. In the latter case the
      // reader leaves an invalid node.
      EXPECT_EQ(p.member(config), nullptr);
    }
    for (const FlagPlace& f : flagPlaces()) {
      SCOPED_TRACE(placeName(f.section, f.sub));
      EXPECT_FALSE(f.flag(config));
    }
  }
}

TEST(ReadCopperUserConfig, KeysMatchIgnoringCaseOnly) {
  // The three expected results are separate because they vary independently: an Enable of the
  // wrong type reads as false while the parameter beside it is still read, and a misspelled
  // parameter leaves a pointer that is set but unusable.
  struct Case {
    const char* name;
    Json config;
    bool flag;        // "DRC" / "Dishdown" enable as read
    bool nodeUsable;  // "DRC" / "Dishdown" / "Senstivety" read as the word
    bool pointerSet;  // the Senstivety member is set at all
  };
  const Json senstivety = word("Low");
  // Case is ignored at each of the three levels, section, sub-section and key, and the lower and
  // upper case entries change all the levels they can. Only the JSON boolean true enables: the
  // string "true" and the number 1 both read as false. A null section counts as absent and does
  // not raise an error.
  const Case cases[] = {
      {"as written",
       {{"DRC", {{"Dishdown", {{"Enable", true}, {"Senstivety", senstivety}}}}}},
       true,
       true,
       true},
      {"lower case",
       {{"drc", {{"dishdown", {{"enable", true}, {"senstivety", senstivety}}}}}},
       true,
       true,
       true},
      {"upper case",
       {{"DRC", {{"DISHDOWN", {{"ENABLE", true}, {"SENSTIVETY", senstivety}}}}}},
       true,
       true,
       true},
      {"corrected spelling is another key",
       {{"DRC", {{"Dishdown", {{"Enable", true}, {"Sensitivity", senstivety}}}}}},
       true,
       false,
       true},
      {"Enable as a string",
       {{"DRC", {{"Dishdown", {{"Enable", "true"}, {"Senstivety", senstivety}}}}}},
       false,
       true,
       true},
      {"Enable as a number",
       {{"DRC", {{"Dishdown", {{"Enable", 1}, {"Senstivety", senstivety}}}}}},
       false,
       true,
       true},
      {"sub-section missing", {{"DRC", {{"Space", {{"Enable", true}}}}}}, false, false, false},
      {"section null", {{"DRC", nullptr}}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Cfg config = readCopperUserConfig(c.config);
    EXPECT_EQ(config.drc.dishdown.enable, c.flag);
    // In the last two cases the member is null, so this line also expects asEnumNode to accept a
    // null pointer and return null for it.
    EXPECT_EQ(asEnumNode(config.drc.dishdown.senstivety) != nullptr, c.nodeUsable);
    EXPECT_EQ(config.drc.dishdown.senstivety != nullptr, c.pointerSet);
  }
}

// The odd spellings are the real keys of the format. Correcting one in the reader would make
// existing configs lose that value, and this test would fail.
TEST(ReadCopperUserConfig, MisspelledKeysOfTheTreeAreTheOnesRead) {
  Json root = versionOnly();
  // Both spellings are present with different values, so the 35 read back shows which key was
  // used. With only one of them present, a reader that accepted either would pass as well.
  root["General"]["Thinkness"] = dbl(35);
  root["General"]["Thickness"] = dbl(99);
  // The spaces around the ampersand make this another key, so "Line" is present but its
  // "Nick&Prot" counts as absent: the flag stays false and the list pointer stays null.
  root["Line"]["Nick & Prot"] = {{"Enable", true}};
  // Here the name differs in case only, at both the sub-section and the parameter level, so the
  // flag and the one-band list must arrive.
  root["Pad"]["nick&prot"] = {{"Enable", true}, {"nick&prot", list({band(0, 1, 0.9, 1.1)})}};
  const Cfg config = readCopperUserConfig(root);
  ASSERT_TRUE(asDoubleNode(config.general.thinkness));
  EXPECT_EQ(asDoubleNode(config.general.thinkness)->value, 35.0);
  EXPECT_FALSE(config.line.nickProt.enable);
  EXPECT_EQ(config.line.nickProt.nickProt, nullptr);
  EXPECT_TRUE(config.pad.nickProt.enable);
  ASSERT_TRUE(asArrayNode(config.pad.nickProt.nickProt));
  EXPECT_EQ(asArrayNode(config.pad.nickProt.nickProt)->children.size(), 1u);
}

TEST(ReadCopperUserConfig, MissingParameterOfPresentSubSectionIsAnEmptyNode) {
  Json root = versionOnly();
  // "SizeAbsolute" is left out on purpose while its neighbour "SizeRatio" is given, so one
  // sub-section shows a missing and a usable parameter side by side.
  root["Drill"]["Island"] = {{"Enable", true}, {"SizeRatio", dbl(0.3)}};
  const Cfg config = readCopperUserConfig(root);
  ASSERT_NE(config.drill.island.sizeAbsolute, nullptr);
  EXPECT_FALSE(config.drill.island.sizeAbsolute->valid);
  // The invalid node still carries the type kDouble, so its type alone does not show that a value
  // was read; valid has to be checked first.
  EXPECT_EQ(config.drill.island.sizeAbsolute->type, NodeType::kDouble);
  EXPECT_TRUE(asDoubleNode(config.drill.island.sizeRatio));
  // "Drill" is present, so its own parameter is read as well, and found missing.
  ASSERT_NE(config.drill.detectDrillSizeRange, nullptr);
  EXPECT_FALSE(config.drill.detectDrillSizeRange->valid);
  // A sub-section that is absent leaves its parameters empty.
  EXPECT_EQ(config.drill.shift.distance, nullptr);
  // "P&G" does not appear in this document at all, so even the section's own parameter is null,
  // unlike that of "Drill" above.
  EXPECT_EQ(config.pg.lowFreqWHRatio, nullptr);
}

TEST(ReadCopperUserConfig, SectionParametersAreReadFromTheSectionOnly) {
  Json root = versionOnly();
  // The key is valid for "Drill" itself but sits one level too deep. The reader must neither find
  // it there nor let it disturb the sub-section around it.
  root["Drill"]["Size"] = {{"Enable", true}, {"DetectDrillSizeRange", range(1, 2)}};
  root["P&G"]["LowFreq"] = {{"Enable", true}, {"LowFreqWHRatio", dbl(4)}};
  // No member of the record stands for a flag on "General", so this key has nowhere to go and must
  // simply be passed over.
  root["General"]["Enable"] = true;
  const Cfg config = readCopperUserConfig(root);
  // "Drill" and "P&G" are present, so their own parameters are looked up and not found. The check
  // asks only that no usable value results.
  EXPECT_FALSE(asDoubleRangeNode(config.drill.detectDrillSizeRange));
  EXPECT_FALSE(asDoubleNode(config.pg.lowFreqWHRatio));
  EXPECT_TRUE(config.drill.size.enable);
  EXPECT_TRUE(config.pg.lowFreq.enable);
}

TEST(ReadCopperUserConfig, MissingSubSectionReadsOnlyItsFlag) {
  Json root = versionOnly();
  // A bare number would raise the lookup error if it were parsed as a parameter.
  root["NonCircleDrill"]["Missing"] = {{"Enable", true}, {"AreaRatio", 3}};
  // Declared before the assertion because the statement inside ASSERT_NO_THROW runs in a block of
  // its own, and the flag is checked after it.
  Cfg config;
  ASSERT_NO_THROW(config = readCopperUserConfig(root));
  EXPECT_TRUE(config.nonCircleDrill.missing.enable);
}

TEST(ReadCopperUserConfig, UnsearchableValueRaisesTheLookupError) {
  // One scalar for each level at which the reader looks up keys: the number 5 as a section, the
  // string "on" as a sub-section and the bare number 3 as a parameter. The error reaches the
  // caller unchanged, as the exception type of the JSON library.
  const Json cases[] = {
      {{"Version", "Copper"}, {"DRC", 5}},
      {{"Version", "Copper"}, {"DRC", {{"Space", "on"}}}},
      {{"Version", "Copper"}, {"General", {{"MergeDistance", 3}}}},
  };
  for (const Json& c : cases) {
    SCOPED_TRACE(c.dump());
    EXPECT_THROW(readCopperUserConfig(c), nlohmann::json::invalid_iterator);
  }
  // An empty array searches like an empty object.
  Json root = versionOnly();
  root["DRC"] = Json::array();
  root["General"] = {{"MergeDistance", Json::array()}};
  const Cfg config = readCopperUserConfig(root);
  // The empty array stands for a section without sub-sections, so the pointer is null.
  // "MergeDistance" is a parameter of a present section, so the same empty array there gives a
  // node that is set but invalid.
  EXPECT_EQ(config.drc.space.minimumSpace, nullptr);
  ASSERT_NE(config.general.mergeDistance, nullptr);
  EXPECT_FALSE(config.general.mergeDistance->valid);
}

TEST(ReadCopperUserConfig, ExampleConfigGivesEveryParameterItsNodeKind) {
  const Cfg config = readCopperUserConfig(
      testing_support::readJson(testing_support::examplesPath("userconfig/copper.json")));
  // The accessors of the reader's tree are given this non-const copy, while config itself stays
  // const.
  Cfg mutableConfig = config;
  for (const SectionSpec<Cfg>& section : copperUserConfigTree()) {
    for (const SectionItem<Cfg>& item : section.items()) {
      // An item can carry a parameter of the section, a sub-section, or neither pointer set.
      // Gathering both kinds in one list lets the checks below be written once.
      std::vector<const ParamSpec<Cfg>*> params;
      if (item.param) params.push_back(item.param);
      if (item.sub) {
        // Takes the address of the element in the tree, so the loop variable must stay a
        // reference; with a copy the stored pointer would dangle after each pass.
        for (const auto& p : item.sub->params) params.push_back(&p);
      }
      for (const ParamSpec<Cfg>* p : params) {
        SCOPED_TRACE(placeName(section.key, item.sub ? item.sub->key : "", p->key));
        const ParamNodePtr& node = p->member(mutableConfig);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->valid);
        // Non-null and valid have been checked for each parameter by now; the switch adds the
        // check that the node has the kind its use calls for.
        switch (p->use) {
          case ParamUse::kEnum:
            EXPECT_TRUE(asEnumNode(node));
            break;
          case ParamUse::kDouble:
            EXPECT_TRUE(asDoubleNode(node));
            break;
          case ParamUse::kDoubleRange:
            EXPECT_TRUE(asDoubleRangeNode(node));
            break;
          // The braces limit the scope of bands; without them the later case labels would jump
          // over its initialization, which does not compile. The 3 is tied to the example config,
          // where each range list holds three bands.
          case ParamUse::kRangeList: {
            const auto bands = asArrayNode(node);
            ASSERT_TRUE(bands);
            EXPECT_EQ(bands->children.size(), 3u);
            break;
          }
          // These two uses get no check of kind, so for them the test shows only that a valid node
          // was read.
          case ParamUse::kRankedList:
          case ParamUse::kUnused:
            break;
        }
      }
    }
  }
}

}  // namespace
