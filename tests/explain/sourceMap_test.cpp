// Where the findings' members stand in a user config's text, looked up in one scan: by the
// member lookup's rule (letter case aside, the name first in byte order, the later of one name
// given twice), by the exact spelling for a hidden key, elements by index.
#include "explain/source/sourceMap.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using paramtrans::explain::FoundPlace;
using paramtrans::explain::locatePlaces;
using paramtrans::explain::PlaceQuery;
using paramtrans::explain::SourcePlace;

// A dash stands for no place, so found and missing places can be compared with the same table
// column.
std::string shown(const std::optional<SourcePlace>& place) {
  return place ? std::to_string(place->line) + ":" + std::to_string(place->column) : "-";
}

TEST(LocatePlacesTest, FindsEachQueryAsTheLookupFindsItsMember) {
  // The text is built to upset a naive scan. It opens with a byte order mark, which takes no
  // column, so the root is at 1:1. One string holds an escaped quote and a brace that must not
  // close its object, and another an escaped \n that must not start a new line. The tab before
  // "skip" counts as one column.
  const std::string text =
      "\xEF\xBB\xBF{\"A\": {\"b\": 1, \"B\": [10, {\"c\": true}]},\n"
      " \"a\": 5, \"Dup\": 1, \"Dup\": {\"x\": \"s\\\"}\"},\n"
      "\t\"skip\": {\"deep\": [[[{}]]], \"s\": \"a\\nb\"}, \"last\": null}";
  const struct {
    const char* what;
    // A string step names a member and a number step an element. The flag asks for the exact
    // spelling: without it "a" finds "A" at 1:2, since "A" sorts first, and with it the "a" at
    // 2:2.
    PlaceQuery query;
    const char* key;
    const char* value;
    // Null leaves the value's text unchecked.
    const char* bytes;  // the value's text
  } cases[] = {
      {"the root", {{}, false}, "1:1", "1:1", nullptr},
      {"the first in byte order of two cases", {{std::string("a")}, false}, "1:2", "1:7", nullptr},
      {"a hidden key by its spelling", {{std::string("a")}, true}, "2:2", "2:7", "5"},
      {"inside the member found",
       {{std::string("A"), std::string("b")}, false},
       "1:16",
       "1:21",
       "[10, {\"c\": true}]"},
      {"an element and a member inside it",
       {{std::string("a"), std::string("B"), std::size_t{1}, std::string("C")}, false},
       "1:27",
       "1:32",
       "true"},
      {"an element names itself",
       {{std::string("A"), std::string("B"), std::size_t{0}}, false},
       "1:22",
       "1:22",
       "10"},
      {"the later of one name given twice",
       {{std::string("dup")}, false},
       "2:20",
       "2:27",
       "{\"x\": \"s\\\"}\"}"},
      {"after a value stepped over", {{std::string("LAST")}, false}, "3:43", "3:51", "null"},
      {"no such member", {{std::string("A"), std::string("x")}, false}, "-", "-", nullptr},
      {"no such element",
       {{std::string("A"), std::string("B"), std::size_t{2}}, false},
       "-",
       "-",
       nullptr},
      {"a member of a number", {{std::string("a"), std::string("x")}, false}, "-", "-", nullptr},
  };
  // The queries go in together, in an order that is not the text's, and each answer must come back
  // at its query's index.
  std::vector<PlaceQuery> queries;
  for (const auto& c : cases) queries.push_back(c.query);
  const std::vector<FoundPlace> found = locatePlaces(text, queries);
  ASSERT_EQ(found.size(), queries.size());
  for (std::size_t i = 0; i < queries.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(shown(found[i].key), cases[i].key);
    EXPECT_EQ(shown(found[i].value), cases[i].value);
    if (cases[i].bytes != nullptr) {
      // The offsets count bytes of the whole text, byte order mark included, and the end is
      // exclusive. The element 10 is at column 22 but begins at byte 24 and ends at 26.
      EXPECT_EQ(text.substr(found[i].valueBegin, found[i].valueEnd - found[i].valueBegin),
                cases[i].bytes);
    }
  }
}

}  // namespace
