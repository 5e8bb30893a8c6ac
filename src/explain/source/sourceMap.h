#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// Where the members of a user config stand in its text, for findings that an editor can jump
// to, and what is wrong with a text that does not parse. The text is scanned on its own, as
// the JSON library's parser reads it (the first value, after an optional UTF-8 byte-order
// mark); the library's own parse is left as it is.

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

class SourceMap {
 public:
  explicit SourceMap(const std::string& text);
  ~SourceMap();
  SourceMap(SourceMap&&) noexcept;
  SourceMap& operator=(SourceMap&&) noexcept;

  // The place of a member or element named by path, as a report's "parameter" names it (keys
  // found ignoring letter case as the translator finds them, indices of elements): the start
  // of its key (of its value for an element or the root), or of its value. Nothing when the
  // text does not hold it. exactLast: the last key is the member's own spelling (a key that
  // another one hides), not one the lookup finds ignoring case.
  std::optional<SourcePlace> keyAt(const nlohmann::json& path, bool exactLast = false) const;
  std::optional<SourcePlace> valueAt(const nlohmann::json& path) const;

  const TextProblem& problem() const { return problem_; }

  struct Node;

 private:
  const Node* find(const nlohmann::json& path, SourcePlace* keyPlace, bool exactLast) const;

  std::unique_ptr<Node> root_;
  TextProblem problem_;
};

}  // namespace paramtrans::explain
