#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "jsonio/jsonBasics.h"
#include "jsonio/jsonInternals.h"
#include "jsonio/textPlace.h"

namespace paramtrans::jsonio {

// Parsing a text into a handler of the JSON library's SAX events, under the same rules as
// parseJsonText: the first value only (after an optional UTF-8 byte-order mark and white
// space), the library's own parse errors, and the nesting limit of kMaxJsonDepth refused with
// the same error at the same offset. A handler's parse_error must raise the error it is given.

// Forwards every event to Handler, and stops the parse when an array or object would open
// level kMaxJsonDepth + 1: the depth is counted while parsing, so no pass over the text comes
// first.
template <class Handler>
class DepthLimitedSax {
 public:
  explicit DepthLimitedSax(Handler& handler) : handler_(handler) {}

  bool null() { return handler_.null(); }
  bool boolean(bool value) { return handler_.boolean(value); }
  bool number_integer(Json::number_integer_t value) { return handler_.number_integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return handler_.number_unsigned(value); }
  bool number_float(Json::number_float_t value, const Json::string_t& text) {
    return handler_.number_float(value, text);
  }
  bool string(Json::string_t& value) { return handler_.string(value); }
  bool binary(Json::binary_t& value) { return handler_.binary(value); }
  bool start_object(std::size_t size) { return open() && handler_.start_object(size); }
  bool key(Json::string_t& value) { return handler_.key(value); }
  bool end_object() {
    --depth_;
    return handler_.end_object();
  }
  bool start_array(std::size_t size) { return open() && handler_.start_array(size); }
  bool end_array() {
    --depth_;
    return handler_.end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& lastToken, const Exception& error) {
    return handler_.parse_error(position, lastToken, error);
  }

  bool tooDeep() const { return tooDeep_; }

 private:
  bool open() {
    tooDeep_ = ++depth_ > kMaxJsonDepth;
    return !tooDeep_;
  }

  Handler& handler_;
  int depth_ = 0;
  bool tooDeep_ = false;
};

// The characters of a text with every run of white space outside strings cut to its first
// character, handed to the JSON library's parser as its lexer asks for them. The lexer works
// character by character, white space included, and an indented document is more than half
// white space. The tokens stay as they were, so a valid text gives the same events; only the
// places that a parse error names would differ. The text is cut a chunk at a time into a small
// buffer, so a large text is not held twice.
class WithoutWhitespaceRuns {
 public:
  using char_type = char;
  static constexpr std::size_t kChunk = 4096;

  // text must outlive the parse; chunk is the most characters cut at a time.
  explicit WithoutWhitespaceRuns(const std::string& text, std::size_t chunk = kChunk);

  // The next character, or end of file once the text is used up.
  std::char_traits<char>::int_type get_character() {
    if (next_ != filled_) return std::char_traits<char>::to_int_type(buffer_[next_++]);
    return refill();
  }

 private:
  enum class State : unsigned char { kBetween, kRun, kString, kEscape };

  std::char_traits<char>::int_type refill();

  const char* in_;
  const char* end_;
  std::vector<char> buffer_;
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  State state_ = State::kBetween;
};

// The places of the keys that the parser met as its key events number them (0 for the first
// key of the text, counting every key of every object in text order), for a text that parsed
// cleanly; ordinals must be in ascending order (one may repeat). A reader that notes a key's
// ordinal while it parses learns where the key stands only when it needs to, by this one pass over
// the text, and the parse itself counts nothing more.
std::vector<TextPlace> placesOfKeys(const std::string& text,
                                    const std::vector<std::size_t>& ordinals);

// Raises the error that parsing text as it stands gives. Called while the error of parsing it
// without its white space runs is handled; rethrows that one should text parse cleanly.
[[noreturn]] void raiseParseErrorOf(const std::string& text);

// Parses the first value of text into handler, character by character as the text stands;
// not strict: whatever follows it is ignored.
template <class Handler>
void parseJsonTextAsItStands(const std::string& text, Handler& handler) {
  DepthLimitedSax<Handler> limited(handler);
  Json::sax_parse(text.begin(), text.end(), &limited, Json::input_format_t::json, false);
  if (limited.tooDeep()) raiseTooDeepNesting(text);
}

// Parses the first value of text into handler, as parseJsonTextAsItStands does, without its
// white space runs: the same events, the text's characters read for about a third less work.
// A text that is not JSON is parsed once more as it stands, for the error with its places in
// the text. chunk is the most characters cut at a time (tests cut in small ones).
template <class Handler>
void parseJsonWith(const std::string& text, Handler& handler,
                   std::size_t chunk = WithoutWhitespaceRuns::kChunk) {
  DepthLimitedSax<Handler> limited(handler);
  try {
    JsonParser<WithoutWhitespaceRuns>(WithoutWhitespaceRuns(text, chunk), nullptr, true, false)
        .sax_parse(&limited, false);
  } catch (const Json::parse_error&) {
    raiseParseErrorOf(text);
  }
  if (limited.tooDeep()) raiseTooDeepNesting(text);
}

}  // namespace paramtrans::jsonio
