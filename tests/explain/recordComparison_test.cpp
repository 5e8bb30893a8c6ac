/*
 * Checks the fast ways of comparing and searching settings records against the plain way, which
 * lists the fields of a record and works on that listing. Two records go through compareRecords
 * and reachedKeys, and the same two through listFields and diffListings; both results are reduced
 * to Told tuples or keys and must agree, order included. The records come from the bundled
 * example, changed by hand-written cases or by Mutator, a visitor that the settings' own mapping
 * functions drive. The last part asks a tape, and an outline, for single paths and compares the
 * answers with the listing or with a table.
 */
#include "explain/documents/recordComparison.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "explain/documents/documentDiff.h"
#include "explain/documents/fieldListing.h"
#include "explain/documents/settingsExplain.h"
#include "settings/inspect/InspectSettings.h"
#include "settings/inspect/inspectSettingsFields.h"
#include "settings/learn/LearnSettings.h"
#include "store/settingsStore.h"
#include "testSupport.h"

namespace {

using paramtrans::explain::ChangeKind;
using paramtrans::explain::compareRecords;
using paramtrans::explain::diffListings;
using paramtrans::explain::ListedItem;
using paramtrans::explain::listFields;
using paramtrans::explain::Listing;
using paramtrans::explain::outlineOf;
using paramtrans::explain::reachedKeys;
using paramtrans::explain::RecordTape;
using paramtrans::explain::tapeOf;
using paramtrans::settings::InspectSettings;
using paramtrans::settings::LearnSettings;
using paramtrans::settings::RankOptions;
using testing_support::examplesPath;

// A change as the reach runs read it: its key, its kind and whether it is written.
using Told = std::tuple<std::string, ChangeKind, bool>;

// A template because compareRecords and diffListings need not return the same type; an element
// only has to offer key, kind and written. The order is kept, so comparing two results also
// compares the order in which the changes are told.
template <class Changes>
std::vector<Told> told(const Changes& changes) {
  std::vector<Told> out;
  for (const auto& change : changes) out.emplace_back(change.key, change.kind, change.written);
  return out;
}

// The reference answer of these tests: both records are listed in full and the listings compared.
std::vector<Told> byListings(const InspectSettings& before, const InspectSettings& after) {
  return told(diffListings(listFields(before), listFields(after)));
}

// The keys a reach run reads from changes: a value's key up to its first '[', each key once.
std::vector<std::string> keysOf(const std::vector<Told>& changes) {
  // A linear search instead of a set keeps the keys in the order of their first change, and the
  // tests compare that order with reachedKeys.
  std::vector<std::string> keys;
  for (const Told& change : changes) {
    std::string key = std::get<0>(change);
    // "LineDetector.criterions.default.nick[1].disRatio" becomes
    // "LineDetector.criterions.default.nick", so changes in several elements of one list give one
    // key. Without a '[' the whole key stays. Only values are cut: an entry key such as
    // "LineDetector.criterions[rank 7]" needs its bracket to tell which entry it is.
    if (std::get<1>(change) == ChangeKind::kValue) key = key.substr(0, key.find('['));
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  return keys;
}

InspectSettings exampleSettings() {
  InspectSettings settings;
  // EXPECT rather than ASSERT, since ASSERT returns without a value and does not compile in a
  // function that returns one. After a failed read the test is marked as failed but goes on with
  // whatever the settings hold.
  EXPECT_TRUE(paramtrans::store::readInspectSettingsFile(
      examplesPath("settings/PCBOnlineSettings.json"), settings));
  return settings;
}

constexpr ChangeKind kValue = ChangeKind::kValue;
constexpr ChangeKind kList = ChangeKind::kList;
constexpr ChangeKind kEntry = ChangeKind::kEntry;

struct PairCase {
  const char* name;
  // Both records start as equal copies of the example. A case edits before as well when the
  // starting state must differ from it, for instance to lack a value that after holds.
  std::function<void(InspectSettings& before, InspectSettings& after)> change;
  std::vector<Told> expected;
  bool exact = true;  // false: expected is only some of the changes, in their order
};

// Whether part holds some of whole, in the same order.
bool inOrder(const std::vector<Told>& part, const std::vector<Told>& whole) {
  auto at = whole.begin();
  for (const Told& t : part) {
    // The search goes on from behind the last match, so a change that part names twice must also
    // stand twice in whole, and one that stands earlier in whole than its predecessor is not
    // found.
    at = std::find(at, whole.end(), t);
    if (at == whole.end()) return false;
    ++at;
  }
  return true;
}

// Each case is held against its hand-written changes and against the listings, so an error that
// both ways of comparing share still shows.
TEST(RecordComparisonTest, TellsTheChangesThatTheListingsTell) {
  // Rank 0 bears the name "default" in the example, so edits to criterions[0] are told under this
  // prefix.
  const std::string line = "LineDetector.criterions.default";
  const std::vector<PairCase> cases = {
      {"equal records", [](InspectSettings&, InspectSettings&) {}, {}},
      {"a value changed",
       [](InspectSettings&, InspectSettings& after) { after.binarization.histThresh = 51.0; },
       {{"Binarization.histThresh", kValue, true}}},
      {"a value taken away",
       [](InspectSettings&, InspectSettings& after) { after.registration.refScale.reset(); },
       {{"Registration.refScale", kValue, true}}},
      {"a value only after holds",
       [](InspectSettings& before, InspectSettings&) { before.registration.refScale.reset(); },
       {{"Registration.refScale", kValue, true}}},
      {"a float that is equal, zero and negative zero",
       [](InspectSettings& before, InspectSettings& after) {
         // The double 0.05 narrowed to float is the same number as 0.05f, and 0.0f equals -0.0f
         // although their bits differ. A comparison by bytes would tell a change for the zeros.
         before.drillMatcher.shapeMissThresh = static_cast<float>(0.05);
         after.drillMatcher.shapeMissThresh = 0.05f;
         before.onlineAlign.highThresh = 0.0f;
         after.onlineAlign.highThresh = -0.0f;
       },
       {}},
      {"a float that differs past the float's precision",
       [](InspectSettings&, InspectSettings& after) {
         // The neighbouring float, the smallest step there is, must still count as a change. The
         // dereference needs the example to hold a value here.
         after.drillMatcher.shapeMissThresh =
             std::nextafter(*after.drillMatcher.shapeMissThresh, 1.0f);
       },
       {{"DrillMatcher.shapeMissThresh", kValue, true}}},
      {"a list longer",
       [](InspectSettings&, InspectSettings& after) {
         // The example's list has two elements, so the new one gets index 2. A longer list tells
         // the list itself first and then the values of the added element.
         auto& nick = after.lineDetector.criterions[0].nick;
         nick.push_back(paramtrans::settings::LineCriterion::newNickProtElement());
       },
       {{line + ".nick", kList, true},
        {line + ".nick[2].begin", kValue, true},
        {line + ".nick[2].end", kValue, true},
        {line + ".nick[2].disAbsolute", kValue, true},
        {line + ".nick[2].disRatio", kValue, true}}},
      {"a list shorter",
       [](InspectSettings&, InspectSettings& after) {
         // A shorter list tells only the list; the values of the element that went away are not
         // told one by one.
         after.lineDetector.criterions[0].prot.pop_back();
       },
       {{line + ".prot", kList, true}}},
      {"a list emptied",
       [](InspectSettings&, InspectSettings& after) {
         after.lineDetector.criterions[0].minSize.clear();
       },
       {{line + ".minSize", kList, true}}},
      {"a change inside a list inside an entry",
       [](InspectSettings&, InspectSettings& after) {
         // The lists keep their lengths, so no list change is expected, only the value inside the
         // element, with its index in the key.
         after.lineDetector.criterions[0].nick[1].disRatio = 0.5f;
         after.lineDetector.criterions[0].maxSize[0].ratio.reset();
       },
       {{line + ".nick[1].disRatio", kValue, true}, {line + ".maxSize[0].ratio", kValue, true}}},
      {"an entry only after holds, against the new-entry defaults",
       [](InspectSettings& before, InspectSettings& after) {
         // Rank 1 is "critical". An entry that only after holds is compared with a fresh entry's
         // defaults: etchTolerance was set to 0.5 and is told, while the spacing entry keeps its
         // defaults and gives the entry line alone.
         before.polygonDetector.criterions.erase(1);
         after.polygonDetector.criterions[1] = {};
         after.polygonDetector.criterions[1].etchTolerance = 0.5f;
         before.spacingDetector.criterions.erase(1);
         after.spacingDetector.criterions[1] = {};
       },
       {{"PolygonDetector.criterions.critical", kEntry, true},
        {"PolygonDetector.criterions.critical.etchTolerance", kValue, true},
        {"SpacingDetector.criterions.critical", kEntry, true}}},
      {"an entry only before holds",
       [](InspectSettings&, InspectSettings& after) { after.lineDetector.criterions.erase(-1); },
       {}},
      {"an entry whose rank has no name, only after",
       [](InspectSettings&, InspectSettings& after) {
         // The index operator creates the entry for rank 7. No rank name has that value, so the
         // entry is told once and as not written, and the emptied list inside it is not told.
         after.lineDetector.criterions[7].nick.clear();
       },
       {{"LineDetector.criterions[rank 7]", kEntry, false}}},
      {"an entry whose rank has no name, in both and alike",
       [](InspectSettings& before, InspectSettings& after) {
         // These statements look idle, but the index operator adds a default entry for rank 7 to
         // each record.
         before.lineDetector.criterions[7];
         after.lineDetector.criterions[7];
       },
       {}},
      {"an entry whose rank has no name, changed inside: once",
       [](InspectSettings& before, InspectSettings& after) {
         before.lineDetector.criterions[7];
         // Two changes inside the nameless entry fold into one entry change, unlike those in a
         // named entry, which are told value by value.
         auto& entry = after.lineDetector.criterions[7];
         entry.nick[0].begin = 0.5f;
         entry.prot.clear();
         // Made last but expected first: changes are told in the order of the record's sections,
         // not in the order of the edits.
         after.binarization.histThresh = 51.0;
       },
       {{"Binarization.histThresh", kValue, true},
        {"LineDetector.criterions[rank 7]", kEntry, false}}},
      {"a rank renamed: its entries under the new name, against the new-entry defaults",
       [](InspectSettings&, InspectSettings& after) {
         // The maps are keyed by number, so the entries of rank -1 stay where they are and only
         // their name changes. Under "minor" they count as entries that only after holds, which is
         // why values differing from the new-entry defaults are told too.
         after.rankOptions.erase("cosmetic");
         after.rankOptions["minor"] = -1;
       },
       {{"RankOptions", kValue, true},
        {"TopologyDetector.criterions.minor", kEntry, true},
        {"LineDetector.criterions.minor", kEntry, true},
        {"LineDetector.criterions.minor.nick[0].disAbsolute", kValue, true},
        {"CirclePadDetector.criterions.minor", kEntry, true},
        {"RectangleDetector.criterions.minor", kEntry, true},
        {"PolygonDetector.criterions.minor", kEntry, true},
        {"SpacingDetector.criterions.minor", kEntry, true},
        {"AnomalyColor.criterions.minor", kEntry, true}},
       false},
      {"a field written under another section's name",
       [](InspectSettings&, InspectSettings& after) {
         // The key carries the section name used for writing, "POnlinePanelInfo", not the one used
         // for reading.
         after.onlinePanelInfo.conductorThresh = 0.25;
       },
       {{"POnlinePanelInfo.conductorThresh", kValue, true}}},
      {"a field that is written but never read",
       [](InspectSettings&, InspectSettings& after) {
         after.onlineAlign.errorFactor = std::make_pair(0.5f, 1.5f);
       },
       {{"OnlineAlign.errorFactor", kValue, true}}},
      {"a switch read as a number",
       [](InspectSettings&, InspectSettings& after) {
         after.circlePadDetector.maxSizeEnable = false;
       },
       {{"CirclePadDetector.maxSizeEnable", kValue, true}}},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    InspectSettings before = exampleSettings();
    InspectSettings after = before;
    c.change(before, after);
    const std::vector<Told> changes = told(compareRecords(before, after));
    if (c.exact) {
      EXPECT_EQ(changes, c.expected);
    } else {
      EXPECT_TRUE(inOrder(c.expected, changes));
    }
    // Runs for the inexact cases too, so changes that their expected list leaves out are still
    // checked here.
    EXPECT_EQ(changes, byListings(before, after));
  }
}

// Changes a record at random, a field, a list's length, an entry or a rank name at a time, with
// the values few enough that the changes often come back to what the record held.
class Mutator {
 public:
  Mutator(std::mt19937& random, double rate) : random_(random), rate_(rate) {}

  void mutate(InspectSettings& settings) {
    // The mapping function calls back into field, list, section and the other methods below. It
    // does not change the keyed maps, because keyedMap does nothing; they follow further down.
    paramtrans::settings::mapInspectSettings(*this, settings);
    if (chance()) mutateRanks(settings.rankOptions);
    forEachMap(settings, [&](auto& map) {
      // The check for an empty map must come before pick, which would otherwise divide by zero.
      if (chance() && !map.empty()) map.erase(std::next(map.begin(), pick(map.size())));
      // Ranks run from -2 to 9. A rank that the map lacks gets a default entry, and one it already
      // holds stays as it is. Many of these ranks have no name, which produces the unwritten
      // entries.
      if (chance()) map[static_cast<std::int32_t>(pick(12)) - 2];
      for (auto& [rank, entry] : map) paramtrans::settings::mapCriterion(*this, entry);
    });
  }

  template <typename Field>
  void field(const char*, Field& value) {
    if (!chance()) return;
    // The branch has to be decided at compile time: the rank names are no optional, so the code of
    // the other branches does not fit them.
    if constexpr (std::is_same_v<Field, RankOptions>) {
      mutateRanks(value);
    } else if (pick(4) == 0) {
      value.reset();
    } else {
      value = valueOf(value, pick(4));
    }
  }
  // Switches and write-only fields are changed like plain fields, since the comparison has to tell
  // their changes as well.
  void floatSwitch(const char* key, std::optional<bool>& value) { field(key, value); }
  template <typename Field>
  void writeOnly(const char* key, Field& value) {
    field(key, value);
  }
  template <typename Fn>
  void section(const char*, Fn&& fn) {
    fn(*this);
  }
  template <typename Fn>
  void sectionAs(const char*, const char*, Fn&& fn) {
    fn(*this);
  }
  template <class Element, class NewElement, class MapElement>
  void list(const char*, std::vector<Element>& list, NewElement newElement, MapElement mapElement) {
    // The new length is 0 to 4, so a list may be emptied, cut, lengthened with copies of one new
    // element, or left at its length. The elements then get their own chances, whether or not the
    // length changed.
    if (chance()) list.resize(pick(5), newElement());
    for (Element& element : list) mapElement(*this, element);
  }
  // The maps are changed by mutate, which can reach their entries.
  template <class Mapping, class MapValue>
  void keyedMap(const char*, const Mapping&, MapValue) {}

  // A map missing from this list would keep its entries untouched in the random rounds, because
  // nothing else here changes the maps. The function passed in must be generic, as the entry types
  // differ.
  template <class Fn>
  static void forEachMap(InspectSettings& s, Fn fn) {
    fn(s.topologyDetector.criterions);
    fn(s.lineDetector.criterions);
    fn(s.circlePadDetector.criterions);
    fn(s.rectangleDetector.criterions);
    fn(s.polygonDetector.criterions);
    fn(s.spacingDetector.criterions);
    fn(s.anomalyColor.criterions);
  }

 private:
  // Straight from the engine's numbers, which every standard library gives alike (the
  // distributions are each library's own, and one that Microsoft's takes needs its runtime's
  // processor check).
  bool chance() { return static_cast<double>(random_()) < rate_ * 4294967296.0; }
  // Gives 0 to n - 1; n must not be zero.
  std::size_t pick(std::size_t n) { return static_cast<std::size_t>(random_() % n); }

  // Rank values from -2 to 9; some ranks lose their name, some gain one.
  void mutateRanks(RankOptions& ranks) {
    const std::vector<std::string> names = {"critical", "default", "cosmetic", "minor", "r5"};
    const std::string& name = names[pick(names.size())];
    // One time in three the name is dropped, which does nothing if it is absent; otherwise it is
    // added or given a new number.
    if (pick(3) == 0) {
      ranks.erase(name);
    } else {
      // Nothing keeps the numbers apart, so two names may come to share one rank.
      ranks[name] = static_cast<std::int32_t>(pick(12)) - 2;
    }
  }

  // The valueOf overloads are chosen by the type of the optional; its content is ignored. The
  // index comes from pick(4), so it is 0 to 3, and the value tables below need four elements each.
  static bool valueOf(const std::optional<bool>&, std::size_t i) { return i % 2 == 0; }
  static std::int32_t valueOf(const std::optional<std::int32_t>&, std::size_t i) {
    return static_cast<std::int32_t>(i) - 1;
  }
  static float valueOf(const std::optional<float>&, std::size_t i) {
    // Both zeros are here on purpose of the comparison: going from 0.0f to -0.0f must not be told
    // as a change.
    const float values[] = {0.0f, -0.0f, 0.05f, 1.0f};
    return values[i];
  }
  static double valueOf(const std::optional<double>&, std::size_t i) {
    const double values[] = {0.0, -0.0, 0.05, 50.0};
    return values[i];
  }
  static std::string valueOf(const std::optional<std::string>&, std::size_t i) {
    return std::string(i % 2, 'a');
  }
  template <typename T>
  static std::pair<T, T> valueOf(const std::optional<std::pair<T, T>>&, std::size_t i) {
    // Only the first half varies, between 0 and 1, so a new pair often equals the old one.
    return {static_cast<T>(i % 2), static_cast<T>(3)};
  }

  // A reference, so that successive Mutators draw on from one sequence. With a copy, the two
  // Mutators of a round would start from the same state and draw the same numbers.
  std::mt19937& random_;
  // The share of chances that come true: a 32-bit draw is compared with rate times 2^32, so at
  // 0.05 draws below about 214.7 million pass.
  double rate_;
};

TEST(RecordComparisonTest, AgreesWithTheListingsOverRecordsChangedAtRandom) {
  // The fixed seed repeats the same rounds on each run, so the round number in a failure's trace
  // is enough to find the case again.
  std::mt19937 random(20261229);
  const InspectSettings base = exampleSettings();
  bool sawEntry = false, sawUnwritten = false, sawList = false;
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    InspectSettings before = base;
    Mutator(random, 0.05).mutate(before);
    // Starts from the changed before, not from base, so the two differ only by the second
    // mutation. Even rounds then change little, at 0.02, and odd rounds much, at 0.2.
    InspectSettings after = before;
    Mutator(random, round % 2 == 0 ? 0.02 : 0.2).mutate(after);
    const std::vector<Told> expected = byListings(before, after);
    ASSERT_EQ(told(compareRecords(before, after)), expected);
    ASSERT_EQ(reachedKeys(before, after), keysOf(expected));
    for (const Told& t : expected) {
      // Counts only entries that are written; the nameless ones are caught by the next flag.
      sawEntry = sawEntry || (std::get<1>(t) == kEntry && std::get<2>(t));
      sawUnwritten = sawUnwritten || !std::get<2>(t);
      sawList = sawList || std::get<1>(t) == kList;
    }
  }
  // The rounds reach the cases that the comparison treats apart.
  EXPECT_TRUE(sawEntry);
  // Without these flags a change to the example or to the rates could leave the rounds without
  // such cases, and the test would still pass.
  EXPECT_TRUE(sawUnwritten);
  EXPECT_TRUE(sawList);
}

// What a listing holds first at each of its paths, as a tape's find tells it.
template <class Settings>
void expectFoundAsListed(const Settings& settings) {
  std::map<std::string, const ListedItem*> first;
  const Listing listing = listFields(settings);
  // emplace leaves an existing key alone, so the first item at a path wins. The map points into
  // listing, which must therefore stay unchanged while the map is used.
  for (const ListedItem& item : listing) first.emplace(item.path, &item);
  const RecordTape tape = tapeOf(settings);
  for (const auto& [path, item] : first) {
    SCOPED_TRACE(path);
    const std::optional<RecordTape::Found> found = tape.find(path);
    ASSERT_TRUE(found.has_value());
    // The listing and the tape have separate enums, so the kind is translated; whatever is neither
    // a list nor an entry counts as a field.
    const RecordTape::Kind kind = item->kind == ListedItem::Kind::kList ? RecordTape::Kind::kList
                                  : item->kind == ListedItem::Kind::kEntry
                                      ? RecordTape::Kind::kEntry
                                      : RecordTape::Kind::kField;
    EXPECT_EQ(found->kind, kind);
    EXPECT_EQ(found->size, item->size);
    EXPECT_EQ(found->value, item->value);
    EXPECT_EQ(found->single, item->single);
  }
}

TEST(RecordComparisonTest, FindsWhatTheListingHoldsAtAPath) {
  std::mt19937 random(7);
  const InspectSettings base = exampleSettings();
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    InspectSettings settings = base;
    Mutator(random, 0.2).mutate(settings);
    expectFoundAsListed(settings);
  }
  // A second record type, unchanged from its file, shows that the tape also works for settings
  // other than the inspection's.
  LearnSettings learn;
  ASSERT_TRUE(paramtrans::store::readLearnSettingsFile(
      examplesPath("settings/PCBLearnSettings.json"), learn));
  expectFoundAsListed(learn);
}

TEST(RecordComparisonTest, ReachedKeysTellEachKeyOnceOverLongLists) {
  // Long lists whose elements differ here and there, in a named entry and in one whose rank has
  // no name: the keys are those of every change, though the elements past the first change of a
  // list are not all walked.
  const auto longList = [](std::size_t n, float from) {
    std::vector<paramtrans::settings::NickProtElement> list(n);
    // Only begin is set. Lists with the same start are equal, while starts of 0 and 1 make each
    // shared position differ: 0, 1, 2 against 1, 2, 3.
    for (std::size_t i = 0; i < n; ++i) list[i].begin = from + static_cast<float>(i);
    return list;
  };
  // The answers come from the listings, so the expected lists stay empty here.
  const std::vector<PairCase> cases = {
      {"one element of many changed",
       [&](InspectSettings& before, InspectSettings& after) {
         before.lineDetector.criterions[0].nick = longList(200, 0.0f);
         after.lineDetector.criterions[0].nick = longList(200, 0.0f);
         after.lineDetector.criterions[0].nick[150].end = 2.0f;
       },
       {}},
      {"a list rebuilt longer, and a later list",
       [&](InspectSettings& before, InspectSettings& after) {
         before.lineDetector.criterions[0].nick = longList(3, 0.0f);
         after.lineDetector.criterions[0].nick = longList(300, 1.0f);
         // This field lies outside the changed list, so leaving the rest of the list unwalked must
         // not lose its key.
         after.lineDetector.criterions[0].minSizeAbsolute = 0.5f;
       },
       {}},
      {"many elements changed in an entry whose rank has no name",
       [&](InspectSettings& before, InspectSettings& after) {
         before.lineDetector.criterions[8].nick = longList(100, 0.0f);
         after.lineDetector.criterions[8].nick = longList(100, 0.5f);
         // A change in another section after the nameless entry, whose hundred differing elements
         // give a single key.
         after.circlePadDetector.criterions[0].prot = longList(50, 0.0f);
       },
       {}},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    InspectSettings before = exampleSettings();
    InspectSettings after = before;
    c.change(before, after);
    const std::vector<Told> changes = byListings(before, after);
    // Two empty results would agree as well, so a case that changes nothing must fail here.
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(reachedKeys(before, after), keysOf(changes));
  }
}

TEST(RecordComparisonTest, FindsNothingWhereNoFieldListOrEntryIs) {
  InspectSettings settings = exampleSettings();
  // Adds an entry without a name, for the "[rank 7]" paths below.
  settings.lineDetector.criterions[7];
  const RecordTape tape = tapeOf(settings);
  const RecordTape outline = outlineOf(settings);
  struct Case {
    const char* path;
    bool found;
    // Takes the value of found unless a row gives its own, so found must stay declared before it.
    // Only the path to a field inside a list element needs the third value: the tape finds it and
    // the outline does not.
    bool inOutline = found;  // an outline finds nothing inside the lists' elements
  };
  // A path must match in full and as the listing spells it: one letter less or more, or the index
  // "01" for 1, finds nothing. The default nick list has elements 0 and 1, so "nick[2].end" is
  // past its end.
  const Case cases[] = {
      {"POnlinePanelInfo.conductorThresh", true},
      {"OnlinePanelInfo.conductorThresh", false},          // the name it is read under
      {"Binarization", false},                             // a section
      {"LineDetector.criterions", false},                  // a keyed map
      {"LineDetector.criterions.default.nick[1]", false},  // an element
      {"LineDetector.criterions.default.nick[1].end", true, false},
      {"LineDetector.criterions.default.nick", true},
      {"LineDetector.criterions.default.nick[2].end", false},
      {"LineDetector.criterions.default.nick[01].end", false},
      {"LineDetector.criterions[rank 7]", true},
      {"LineDetector.criterions[rank 7].minSizeAbsolute", true},
      {"LineDetector.criterions.default.minSizeAbsolut", false},
      {"LineDetector.criterions.default.minSizeAbsoluteX", false},
      {"LineDetectorX", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(tape.find(c.path).has_value(), c.found);
    EXPECT_EQ(outline.find(c.path).has_value(), c.inOutline);
  }
}

}  // namespace
