// The walker of both variants, on a tree of its own: what a step writes with its flag off and
// on, in which order, and a table that names a member its tree does not hold.
#include "convert/conversionTable.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert/targetPaths.h"

using paramtrans::convert::mergeTypeWords;
using paramtrans::convert::ParamUse;
using paramtrans::convert::TreeSpec;
using paramtrans::settings::InspectSettings;
using paramtrans::settings::LineCriterion;
using paramtrans::settings::PolygonCriterion;
using paramtrans::settings::SizeElement;
using paramtrans::settings::SpacingCriterion;
using paramtrans::usercfg::ArrayNode;
using paramtrans::usercfg::DoubleNode;
using paramtrans::usercfg::DoubleRangeNode;
using paramtrans::usercfg::ParamNodePtr;

namespace {

using namespace paramtrans::convert;
using S = InspectSettings;

// Holds an enable flag and one node pointer for each parameter kind the table below reads. A
// pointer left unset acts as an absent parameter, which is how the trace test gets its skips for
// Length and Range.
struct Tiny {
  struct Sub {
    bool enable = false;
    ParamNodePtr length;
    ParamNodePtr range;
    ParamNodePtr ranked;
  } sub;
  ParamNodePtr stray;  // held by the record, not by the tree
};

// The tree gives each parameter's key and kind plus an accessor to its member. The accessors in
// the table return references to the same members, and a table value finds its tree entry through
// the member it names, so neither side may return a copy.
const TreeSpec<Tiny>& tinyTree() {
  static const TreeSpec<Tiny> tree = {
      {"Section",
       {{"Sub",
         [](Tiny& t) -> bool& { return t.sub.enable; },
         {{"Length", ParamUse::kDouble, [](Tiny& t) -> ParamNodePtr& { return t.sub.length; }},
          {"Range", ParamUse::kDoubleRange, [](Tiny& t) -> ParamNodePtr& { return t.sub.range; }},
          {"Ranked", ParamUse::kRankedList,
           [](Tiny& t) -> ParamNodePtr& { return t.sub.ranked; }}}}},
       {}}};
  return tree;
}

// The nodes are built without the parser, so valid has to be set by hand. The rank matters for the
// children of a ranked list; a plain value such as Length leaves it empty.
ParamNodePtr number(double value, const char* rank = "") {
  auto node = std::make_shared<DoubleNode>();
  node->valid = true;
  node->value = value;
  node->rank = rank;
  return node;
}

// The procedure sees what the values have not written yet: it runs first.
void noteThreshold(S& s, const Tiny&, const ProcedureReport<Tiny>& report) {
  // Records whether shiftThresh was already filled: 0.0 for still empty, 1.0 for present. With
  // shiftThresh emptied before the run, 0.0 beside a final shiftThresh of 0.25 proves the order.
  s.binarization.histThresh = s.drillDetector.shiftThresh.has_value() ? 1.0 : 0.0;
  // A procedure writes into the settings directly, so it has to report the field's address itself;
  // that address reaches the observer through procedureWrote.
  report.wrote(&s.binarization.histThresh);
}

// A single step covers a switch, a scaled value, a range with two targets, a ranked list that
// fills map entries, and a named procedure. kLength divides by 1000, so 250 becomes 0.25; kAsGiven
// passes both ends of the range on unscaled.
ConversionTable<Tiny> tinyTable() {
  using T = TableOf<Tiny>;
  return {
      tinyTree(),
      {{[](const Tiny& t) -> const bool& { return t.sub.enable; },
        {setting<&S::drillDetector, &S::DrillDetector::shiftEnable>},
        {T::value<Rule::kLength>([](const Tiny& t) -> const ParamNodePtr& { return t.sub.length; },
                                 setting<&S::drillDetector, &S::DrillDetector::shiftThresh>),
         T::range<Rule::kAsGiven>([](const Tiny& t) -> const ParamNodePtr& { return t.sub.range; },
                                  setting<&S::clearanceDetector, &S::ClearanceDetector::lower>,
                                  setting<&S::clearanceDetector, &S::ClearanceDetector::upper>),
         T::value<Rule::kLength>([](const Tiny& t) -> const ParamNodePtr& { return t.sub.ranked; },
                                 entry<&S::spacingDetector, &SpacingCriterion::distance>)},
        {&noteThreshold, "note"}}}};
}

TEST(ConversionTable, WritesTheSwitchAlwaysAndTheRestOnlyWhenEnabled) {
  const ConversionTable<Tiny> table = tinyTable();
  Tiny config;
  config.sub.length = number(250);
  auto range = std::make_shared<DoubleRangeNode>();
  range->valid = true;
  range->low = 0.5;
  range->high = 1.5;
  config.sub.range = range;
  auto ranked = std::make_shared<ArrayNode>();
  ranked->valid = true;
  // Rank "critical" is key 1 of the criterion map. Child 0 writes 100 / 1000 = 0.1 there and child
  // 2 then overwrites it with 0.3, while "minor" creates no entry.
  ranked->children = {number(100, "CRITICAL"), number(200, "minor"), number(300, "critical")};
  config.sub.ranked = ranked;

  for (const bool enable : {false, true}) {
    SCOPED_TRACE(enable);
    config.sub.enable = enable;
    S settings;
    // Both targets are emptied on every pass. Otherwise values a new record already holds could
    // hide a write made while the flag is off, and the entry count below would include entries the
    // walker did not insert.
    settings.drillDetector.shiftThresh.reset();
    settings.spacingDetector.criterions.clear();
    runConversion(table, settings, config);
    // Checked on both passes, because the switch must be written as false too and not just left
    // alone when the sub-section is off.
    EXPECT_EQ(settings.drillDetector.shiftEnable, std::optional<bool>(enable));
    if (!enable) {
      EXPECT_FALSE(settings.drillDetector.shiftThresh.has_value());
      EXPECT_TRUE(settings.spacingDetector.criterions.empty());
      continue;
    }
    EXPECT_EQ(settings.binarization.histThresh, std::optional<double>(0.0));
    EXPECT_EQ(settings.drillDetector.shiftThresh, std::optional<float>(0.25f));
    EXPECT_EQ(settings.clearanceDetector.lower, std::optional<double>(0.5));
    EXPECT_EQ(settings.clearanceDetector.upper, std::optional<double>(1.5));
    // Ranks matched ignoring case, an unknown one skipped, the later child of a rank wins.
    ASSERT_EQ(settings.spacingDetector.criterions.size(), 1u);
    EXPECT_EQ(settings.spacingDetector.criterions.at(1).distance, std::optional<float>(0.3f));
  }
}

// The trace tells each switch, write and skip as it happens, with the reason and the child.
TEST(ConversionTable, TheObserverIsToldWhatTheWalkerDid) {
  // Turns each callback into one line of text, so that a single vector comparison checks both what
  // was reported and in which order.
  class Trace : public ConversionObserver<Tiny> {
   public:
    void switchWritten(const Step<Tiny>&, const Target<bool>& target, bool value) override {
      lines.push_back("switch " + keyPathOf(target).path + (value ? " on" : " off"));
    }
    void stepOff(const Step<Tiny>& step) override {
      lines.push_back(std::string("off ") + step.subSection->key);
    }
    void wrote(const Step<Tiny>&, const Value<Tiny>& value, const AnyTarget& target,
               std::int32_t rank, std::size_t child) override {
      // For a ranked list, child is the position in the node's children and rank is the map key
      // written to, so the two differ: the first child, "critical", gives rank 1 child 0.
      lines.push_back(std::string("wrote ") + value.treeParam->key + " " + keyPathOf(target).path +
                      " rank " + std::to_string(rank) + " child " + std::to_string(child));
    }
    void skipped(const Step<Tiny>&, const Value<Tiny>& value, Skip why,
                 std::size_t child) override {
      // The reason is printed as the enumerator's number, so reordering Skip changes the expected
      // lines. In this test 0 is an unset parameter, 2 a null child and 3 a rank word that is not
      // known.
      lines.push_back(std::string("skipped ") + value.treeParam->key + " " +
                      std::to_string(static_cast<int>(why)) + " child " + std::to_string(child));
    }
    void procedureWrote(const Step<Tiny>& step, const void* field) override {
      // The callback gets an untyped address, which is recognised by comparing it with the field
      // of the record being converted. For that reason settings must point to that very record
      // before the run starts.
      lines.push_back(std::string(step.procedure.name) +
                      (field == &settings->binarization.histThresh ? " histThresh" : " ?"));
    }
    const S* settings = nullptr;
    std::vector<std::string> lines;
  };

  const ConversionTable<Tiny> table = tinyTable();
  Tiny config;
  auto ranked = std::make_shared<ArrayNode>();
  ranked->valid = true;
  ranked->children = {number(100, "critical"), number(200, "minor"), nullptr};
  config.sub.ranked = ranked;
  for (const bool enable : {false, true}) {
    SCOPED_TRACE(enable);
    config.sub.enable = enable;
    S settings;
    Trace trace;
    trace.settings = &settings;
    runConversion(table, settings, config, &trace);
    // With the flag on, the order is the switch, the procedure, then the values in table order
    // with list children in sequence. With it off, one line for the step replaces the lines for
    // its values and procedure.
    const std::vector<std::string> expected =
        enable ? std::vector<std::string>{"switch DrillDetector.shiftEnable on",
                                          "note histThresh",
                                          "skipped Length 0 child 0",
                                          "skipped Range 0 child 0",
                                          "wrote Ranked SpacingDetector.criterions.distance rank 1 "
                                          "child 0",
                                          "skipped Ranked 3 child 1",
                                          "skipped Ranked 2 child 2"}
               : std::vector<std::string>{"switch DrillDetector.shiftEnable off", "off Sub"};
    EXPECT_EQ(trace.lines, expected);
  }
}

// The expected strings use document keys, which may differ from the C++ member names:
// onlinePanelInfo appears as "POnlinePanelInfo" and ratio as "sizeRatio".
TEST(ConversionTable, KeyPathsComeFromTheFieldLists) {
  const struct {
    paramtrans::settings::FieldPath path;
    const char* expected;
    const char* expectedItem;
  } cases[] = {
      {keyPathOf(setting<&S::drillDetector, &S::DrillDetector::shiftThresh>),
       "DrillDetector.shiftThresh", ""},
      {keyPathOf(setting<&S::onlinePanelInfo, &S::OnlinePanelInfo::laminateThresh>),
       "POnlinePanelInfo.laminateThresh", ""},
      {keyPathOf(entry<&S::polygonDetector, &PolygonCriterion::lowFreqNick,
                       &PolygonCriterion::Group::dis>),
       "PolygonDetector.criterions", "lowFreqNick.dis"},
      {keyPathOf(element<&S::lineDetector, &LineCriterion::minSize, &SizeElement::ratio>),
       "LineDetector.criterions", "minSize[0].sizeRatio"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // A field inside a map entry has two parts, the path of the map and the path within one entry,
    // so mapPath is compared for those and path for plain settings, whose itemPath must be empty.
    EXPECT_EQ(c.path.inItem ? c.path.mapPath : c.path.path, c.expected);
    EXPECT_EQ(c.path.itemPath, c.expectedItem);
  }
}

TEST(ConversionTable, AMemberThatTheTreeDoesNotHoldIsAFaultOfTheTable) {
  using T = TableOf<Tiny>;
  // Reads a real member of Tiny, so it compiles; the tree has no parameter for that member, and
  // this can be found only when the table is built.
  const auto stray = [](const Tiny& t) -> const ParamNodePtr& { return t.stray; };
  // The throw has to come from the constructor, as no conversion is run here. The null first field
  // makes a step without an enable flag.
  EXPECT_THROW(
      ConversionTable<Tiny>(
          tinyTree(), {{nullptr,
                        {},
                        {T::value<Rule::kFloat>(
                            stray, setting<&S::drillDetector, &S::DrillDetector::nickRatio>)}}}),
      std::logic_error);
}

// A value made from a bare accessor is checked against its parameter's kind when the table is
// built (a token's misfit does not compile, see tableFit_compile.cmake): a value read by another
// kind would have thrown or read words that are not there while converting.
TEST(ConversionTable, AValueThatDoesNotFitItsParametersKindIsAFaultOfTheTable) {
  using T = TableOf<Tiny>;
  const auto length = [](const Tiny& t) -> const ParamNodePtr& { return t.sub.length; };
  const auto range = [](const Tiny& t) -> const ParamNodePtr& { return t.sub.range; };
  const auto low = setting<&S::clearanceDetector, &S::ClearanceDetector::lower>;
  const auto high = setting<&S::clearanceDetector, &S::ClearanceDetector::upper>;
  // The factories accept these combinations without complaint, so the values can be stored in the
  // array first. A DOUBLE_RANGE needs two targets, a DOUBLE needs one, and words belong to an enum
  // parameter.
  const struct {
    const char* name;
    Value<Tiny> value;
  } cases[] = {
      {"one target of a DOUBLE_RANGE", T::value<Rule::kAsGiven>(range, low)},
      {"two targets of a DOUBLE", T::range<Rule::kAsGiven>(length, low, high)},
      {"words of a DOUBLE",
       T::word(length, mergeTypeWords(), setting<&S::summerize, &S::Summerize::mode>)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each value gets a table of its own, so one misfit cannot cover for another that goes
    // unnoticed.
    EXPECT_THROW(ConversionTable<Tiny>(tinyTree(), {{nullptr, {}, {c.value}}}), std::logic_error);
  }
}

}  // namespace
