/*
 * Checks how criterion entries become JSON and come back, with mapCriterion walking the fields in
 * both directions: a FieldWriter fills an empty Json, a FieldReader takes values from a parsed
 * one. The templates at the top wrap those two walks, and the tests compare dumped text or single
 * fields. Two sets of defaults must be kept apart: the elements a new entry already holds, and the
 * values that an element read from a document starts from. Reads normally return a finished entry;
 * the error test reads into the caller's entry instead, because what a failed read leaves behind
 * is part of what it checks.
 */
#include "settings/inspect/criteria.h"

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "settings/inspect/criterionFields.h"

using paramtrans::settings::AnomalyColorCriterion;
using paramtrans::settings::CirclePadCriterion;
using paramtrans::settings::LineCriterion;
using paramtrans::settings::mapCriterion;
using paramtrans::settings::NickProtElement;
using paramtrans::settings::PolygonCriterion;
using paramtrans::settings::RectangleCriterion;
using paramtrans::settings::SpacingCriterion;
using paramtrans::settings::TopologyCriterion;

namespace {

using Json = nlohmann::json;

// The result starts as a null Json and stays null when the walk stores nothing, which the tests
// for absent fields rely on.
template <class Entry>
Json writeEntry(const Entry& entry) {
  Json out;
  paramtrans::settings::FieldWriter io(out);
  mapCriterion(io, entry);
  return out;
}

// The entry is taken by value and walked over, so a key the text lacks keeps what the entry held
// before: by default, the values of a new one.
template <class Entry>
Entry readEntry(const std::string& text, Entry entry = Entry{}) {
  const Json source = Json::parse(text);
  paramtrans::settings::FieldReader io(source);
  mapCriterion(io, entry);
  return entry;
}

// The entry is a reference so that the caller can look at it after the throw. An empty result
// means that the read went through; an exception of another type is not caught here and fails the
// test.
template <class Entry>
std::string readError(const std::string& text, Entry& entry) {
  const Json source = Json::parse(text);
  paramtrans::settings::FieldReader io(source);
  try {
    mapCriterion(io, entry);
  } catch (const Json::type_error& error) {
    EXPECT_EQ(error.id, 302);
    return error.what();
  }
  return "";
}

// The written form of each new entry, whole: float values widened, groups only with a
// present field, the ratio key by list.
const char* const kNewNickProt =
    R"([{"begin":0.0,"disAbsolute":0.029999999329447746,"disRatio":0.25,"end":0.10000000149011612},)"
    R"({"begin":0.10000000149011612,"disAbsolute":0.029999999329447746,)"
    R"("disRatio":0.20000000298023224,"end":0.6000000238418579}])";

// The ratio key can go last for either spelling because the JSON object dumps its keys sorted:
// "begin", "end", then "ratio" or "sizeRatio".
std::string newSizeList(const char* ratioKey) {
  const std::string key = std::string("\"") + ratioKey + "\":";
  return R"([{"begin":0.0,"end":0.10000000149011612,)" + key +
         R"(0.30000001192092896},{"begin":0.10000000149011612,"end":0.6000000238418579,)" + key +
         "0.20000000298023224}]";
}

TEST(CriterionEntryTest, NewEntriesAreWrittenWithTheirDefaults) {
  const std::string nickProt = kNewNickProt;
  const struct {
    const char* name;
    Json written;
    std::string expected;
  } cases[] = {
      {"topology", writeEntry(TopologyCriterion{}),
       R"({"island":{"area":2.499999936844688e-05,"size":0.009999999776482582},)"
       R"("pinhole":{"area":2.499999936844688e-05,"size":0.009999999776482582}})"},
      {"line", writeEntry(LineCriterion{}),
       R"({"maxSize":)" + newSizeList("ratio") + R"(,"minSize":)" + newSizeList("sizeRatio") +
           R"(,"minSizeAbsolute":0.05000000074505806,"nick":)" + nickProt + R"(,"prot":)" +
           nickProt + "}"},
      {"circle pad", writeEntry(CirclePadCriterion{}),
       R"({"maxSize":)" + newSizeList("ratio") + R"(,"minSize":)" + newSizeList("ratio") +
           R"(,"nick":)" + nickProt + R"(,"prot":)" + nickProt + "}"},
      {"rectangle", writeEntry(RectangleCriterion{}),
       R"({"nick":)" + nickProt + R"(,"prot":)" + nickProt + "}"},
      {"polygon", writeEntry(PolygonCriterion{}),
       R"({"etchTolerance":0.019999999552965164,"highFreqNick":{"dis":0.019999999552965164},)"
       R"("highFreqProt":{"dis":0.019999999552965164},"lowFreqNick":{"dis":0.03999999910593033},)"
       R"("lowFreqProt":{"dis":0.03999999910593033}})"},
      {"anomaly colour", writeEntry(AnomalyColorCriterion{}),
       R"({"conductor":{"area":2.499999936844688e-05,"size":0.009999999776482582,"threshold":80},)"
       R"("laminate":{"area":2.499999936844688e-05,"size":0.009999999776482582,"threshold":80}})"},
      {"spacing", writeEntry(SpacingCriterion{}), R"({"distance":0.5299999713897705})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Text is compared rather than Json values because the library holds 80 and 80.0 equal, while
    // their dumps differ.
    EXPECT_EQ(c.written.dump(), c.expected);
  }
}

// A list read from an array of empty objects: each element holds its list's element values,
// which are not those of the elements of a new entry.
TEST(CriterionEntryTest, ReadElementsStartFromTheirListsElementDefaults) {
  // Line and pad elements differ in both distances: 0.03 and 0.2 here, 3.0 and 0.33 for pads and
  // rectangles. No length appears in either, since it is absent by default.
  const char* const lineNickProt =
      R"({"begin":0.0,"disAbsolute":0.029999999329447746,"disRatio":0.20000000298023224,"end":10.0})";
  const char* const padNickProt =
      R"({"begin":0.0,"disAbsolute":3.0,"disRatio":0.33000001311302185,"end":10.0})";
  const char* const lineMinSize = R"({"begin":0.0,"end":10.0,"sizeRatio":0.33000001311302185})";
  const char* const size = R"({"begin":0.0,"end":10.0,"ratio":0.33000001311302185})";
  // Builds the expected text for the input [{}, {}]: two equal elements, dumped without spaces.
  const auto twice = [](const char* e) { return std::string("[") + e + "," + e + "]"; };

  const struct {
    const char* name;
    Json written;
    const char* key;
    const char* element;
  } cases[] = {
      {"line nick", writeEntry(readEntry<LineCriterion>(R"({"nick": [{}, {}]})")), "nick",
       lineNickProt},
      {"line prot", writeEntry(readEntry<LineCriterion>(R"({"prot": [{}, {}]})")), "prot",
       lineNickProt},
      {"line minSize", writeEntry(readEntry<LineCriterion>(R"({"minSize": [{}, {}]})")), "minSize",
       lineMinSize},
      {"line maxSize", writeEntry(readEntry<LineCriterion>(R"({"maxSize": [{}, {}]})")), "maxSize",
       size},
      {"circle pad nick", writeEntry(readEntry<CirclePadCriterion>(R"({"nick": [{}, {}]})")),
       "nick", padNickProt},
      {"circle pad prot", writeEntry(readEntry<CirclePadCriterion>(R"({"prot": [{}, {}]})")),
       "prot", padNickProt},
      {"circle pad minSize", writeEntry(readEntry<CirclePadCriterion>(R"({"minSize": [{}, {}]})")),
       "minSize", size},
      {"circle pad maxSize", writeEntry(readEntry<CirclePadCriterion>(R"({"maxSize": [{}, {}]})")),
       "maxSize", size},
      {"rectangle nick", writeEntry(readEntry<RectangleCriterion>(R"({"nick": [{}, {}]})")), "nick",
       padNickProt},
      {"rectangle prot", writeEntry(readEntry<RectangleCriterion>(R"({"prot": [{}, {}]})")), "prot",
       padNickProt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The entry is const here, so operator[] cannot insert a missing key: a case's key must be one
    // that its entry writes.
    EXPECT_EQ(c.written[c.key].dump(), twice(c.element));
  }
}

TEST(CriterionEntryTest, ListIsReplacedOnlyByANonEmptyArray) {
  const LineCriterion fresh;
  const struct {
    const char* nick;
    bool replaced;
  } cases[] = {
      {"[]", false},   {"{}", false},        {R"({"begin": 1})", false},
      {"null", false}, {"3", false},         {R"([{"disRatio": 0.5}])", true},
      {"[7]", true},   {"[null, []]", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nick);
    const LineCriterion entry =
        readEntry<LineCriterion>(std::string(R"({"nick": )") + c.nick + "}");
    // The text never names prot, so that list must stay as it was whatever nick holds.
    EXPECT_EQ(writeEntry(entry)["prot"], writeEntry(fresh)["prot"]);
    if (!c.replaced) {
      EXPECT_EQ(writeEntry(entry), writeEntry(fresh));
      continue;
    }
    // Elements that are no objects still count towards a non-empty array. The result differs from
    // a new entry's list, whose elements end at 0.1 and 0.6, while a read element with no end of
    // its own ends at 10.
    EXPECT_NE(writeEntry(entry)["nick"], writeEntry(fresh)["nick"]);
  }

  // Only disRatio comes from the text; the other values are the line list's element defaults, not
  // those of the first element of a new entry, whose disRatio is 0.25 and end 0.1.
  const LineCriterion one = readEntry<LineCriterion>(R"({"nick": [{"disRatio": 0.5}]})");
  ASSERT_EQ(one.nick.size(), 1u);
  EXPECT_EQ(one.nick[0].begin, 0.0f);
  EXPECT_EQ(one.nick[0].end, 10.0f);
  EXPECT_EQ(one.nick[0].disAbsolute, 0.03f);
  EXPECT_EQ(one.nick[0].disRatio, 0.5f);
  EXPECT_FALSE(one.nick[0].length.has_value());
  // The same text gives disAbsolute 3 here and 0.03 above: the defaults belong to the list's
  // owner, not to the element type.
  const RectangleCriterion rect = readEntry<RectangleCriterion>(R"({"nick": [{"disRatio": 0.5}]})");
  ASSERT_EQ(rect.nick.size(), 1u);
  EXPECT_EQ(rect.nick[0].disAbsolute, 3.0f);
  // The 7 is not skipped: it becomes an element of plain defaults, so three inputs give three
  // elements and the last keeps index 2.
  const CirclePadCriterion pad =
      readEntry<CirclePadCriterion>(R"({"nick": [{"disRatio": 0.5}, 7, {"length": 1}]})");
  ASSERT_EQ(pad.nick.size(), 3u);
  EXPECT_EQ(pad.nick[0].disAbsolute, 3.0f);
  EXPECT_EQ(writeEntry(pad)["nick"][1].dump(),
            R"({"begin":0.0,"disAbsolute":3.0,"disRatio":0.33000001311302185,"end":10.0})");
  EXPECT_EQ(pad.nick[2].length, 1.0f);
  EXPECT_EQ(pad.nick[2].disRatio, 0.33f);
}

TEST(CriterionEntryTest, RatioKeyDependsOnTheList) {
  // Each element carries just one spelling, so a key the list does not know shows up as the
  // untouched default 0.33. Only a line's minSize reads "sizeRatio".
  const LineCriterion line = readEntry<LineCriterion>(
      R"({"minSize": [{"sizeRatio": 0.5}, {"ratio": 0.5}], "maxSize": [{"sizeRatio": 0.5}, {"ratio": 0.5}]})");
  EXPECT_EQ(line.minSize[0].ratio, 0.5f);
  EXPECT_EQ(line.minSize[1].ratio, 0.33f);
  EXPECT_EQ(line.maxSize[0].ratio, 0.33f);
  EXPECT_EQ(line.maxSize[1].ratio, 0.5f);
  const CirclePadCriterion pad = readEntry<CirclePadCriterion>(
      R"({"minSize": [{"sizeRatio": 0.5}, {"ratio": 0.5}], "maxSize": [{"sizeRatio": 0.5}, {"ratio": 0.5}]})");
  EXPECT_EQ(pad.minSize[0].ratio, 0.33f);
  EXPECT_EQ(pad.minSize[1].ratio, 0.5f);
  EXPECT_EQ(pad.maxSize[0].ratio, 0.33f);
  EXPECT_EQ(pad.maxSize[1].ratio, 0.5f);
}

TEST(CriterionEntryTest, GroupsAndThresholds) {
  const AnomalyColorCriterion colour = readEntry<AnomalyColorCriterion>(
      R"({"conductor": {"threshold": 79.6, "size": true}, "laminate": {"threshold": true}})");
  // 79.6 is cut to 79, not rounded; rounding would give 80, which is also the default and would
  // look like a value never read. Booleans count as numbers, true being 1.
  EXPECT_EQ(colour.conductor.threshold, 79);
  EXPECT_EQ(colour.conductor.size, 1.0f);
  EXPECT_EQ(colour.laminate.threshold, 1);
  EXPECT_EQ(writeEntry(colour)["conductor"]["threshold"].dump(), "79");

  // A threshold beyond the 32-bit range lands on its nearest end.
  const AnomalyColorCriterion clamped = readEntry<AnomalyColorCriterion>(
      R"({"conductor": {"threshold": 4294967297}, "laminate": {"threshold": -1e10}})");
  // 4294967297 is 2^32 + 1, so keeping only its low 32 bits would give 1 instead of the maximum.
  EXPECT_EQ(clamped.conductor.threshold, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(clamped.laminate.threshold, std::numeric_limits<std::int32_t>::min());

  // A group that is no object is ignored; keys an entry does not know are too.
  const TopologyCriterion fresh;
  const TopologyCriterion topology = readEntry<TopologyCriterion>(
      R"({"island": 0.5, "pinhole": {"size": 0.5, "depth": 1}, "x": 1})");
  EXPECT_EQ(topology.island.size, fresh.island.size);
  // The unknown "depth" beside it does not stop size from being read, and area, missing from the
  // text, keeps its default.
  EXPECT_EQ(topology.pinhole.size, 0.5f);
  EXPECT_EQ(topology.pinhole.area, fresh.pinhole.area);

  // A float beyond the float range becomes the largest float, never an infinity (null).
  const SpacingCriterion far = readEntry<SpacingCriterion>(R"({"distance": -1e39})");
  EXPECT_EQ(far.distance, -std::numeric_limits<float>::max());
  // The largest float is widened to double before it is dumped, hence the long digits; the sign
  // survives the clamping.
  EXPECT_EQ(writeEntry(far).dump(), R"({"distance":-3.4028234663852886e+38})");
}

TEST(CriterionEntryTest, NothingPresentIsWrittenAsNull) {
  EXPECT_TRUE(writeEntry(SpacingCriterion{std::nullopt}).is_null());

  // A new polygon's groups hold only dis. Resetting it empties highFreqNick, so its key goes too,
  // while lowFreqNick gains area beside the dis it had.
  PolygonCriterion polygon;
  polygon.highFreqNick.dis.reset();
  polygon.lowFreqNick.area = 0.5f;
  const Json written = writeEntry(polygon);
  EXPECT_FALSE(written.contains("highFreqNick"));
  EXPECT_EQ(written["lowFreqNick"].dump(), R"({"area":0.5,"dis":0.03999999910593033})");

  RectangleCriterion rect;
  // The first element has no field present and the second has the read defaults. An empty element
  // is written as null rather than dropped, so later elements keep their index.
  rect.nick = {NickProtElement{}, RectangleCriterion::newNickProtElement()};
  // An empty list leaves no key at all, not an empty array; once nick is cleared as well, the
  // whole entry is null.
  rect.prot.clear();
  const Json lists = writeEntry(rect);
  EXPECT_FALSE(lists.contains("prot"));
  ASSERT_EQ(lists["nick"].size(), 2u);
  EXPECT_TRUE(lists["nick"][0].is_null());

  rect.nick.clear();
  EXPECT_TRUE(writeEntry(rect).is_null());
}

TEST(CriterionEntryTest, TypeErrorStopsPartWayThroughAnEntry) {
  const LineCriterion fresh;
  LineCriterion line;
  // The walk order decides what survives, not the order in the JSON object, where minSize sorts
  // before nick. Here nick is complete, prot fails at its second element, and minSize and
  // minSizeAbsolute, which come later in the walk, are never reached.
  EXPECT_EQ(readError(R"({"nick": [{"begin": 1}], "prot": [{"begin": 2}, {"end": "x"}, {}],
                          "minSize": [{"begin": 3}], "minSizeAbsolute": 4})",
                      line),
            "[json.exception.type_error.302] type must be number, but is string");
  ASSERT_EQ(line.nick.size(), 1u);
  EXPECT_EQ(line.nick[0].begin, 1.0f);
  // prot was emptied and holds the elements read before the bad one.
  ASSERT_EQ(line.prot.size(), 1u);
  EXPECT_EQ(line.prot[0].begin, 2.0f);
  // The document does hold a minSize with begin 3, so equality with a new entry shows that the
  // walk stopped before it.
  EXPECT_EQ(writeEntry(line)["minSize"], writeEntry(fresh)["minSize"]);
  EXPECT_EQ(line.minSizeAbsolute, fresh.minSizeAbsolute);

  // A null is an error for a number field, although a null in place of a list is ignored.
  const struct {
    const char* text;
    const char* error;
  } errors[] = {
      {R"({"island": {"size": "0.1"}})",
       "[json.exception.type_error.302] type must be number, but is string"},
      {R"({"island": {"area": null}})",
       "[json.exception.type_error.302] type must be number, but is null"},
      {R"({"pinhole": {"size": [1]}})",
       "[json.exception.type_error.302] type must be number, but is array"},
      {R"({"pinhole": {"area": {}}})",
       "[json.exception.type_error.302] type must be number, but is object"},
  };
  for (const auto& e : errors) {
    SCOPED_TRACE(e.text);
    TopologyCriterion topology;
    EXPECT_EQ(readError(e.text, topology), e.error);
  }
  AnomalyColorCriterion colour;
  // Size is valid and stands first in the text, yet it keeps its default of 0.01 because the bad
  // threshold throws before size is read.
  EXPECT_EQ(readError(R"({"conductor": {"size": 0.5, "threshold": "80"}})", colour),
            "[json.exception.type_error.302] type must be number, but is string");
  EXPECT_EQ(colour.conductor.size, AnomalyColorCriterion{}.conductor.size);  // threshold first
}

}  // namespace
