#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "jsonio/jsonFile.h"

// Parsing a text into a handler of the JSON library's SAX events, under the same rules as
// parseJsonText: the first value only (after an optional UTF-8 byte-order mark and white
// space), the library's own parse errors, and the nesting limit of kMaxJsonDepth refused with
// the same error at the same offset. A handler's parse_error must raise the error it is given.

// Raises the parse error of a text whose first value nests deeper than kMaxJsonDepth.
[[noreturn]] void raiseTooDeepNesting(const std::string& text);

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

// The text with every run of white space outside strings cut to its first character. The
// JSON library's lexer works character by character, white space included, and an indented
// document is more than half white space. The tokens stay as they were, so a valid text gives
// the same events; only the places that a parse error names would differ.
std::string withoutWhitespaceRuns(const std::string& text);

// Raises the error that parsing text itself gives. Called while the error of parsing its
// copy without white space runs is handled; rethrows that one should text parse cleanly.
[[noreturn]] void raiseParseErrorOf(const std::string& text);

// Parses the first value of text into handler, character by character as the text stands;
// not strict: whatever follows it is ignored.
template <class Handler>
void parseJsonTextAsItStands(const std::string& text, Handler& handler) {
  DepthLimitedSax<Handler> limited(handler);
  Json::sax_parse(text.begin(), text.end(), &limited, Json::input_format_t::json, false);
  if (limited.tooDeep()) raiseTooDeepNesting(text);
}

// Parses the first value of text into handler, as parseJsonTextAsItStands does, through its
// copy without white space runs: the same events in about two thirds of the time. A text that
// is not JSON is parsed once more as it stands, for the error with its places in the text.
template <class Handler>
void parseJsonWith(const std::string& text, Handler& handler) {
  const std::string compact = withoutWhitespaceRuns(text);
  DepthLimitedSax<Handler> limited(handler);
  try {
    Json::sax_parse(compact.begin(), compact.end(), &limited, Json::input_format_t::json, false);
  } catch (const Json::parse_error&) {
    raiseParseErrorOf(text);
  }
  if (limited.tooDeep()) raiseTooDeepNesting(text);
}
