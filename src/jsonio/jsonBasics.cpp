#include "jsonio/jsonBasics.h"

#include <cstddef>

#include "jsonio/jsonInternals.h"

namespace paramtrans::jsonio {

namespace {

// Offset just past the bracket that opens level kMaxJsonDepth + 1 of the first value, or
// npos when the first value stays within the limit. Strings are skipped with their escapes.
// Only run once a document was found too deep, to name the place in the error.
size_t findTooDeepNesting(const std::string& text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        if (depth == 0) return std::string::npos;  // the first value is a string
        break;
      case '[':
      case '{':
        if (++depth > kMaxJsonDepth) return i + 1;
        break;
      case ']':
      case '}':
        if (--depth <= 0) return std::string::npos;  // the first value is complete
        break;
      case ' ':
      case '\t':
      case '\n':
      case '\r':
        break;
      default:
        if (depth == 0 && static_cast<unsigned char>(c) < 0x80) return std::string::npos;
        break;  // a byte-order mark before the value, or a scalar inside it
    }
  }
  return std::string::npos;
}

// The place just before offset as the library's parser counts it for its own errors: lines
// end at each line feed, and the column is the number of bytes read on the current line.
JsonTextPlace placeOf(const std::string& text, size_t offset) {
  JsonTextPlace place;
  place.chars_read_total = offset;
  size_t lineStart = 0;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++place.lines_read;
      lineStart = i + 1;
    }
  }
  place.chars_read_current_line = offset - lineStart;
  return place;
}

}  // namespace

std::string tooDeepNestingWords() {
  return "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
}

void raiseTooDeepNesting(const std::string& text) {
  const size_t tooDeep = findTooDeepNesting(text);
  throw Json::parse_error::create(
      101, placeOf(text, tooDeep == std::string::npos ? text.size() : tooDeep),
      "syntax error while parsing value - " + tooDeepNestingWords(), nullptr);
}

}  // namespace paramtrans::jsonio
