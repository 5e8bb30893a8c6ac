/*
 * Checks how JSON text becomes typed parameter nodes, how members are looked up without regard to
 * letter case, and how the typed casts hand the nodes on. Most tests run a table of small JSON
 * texts through parse() and compare either the nodeText form of the result or single fields of the
 * node. The kind table and the nested refusals are also run through the event builder, so both
 * sources of nodes must agree. Values that cannot be searched for members must raise the JSON
 * library's own error 207, which expectError207 checks down to its wording. The tests share only
 * helper functions and no state, so their order does not matter.
 */
#include "usercfg/paramParser.h"

#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "../../fuzz/fuzzInputs.h"
#include "jsonio/jsonFile.h"
#include "nodeText.h"
#include "usercfg/nodeEvents.h"

using paramtrans::jsonio::kMaxJsonDepth;
using paramtrans::jsonio::parseJsonText;
using paramtrans::usercfg::ArrayNode;
using paramtrans::usercfg::asArrayNode;
using paramtrans::usercfg::asDoubleNode;
using paramtrans::usercfg::asDoubleRangeNode;
using paramtrans::usercfg::asEnumNode;
using paramtrans::usercfg::asSectionNode;
using paramtrans::usercfg::BoolNode;
using paramtrans::usercfg::DoubleNode;
using paramtrans::usercfg::DoubleRangeNode;
using paramtrans::usercfg::EnumNode;
using paramtrans::usercfg::findMemberIgnoreCase;
using paramtrans::usercfg::KindChoice;
using paramtrans::usercfg::NodeType;
using paramtrans::usercfg::NoValue;
using paramtrans::usercfg::ParamNodePtr;
using paramtrans::usercfg::parseParamNode;
using paramtrans::usercfg::readEnableFlag;
using paramtrans::usercfg::SectionNode;
using testing_support::nodeText;

namespace {

using Json = nlohmann::json;

// Uses the JSON library's own parser, which sets no nesting limit; the depth test calls
// parseJsonText instead for that reason. Exceptions pass through to the caller, which is what
// expectError207 relies on.
ParamNodePtr parse(const std::string& text) {
  ParamNodePtr node;
  parseParamNode(Json::parse(text), node);
  return node;
}

// The node built from the text's events; "refused" for a value that parsing raises 207 on.
// The events are the parser's, in text order, handed to the node builder as the staging hands
// them: the other source of the same nodes.
std::string describeFromEvents(const std::string& text) {
  // This route reports a refusal through a flag in the draft, where parseParamNode throws. The
  // flag is looked at first, so a node left over from a refused text is never described.
  fuzzing::detail::EventsToNodeBuilder events;
  paramtrans::jsonio::parseJsonWith(text, events);
  return events.draft.refused ? "refused" : nodeText(events.draft.node);
}

// The expected text is in nodeText's notation: "!" after the kind marks a node that is not valid,
// and "-" a section member that is not set. So "section!(double(1,Default);-)" is an invalid
// section that kept its range but has no value.
struct NodeCase {
  const char* json;
  const char* expected;
};

// Some rows pin an order of reading. A section without "Range" gives "section!(-;-)" even when
// "Value" is good, while one without "Value" keeps the range it read. A double with a bad "Value"
// leaves its rank empty even when "Rank" is given, whereas a good one without a usable "Rank" gets
// "Default". In lists null elements are dropped, but {} and [] stay as invalid doubles.
TEST(ParamParser, BuildsEachKindFromItsValidAndInvalidForms) {
  const NodeCase cases[] = {
      // Kinds and keys in any letter case.
      {R"({"ValueType": "BOOL", "Value": true})", "bool(true)"},
      {R"({"ValueType": "bool", "Value": true})", "bool(true)"},
      {R"({"ValueType": "Bool", "Value": false})", "bool(false)"},
      {R"({"valuetype": "BOOL", "VALUE": true})", "bool(true)"},
      {R"({"VALUETYPE": "bOoL", "value": true})", "bool(true)"},
      {R"({"ValueType": "BOOL", "Value": 5})", "bool!(false)"},
      {R"({"ValueType": "BOOL"})", "bool!(false)"},
      {R"({"ValueType": "ENUM", "Value": "VeryHigh"})", "enum(VeryHigh)"},
      {R"({"ValueType": "enum", "vAlUe": "hIgH"})", "enum(hIgH)"},
      {R"({"ValueType": "ENUM", "Value": 1})", "enum!()"},
      {R"({"ValueType": "ENUM", "Value": ["High"]})", "enum!()"},
      // Doubles, and whatever names no other kind.
      {R"({"ValueType": "DOUBLE", "Value": 2.5})", "double(2.5,Default)"},
      {R"({"ValueType": "double", "Value": -4})", "double(-4,Default)"},
      {R"({"Value": 1.5})", "double(1.5,Default)"},
      {R"({"ValueType": 7, "Value": 3})", "double(3,Default)"},
      {R"({"ValueType": null, "Value": 3})", "double(3,Default)"},
      {R"({"ValueType": "INTEGER", "Value": 4})", "double(4,Default)"},
      {R"({"ValueType": "BOOL ", "Value": 4})", "double(4,Default)"},
      {R"({"ValueType": "DOUBLE", "Value": "3"})", "double!(0,)"},
      {R"({"ValueType": "DOUBLE", "Value": true})", "double!(0,)"},
      {R"({"ValueType": "DOUBLE", "Value": null})", "double!(0,)"},
      {"null", "double!(0,)"},
      {"{}", "double!(0,)"},
      {"[]", "double!(0,)"},
      // "Rank" forms.
      {R"({"Value": 1, "Rank": "critical"})", "double(1,critical)"},
      {R"({"Value": 1, "rank": "CosMetic"})", "double(1,CosMetic)"},
      {R"({"Value": 1, "Rank": 2})", "double(1,Default)"},
      {R"({"Value": 1, "Rank": null})", "double(1,Default)"},
      {R"({"Value": 1, "Rank": ""})", "double(1,)"},
      {R"({"Value": "1", "Rank": "critical"})", "double!(0,)"},
      // Ranges: arity, element types, order.
      {R"({"ValueType": "DOUBLE_RANGE", "Value": [1, 2.5]})", "range(1,2.5)"},
      {R"({"ValueType": "double_range", "Value": [-3, 0]})", "range(-3,0)"},
      {R"({"ValueType": "DOUBLE_RANGE", "Value": [5, 1]})", "range(5,1)"},
      {R"({"ValueType": "DOUBLE_RANGE", "Value": [1]})", "range!(0,0)"},
      {R"({"ValueType": "DOUBLE_RANGE", "Value": [1, 2, 3]})", "range!(0,0)"},
      {R"({"ValueType": "DOUBLE_RANGE", "Value": []})", "range!(0,0)"},
      {R"({"ValueType": "DOUBLE_RANGE", "Value": [1, "2"]})", "range!(0,0)"},
      {R"({"ValueType": "DOUBLE_RANGE", "Value": [null, 2]})", "range!(0,0)"},
      {R"({"ValueType": "DOUBLE_RANGE", "Value": 3})", "range!(0,0)"},
      {R"({"ValueType": "DOUBLE_RANGE", "Value": {"0": 1, "1": 2}})", "range!(0,0)"},
      {R"({"ValueType": "DOUBLE_RANGE", "Value": [[1], {"a": 2}]})", "range!(0,0)"},
      {R"({"ValueType": "DOUBLE", "Value": 1, "Range": 3, "Array": [1]})", "double(1,Default)"},
      // Sections with and without "Range" and "Value".
      {R"({"ValueType": "SECTION",
           "Range": {"ValueType": "DOUBLE_RANGE", "Value": [0, 10]},
           "Value": {"Value": 0.5, "Rank": "critical"}})",
       "section(range(0,10);double(0.5,critical))"},
      {R"({"valuetype": "section", "RANGE": {"Value": 1}, "value": {"ValueType": "ENUM"}})",
       "section(double(1,Default);enum!())"},
      {R"({"ValueType": "SECTION", "Value": {"Value": 1}})", "section!(-;-)"},
      {R"({"ValueType": "SECTION", "Range": null, "Value": {"Value": 1}})", "section!(-;-)"},
      {R"({"ValueType": "SECTION", "Range": {"Value": 1}})", "section!(double(1,Default);-)"},
      {R"({"ValueType": "SECTION", "Range": {"Value": 1}, "Value": null})",
       "section!(double(1,Default);-)"},
      {R"({"ValueType": "SECTION", "Range": {}, "Value": []})", "section(double!(0,);double!(0,))"},
      {R"({"ValueType": "SECTION"})", "section!(-;-)"},
      {R"({"ValueType": "SECTION", "Range": [], "Value": []})", "section(double!(0,);double!(0,))"},
      // Arrays with null and invalid children, and nesting.
      {R"({"ValueType": "ARRAY", "Array": [null, {"Value": 1}, {}]})",
       "array[double(1,Default),double!(0,)]"},
      {R"({"ValueType": "ARRAY", "Array": []})", "array[]"},
      {R"({"ValueType": "ARRAY", "Array": [null]})", "array[]"},
      {R"({"ValueType": "ARRAY", "Array": [[], {"ValueType": "BOOL", "Value": 1}]})",
       "array[double!(0,),bool!(false)]"},
      {R"({"ValueType": "ARRAY", "Array": {"Value": 1}})", "array![]"},
      {R"({"ValueType": "ARRAY", "Array": null})", "array![]"},
      {R"({"ValueType": "ARRAY", "Array": "x"})", "array![]"},
      {R"({"ValueType": "ARRAY", "Array": [[], [], null]})", "array[double!(0,),double!(0,)]"},
      {R"({"ValueType": "ARRAY", "Value": [{"Value": 1}]})", "array![]"},
      {R"({"ValueType": "ARRAY", "Array": [
            {"ValueType": "SECTION",
             "Range": {"ValueType": "DOUBLE_RANGE", "Value": [0, 5]},
             "Value": {"ValueType": "DOUBLE_RANGE", "Value": [1, 2]}},
            {"ValueType": "ARRAY", "Array": [{"Value": 3, "Rank": "cosmetic"}]}]})",
       "array[section(range(0,5);range(1,2)),array[double(3,cosmetic)]]"},
  };
  for (const NodeCase& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(nodeText(parse(c.json)), c.expected);
    // The same expectation for the second source: a change to the rules in only one of the two
    // builders fails here, with the JSON text in the trace.
    EXPECT_EQ(describeFromEvents(c.json), c.expected);
  }
}

TEST(ParamParser, ReplacesWhatThePointerHeld) {
  ParamNodePtr node = parse(R"({"ValueType": "ENUM", "Value": "High"})");
  // A second owner keeps the old node alive across the next parse. Without it the new node could
  // be given the freed address, and comparing the two pointers would prove nothing.
  const ParamNodePtr previous = node;
  // A default-made Json is null, which still builds a node, an invalid double, rather than leaving
  // the pointer empty or untouched.
  parseParamNode(Json(), node);
  EXPECT_NE(node, previous);
  EXPECT_EQ(nodeText(node), "double!(0,)");
  EXPECT_EQ(nodeText(previous), "enum(High)");
}

// The values sit where a narrower integer or a wrong conversion would show: 4294967296 is 2^32 and
// would become 0 if cut to 32 bits. 9007199254740993 is 2^53 + 1, halfway between two doubles, and
// rounds to the even one, 2^53. 18446744073709551615 is 2^64 - 1 and must round up to 2^64, not
// turn into -1.
TEST(ParamParser, IntegersBecomeTheNearestDoubleWhateverTheirSize) {
  const struct {
    const char* value;
    double expected;
  } cases[] = {
      {"4294967296", 4294967296.0},
      {"4294967297", 4294967297.0},
      {"3000000000", 3000000000.0},
      {"-3000000000", -3000000000.0},
      {"-2147483649", -2147483649.0},
      {"9007199254740993", 9007199254740992.0},  // the nearest double, not a wrapped value
      {"18446744073709551615", 18446744073709551616.0},
      {"-9223372036854775808", -9223372036854775808.0},
      {"0", 0.0},
      {"0.1", 0.1},
      {"-1e300", -1e300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const auto node = asDoubleNode(parse(std::string(R"({"Value": )") + c.value + "}"));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->value, c.expected);
    // The same number is read again as a range's low end, since range elements must convert just
    // as a plain "Value" does. For "0" the text ends in [0, -4294967297]: low above high is
    // accepted and the two are not swapped.
    const auto range =
        asDoubleRangeNode(parse(std::string(R"({"ValueType": "DOUBLE_RANGE", "Value": [)") +
                                c.value + ", -" + "4294967297]}"));
    ASSERT_TRUE(range);
    EXPECT_EQ(range->low, c.expected);
    // The number is -(2^32 + 1), which would come out as -1 if it went through 32 bits.
    EXPECT_EQ(range->high, -4294967297.0);
  }
}

TEST(FindMemberIgnoreCase, TheFirstInSortedOrderWinsBetweenKeysDifferingInCase) {
  // Upper-case letters sort before lower-case ones, so "VALUE" < "Value" < "value".
  const Json doc = Json::parse(R"({"value": 2, "Value": 1, "VALUE": 3, "other": 4})");
  // The name asked for matches none of the three keys exactly, so only the sorted order can
  // decide. The reference found stays usable only as long as doc lives and is not changed.
  const Json& found = findMemberIgnoreCase(doc, "vAlUe");
  EXPECT_EQ(found, 3);
  EXPECT_EQ(&found, &doc.at("VALUE"));  // a reference into the document, not a copy

  const Json two = Json::parse(R"({"value": 2, "Value": 1})");
  // Asking for the exact spelling "value" still gives the member "Value": an exact match has no
  // priority over a key that sorts earlier.
  EXPECT_EQ(findMemberIgnoreCase(two, "value"), 1);

  // The node parser sees the same member.
  EXPECT_EQ(nodeText(parse(R"({"rank": "b", "Rank": "a", "Value": 1})")), "double(1,a)");
  // "ValueType" sorts before "valueType", so BOOL is the kind and true fits it. Had ENUM won, the
  // result would be "enum!()".
  EXPECT_EQ(nodeText(parse(R"({"valueType": "ENUM", "ValueType": "BOOL", "Value": true})")),
            "bool(true)");
}

// Null, an empty array and an empty object count as having no members and raise nothing. "Values"
// and "Valu" show that neither a longer nor a shorter key matches. The last check uses bytes 0x84
// and 0xA4, which differ by 0x20 just as "A" and "a" do, so a fold that ignored that bit in every
// byte would wrongly find the member.
TEST(FindMemberIgnoreCase, NothingToFindGivesNull) {
  const char* const cases[] = {"null", "[]", "{}", R"({"Values": 1})", R"({"Valu": 1})"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    // The parsed document is a temporary that lives to the end of this statement, so the returned
    // reference must be used here and not be stored.
    EXPECT_TRUE(findMemberIgnoreCase(Json::parse(text), "Value").is_null());
  }
  // Only ASCII letters fold: a Latin-1 capital is not its small letter.
  EXPECT_TRUE(findMemberIgnoreCase(Json::parse("{\"\xC3\x84\": 1}"), "\xC3\xA4").is_null());
}

// Passes only if the action throws invalid_iterator with id 207 and exactly this text. An
// exception of another type, such as a parse_error from a mistyped JSON text, is not caught here
// and fails the test instead of passing as the expected error.
void expectError207(const std::function<void()>& action) {
  try {
    action();
    ADD_FAILURE() << "no error raised";
  } catch (const nlohmann::json::invalid_iterator& e) {
    EXPECT_EQ(e.id, 207);
    // Compares characters, not pointers. Since the whole message is compared, a JSON library that
    // words it differently fails here even if the id is the same.
    EXPECT_STREQ(e.what(),
                 "[json.exception.invalid_iterator.207] cannot use key() for "
                 "non-object iterators");
  }
}

// The counterpart of the null cases above: scalars and arrays with at least one element raise,
// even when the element is {} or null. The search, the flag reader and the node parser are each
// tried because all three must refuse the same values.
TEST(FindMemberIgnoreCase, ValuesThatCannotBeSearchedRaiseError207) {
  const char* const values[] = {"3", "-1.5", R"("text")", "true", "[1]", "[{}]", "[null]"};
  for (const char* text : values) {
    SCOPED_TRACE(text);
    // Parsed outside the actions, so that the first two checks cover only the lookup and not the
    // reading of the text.
    const Json value = Json::parse(text);
    expectError207([&] { findMemberIgnoreCase(value, "Value"); });
    expectError207([&] {
      bool flag = false;
      readEnableFlag(flag, value);
    });
    expectError207([&] { parse(text); });
  }
}

// A bad value deep inside must stop the whole parse, not just leave its own node invalid. "Range":
// [0, 1] raises because the array has elements, while the empty array in the kind table gives an
// invalid double. "Range": [1] raises although "Value" is missing too, so the range is parsed
// before the missing member is settled.
TEST(ParamParser, RaisesError207ForANestedValueThatIsNoObject) {
  const char* const documents[] = {
      R"({"ValueType": "SECTION", "Range": 3, "Value": {"Value": 1}})",
      R"({"ValueType": "SECTION", "Range": {"Value": 1}, "Value": "x"})",
      R"({"ValueType": "SECTION", "Range": [0, 1], "Value": {"Value": 1}})",
      R"({"ValueType": "ARRAY", "Array": [{"Value": 1}, 3]})",
      R"({"ValueType": "ARRAY", "Array": [null, "critical"]})",
      R"({"ValueType": "ARRAY", "Array": [[{"Value": 1}]]})",
      R"({"ValueType": "ARRAY", "Array": [{"ValueType": "SECTION", "Range": false}]})",
      R"({"ValueType": "SECTION", "Range": [1]})",
      R"({"ValueType": "ARRAY", "Array": [false]})",
  };
  for (const char* text : documents) {
    SCOPED_TRACE(text);
    expectError207([&] { parse(text); });
    EXPECT_EQ(describeFromEvents(text), "refused");
  }
}

// The start value decides what a row can show. With 1 or "true" the flag starts false and must
// stay so, which proves they are not taken as true; with null it starts true, which proves null is
// not taken as false. In the row with two keys "ENABLE" sorts first, so false wins over "enable".
TEST(ReadEnableFlag, TakesOnlyABoolean) {
  const struct {
    const char* json;
    bool before;
    bool after;
  } cases[] = {
      {R"({"Enable": true})", false, true},
      {R"({"Enable": false})", true, false},
      {R"({"enable": true})", false, true},
      {R"({"ENABLE": false, "enable": true})", true, false},
      {R"({"Enable": 1})", false, false},
      {R"({"Enable": "true"})", false, false},
      {R"({"Enable": null})", true, true},
      {R"({"Enable": {"Value": true}})", true, true},
      {R"({"Size": 1})", true, true},
      {"null", true, true},
      {"[]", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // A fresh copy for each row, since readEnableFlag changes the flag in place and leaves it as
    // it was when there is no boolean to take.
    bool flag = c.before;
    readEnableFlag(flag, Json::parse(c.json));
    EXPECT_EQ(flag, c.after);
  }
}

// The two BOOL rows yield nothing, the valid one included, because none of the five casts tried
// takes that kind. The other kinds come in a valid and an invalid form, and only the valid one may
// pass its own cast.
TEST(TypedCasts, YieldANodeOnlyWhenSetValidAndOfThatKind) {
  const struct {
    const char* json;  // nullptr: an empty pointer
    const char* yields;
  } cases[] = {
      {nullptr, ""},
      {R"({"ValueType": "BOOL", "Value": true})", ""},
      {R"({"ValueType": "BOOL", "Value": 5})", ""},
      {R"({"ValueType": "ENUM", "Value": "High"})", "enum"},
      {R"({"ValueType": "ENUM"})", ""},
      {R"({"Value": 1})", "double"},
      {R"({"ValueType": "DOUBLE", "Value": "3"})", ""},
      {R"({"ValueType": "DOUBLE_RANGE", "Value": [1, 2]})", "range"},
      {R"({"ValueType": "DOUBLE_RANGE", "Value": [1]})", ""},
      {R"({"ValueType": "SECTION", "Range": {}, "Value": {}})", "section"},
      {R"({"ValueType": "SECTION", "Value": {}})", ""},
      {R"({"ValueType": "ARRAY", "Array": []})", "array"},
      {R"({"ValueType": "ARRAY"})", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json ? c.json : "empty pointer");
    const ParamNodePtr node = c.json ? parse(c.json) : ParamNodePtr();
    // Every cast is tried and the names are joined, so a node accepted by two casts would give a
    // text such as "enumdouble" and fail, which stopping at the first match would hide.
    std::string yields;
    if (asEnumNode(node)) yields += "enum";
    if (asDoubleNode(node)) yields += "double";
    if (asDoubleRangeNode(node)) yields += "range";
    if (asSectionNode(node)) yields += "section";
    if (asArrayNode(node)) yields += "array";
    EXPECT_EQ(yields, c.yields);
  }
}

TEST(TypedCasts, ShareOwnershipOfTheNode) {
  ParamNodePtr node = parse(R"({"Value": 2, "Rank": "critical"})");
  const auto typed = asDoubleNode(node);
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed.get(), node.get());
  // Drops the first owner. The typed pointer must now keep the node alive by itself; if it only
  // pointed at the node, the two reads below would touch freed memory.
  node.reset();
  EXPECT_EQ(typed->value, 2.0);
  EXPECT_EQ(typed->rank, "critical");
}

// A chain of sections, each one JSON level deeper, ending in {"Value": 7} at level depth.
std::string sectionChain(int depth) {
  // For depth 3 this writes two section openings, the leaf and two closing braces. Depth 1 is the
  // bare leaf. The depth must be at least 1, as the count of closing braces is depth - 1 converted
  // to an unsigned type. Each "Range" object lies no deeper than the leaf, so it does not add to
  // the depth.
  std::string text;
  for (int level = 1; level < depth; ++level) {
    text += R"({"ValueType": "SECTION", "Range": {"Value": 1}, "Value": )";
  }
  text += R"({"Value": 7})";
  text.append(static_cast<size_t>(depth - 1), '}');
  return text;
}

TEST(ParamParser, ParsesTheDeepestAcceptedDocument) {
  Json tooDeep;
  // One level past the limit must be refused while the text is read, before any node is built from
  // it.
  EXPECT_THROW(parseJsonText(sectionChain(kMaxJsonDepth + 1), tooDeep),
               nlohmann::json::parse_error);

  Json deepest;
  ASSERT_NO_THROW(parseJsonText(sectionChain(kMaxJsonDepth), deepest));
  ParamNodePtr node;
  parseParamNode(deepest, node);
  // A chain of kMaxJsonDepth levels has one section fewer than that, then the leaf, which is
  // checked after the loop.
  for (int level = 1; level < kMaxJsonDepth; ++level) {
    const auto section = asSectionNode(node);
    ASSERT_TRUE(section) << "level " << level;
    ASSERT_TRUE(asDoubleNode(section->range));
    // The section pointer still owns the current node while node moves on to its member. It lets
    // go at the end of the round, so the tree is freed level by level during the walk.
    node = section->value;
  }
  const auto leaf = asDoubleNode(node);
  ASSERT_TRUE(leaf);
  EXPECT_EQ(leaf->value, 7.0);

  // Arrays take two levels per node: nested to the limit, the innermost one is empty.
  constexpr int kArrays = kMaxJsonDepth / 2;
  // Each list takes one level for its object and one for its array. With a limit of 10 there would
  // be 5 lists: four around the innermost use 8 levels, and the innermost object and its empty
  // array the last 2. An odd limit rounds down and leaves one level unused.
  std::string arrays;
  for (int i = 1; i < kArrays; ++i) arrays += R"({"ValueType": "ARRAY", "Array": [)";
  arrays += R"({"ValueType": "ARRAY", "Array": []})";
  for (int i = 1; i < kArrays; ++i) arrays += "]}";
  Json arrayDoc;
  ASSERT_NO_THROW(parseJsonText(arrays, arrayDoc));
  parseParamNode(arrayDoc, node);
  int nested = 0;
  // Ends when the cast yields nothing. The innermost list is valid though empty, so it is counted
  // before node becomes an empty pointer and stops the loop. The array pointer keeps the parent
  // alive while node is overwritten with one of its own children.
  while (const auto array = asArrayNode(node)) {
    ++nested;
    node = array->children.empty() ? ParamNodePtr() : array->children.front();
  }
  EXPECT_EQ(nested, kArrays);
}

}  // namespace

// What the parser keeps for whoever explains a node: how it chose the kind and, for a node
// without a value, which member left it so and how.
TEST(ParamParser, RecordsHowItChoseTheKindAndWhyANodeHoldsNoValue) {
  // A null member is recorded as absent, just like one that is not there. A section lacking
  // "Range" names that member, and "Value" only when the range is present. An unknown kind name
  // falls back to a double, which can then fail for its own "Value" as well, as the FLOAT row
  // shows.
  const struct {
    const char* json;
    NodeType type;
    KindChoice choice;
    NoValue noValue;
    const char* member;  // nullptr: none
    int badElement;
  } cases[] = {
      {R"({"ValueType": "double", "Value": 1})", NodeType::kDouble, KindChoice::kNamed,
       NoValue::kNone, nullptr, 0},
      {R"({"Value": 1})", NodeType::kDouble, KindChoice::kNoValueType, NoValue::kNone, nullptr, 0},
      {R"({"ValueType": 3, "Value": 1})", NodeType::kDouble, KindChoice::kValueTypeNotText,
       NoValue::kNone, nullptr, 0},
      {R"({"ValueType": "FLOAT", "Value": "1"})", NodeType::kDouble, KindChoice::kUnknownName,
       NoValue::kMemberWrongType, "Value", 0},
      {R"({"ValueType": "BOOL"})", NodeType::kBool, KindChoice::kNamed, NoValue::kMemberAbsent,
       "Value", 0},
      {R"({"ValueType": "ENUM", "Value": null})", NodeType::kEnum, KindChoice::kNamed,
       NoValue::kMemberAbsent, "Value", 0},
      {R"({"ValueType": "ENUM", "Value": 2})", NodeType::kEnum, KindChoice::kNamed,
       NoValue::kMemberWrongType, "Value", 0},
      {R"({"ValueType": "DOUBLE_RANGE", "Value": 2})", NodeType::kDoubleRange, KindChoice::kNamed,
       NoValue::kMemberWrongType, "Value", 0},
      {R"({"ValueType": "DOUBLE_RANGE", "Value": [1, 2, 3]})", NodeType::kDoubleRange,
       KindChoice::kNamed, NoValue::kWrongCount, "Value", 0},
      {R"({"ValueType": "DOUBLE_RANGE", "Value": [1, "2"]})", NodeType::kDoubleRange,
       KindChoice::kNamed, NoValue::kElementNotNumber, "Value", 1},
      {R"({"ValueType": "DOUBLE_RANGE", "Value": [true, "2"]})", NodeType::kDoubleRange,
       KindChoice::kNamed, NoValue::kElementNotNumber, "Value", 0},
      {R"({"ValueType": "DOUBLE_RANGE", "Value": [1, 2]})", NodeType::kDoubleRange,
       KindChoice::kNamed, NoValue::kNone, nullptr, 0},
      {R"({"ValueType": "SECTION", "Value": {}})", NodeType::kSection, KindChoice::kNamed,
       NoValue::kMemberAbsent, "Range", 0},
      {R"({"ValueType": "SECTION", "Range": {}})", NodeType::kSection, KindChoice::kNamed,
       NoValue::kMemberAbsent, "Value", 0},
      {R"({"ValueType": "array", "Array": {}})", NodeType::kArray, KindChoice::kNamed,
       NoValue::kMemberWrongType, "Array", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const ParamNodePtr node = parse(c.json);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->type, c.type);
    EXPECT_EQ(node->kindChoice, c.choice);
    EXPECT_EQ(node->noValue, c.noValue);
    // The rule that ties the two fields together: a node is valid exactly when no reason for a
    // missing value is recorded.
    EXPECT_EQ(node->valid, c.noValue == NoValue::kNone);
    // The member name is a C string that may be null, and a std::string must not be made from
    // null, so "-" stands for none on both sides. The conversion also makes this a comparison of
    // text rather than of addresses.
    EXPECT_EQ(node->missingMember == nullptr ? std::string("-") : node->missingMember,
              c.member == nullptr ? std::string("-") : c.member);
    // The index of the first bad element: [1, "2"] gives 1 and [true, "2"] gives 0. As 0 is also
    // what the rows without a bad element hold, the field means something only together with
    // kElementNotNumber.
    EXPECT_EQ(node->badElement, c.badElement);
  }
}

// What a node without a value keeps of the member it lacks it for, for whoever tells the user
// ("is null" or "is absent", the shape found, how many elements, the bad element's shape).
TEST(ParamParser, KeepsWhatTheMemberHeldThatGaveNoValue) {
  using paramtrans::usercfg::JsonShape;
  // The shape alone cannot tell an absent member from a null one, as both are kNull; memberGiven
  // does. The element count is filled for a range of the wrong length, 5 for five elements, and
  // the shape then stays kNull. For a bad element the shape is that element's own, so [1, [2]]
  // records kArray and a count of 0.
  const struct {
    const char* json;
    bool given;
    JsonShape found;
    std::uint32_t count;
  } cases[] = {
      {R"({"ValueType": "BOOL"})", false, JsonShape::kNull, 0},
      {R"({"ValueType": "BOOL", "value": null})", true, JsonShape::kNull, 0},
      {R"({"ValueType": "ENUM", "Value": {}})", true, JsonShape::kObject, 0},
      {R"({"Value": []})", true, JsonShape::kEmptyArray, 0},
      {R"({"ValueType": "DOUBLE_RANGE", "Value": [1, 2, 3, 4, 5]})", true, JsonShape::kNull, 5},
      {R"({"ValueType": "DOUBLE_RANGE", "Value": []})", true, JsonShape::kNull, 0},
      {R"({"ValueType": "DOUBLE_RANGE", "Value": [1, [2]]})", true, JsonShape::kArray, 0},
      {R"({"ValueType": "DOUBLE_RANGE", "Value": [{}, 2]})", true, JsonShape::kObject, 0},
      {R"({"ValueType": "SECTION", "Range": {}, "Value": null})", true, JsonShape::kNull, 0},
      {R"({"ValueType": "ARRAY", "Array": "x"})", true, JsonShape::kString, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const ParamNodePtr node = parse(c.json);
    ASSERT_TRUE(node);
    EXPECT_FALSE(node->valid);
    EXPECT_EQ(node->memberGiven, c.given);
    EXPECT_EQ(node->found, c.found);
    EXPECT_EQ(node->elementCount, c.count);
  }
}

// A list's children name the elements they were made from once null elements stood before
// one: the findings name an element by its index in the text.
TEST(ParamParser, ListChildrenKnowTheirElements) {
  // The elements column holds the text index expected for each child that is kept. In "[{}, null,
  // {}, null]" two children remain, and the second, child 1, must answer 2 because a null stood
  // before it.
  const struct {
    const char* array;
    std::vector<std::size_t> elements;
  } cases[] = {
      {"[]", {}},
      {"[{}, {}]", {0, 1}},
      {"[{}, null, {}, null]", {0, 2}},
      {"[null, null, {}, []]", {2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.array);
    const auto array =
        asArrayNode(parse(std::string(R"({"ValueType": "ARRAY", "Array": )") + c.array + "}"));
    ASSERT_TRUE(array);
    // Must stop the test on a mismatch, since the loop below asks for an index per expected child
    // and would go past the end of a shorter list.
    ASSERT_EQ(array->children.size(), c.elements.size());
    for (std::size_t i = 0; i < c.elements.size(); ++i) {
      EXPECT_EQ(array->elementIndex(i), c.elements[i]);
    }
  }
}
