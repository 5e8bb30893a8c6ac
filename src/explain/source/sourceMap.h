#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// Where the members of a user config stand in its text, for findings that an editor can jump
// to, and what is wrong with a text that does not parse. The text is scanned on its own, as
// the JSON library's parser reads it (the first value, after an optional UTF-8 byte-order
// mark); the library's own parse is left as it is. The parse keeps no places: the few that the
// findings need are looked up afterwards, all in one scan.

namespace paramtrans::explain {

// A place in a text: lines counted from 1 at each line feed, columns from 1 in bytes from the
// start of the line (after the byte-order mark on the first line), as the JSON library counts
// them in its parse errors.
struct SourcePlace {
  std::size_t line = 0;
  std::size_t column = 0;
};

// The first thing in a text that the parser refuses, as far as the scan tells it apart.
struct TextProblem {
  enum class Kind {
    kNone,              // the first value is complete
    kUtf16,             // a UTF-16 byte-order mark, or zero bytes between ASCII ones
    kUtf32,             // likewise for UTF-32
    kNulByte,           // a byte 0 where the parser reads
    kTooDeep,           // the bracket that opens a level past the parser's limit
    kNumberOutOfRange,  // a number that a double cannot hold (1e400)
    kOther,             // any other syntax error: the parser's own message says it
  };
  Kind kind = Kind::kNone;
  SourcePlace at;
  std::string token;  // the number out of range
};

// The first problem of a text that the parser refuses (kNone for one it reads).
TextProblem textProblemOf(const std::string& text);

// A member or element asked for by its path, as a report's "parameter" names it: keys found
// ignoring letter case as the translator finds them, indices of elements (null ones count).
// exactLast: the last key is the member's own spelling (a key that another one hides), not
// one the lookup finds ignoring case; of one spelling given twice, the later.
struct PlaceQuery {
  std::vector<std::variant<std::string, std::size_t>> path;
  bool exactLast = false;
};

// Where the text holds what a query asked for; nothing when it does not hold it.
struct FoundPlace {
  // The start of the member's key (of its value for an element or the root).
  std::optional<SourcePlace> key;
  std::optional<SourcePlace> value;  // the start of its value
  // The value's bytes, [valueBegin, valueEnd), when it was found.
  std::size_t valueBegin = 0;
  std::size_t valueEnd = 0;
};

// The places of all the queries, by one scan of a text that parses: only the members and
// elements on the queries' paths are looked at closely, the rest is stepped over. The answers
// are in the order of the queries.
std::vector<FoundPlace> locatePlaces(const std::string& text,
                                     const std::vector<PlaceQuery>& queries);

}  // namespace paramtrans::explain
