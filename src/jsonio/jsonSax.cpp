#include "jsonio/jsonSax.h"

#include <cstdint>
#include <cstring>

namespace {

bool isWhitespace(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Takes every event and raises the parse error it is given.
struct ErrorRaiser {
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(Json::number_integer_t) { return true; }
  bool number_unsigned(Json::number_unsigned_t) { return true; }
  bool number_float(Json::number_float_t, const Json::string_t&) { return true; }
  bool string(Json::string_t&) { return true; }
  bool binary(Json::binary_t&) { return true; }
  bool start_object(std::size_t) { return true; }
  bool key(Json::string_t&) { return true; }
  bool end_object() { return true; }
  bool start_array(std::size_t) { return true; }
  bool end_array() { return true; }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    throw error;
  }
};

}  // namespace

std::string withoutWhitespaceRuns(const std::string& text) {
  std::string compact(text.size(), '\0');
  char* out = &compact[0];
  const char* in = text.data();
  const char* const end = in + text.size();
  while (in != end) {
    const char c = *in++;
    *out++ = c;
    if (c == '"') {
      // A string, copied as it stands through its closing quote: the first quote after it
      // that an even run of backslashes (none, or escaped backslashes) precedes. One never
      // closed runs to the end of the text.
      for (;;) {
        const void* found = std::memchr(in, '"', static_cast<std::size_t>(end - in));
        const char* quote = found != nullptr ? static_cast<const char*>(found) : end;
        const char* backslashes = quote;
        while (backslashes != in && backslashes[-1] == '\\') --backslashes;
        const std::size_t length = static_cast<std::size_t>(quote - in) + (quote != end ? 1 : 0);
        std::memcpy(out, in, length);
        out += length;
        in += length;
        if (quote == end || (quote - backslashes) % 2 == 0) break;
      }
    } else if (isWhitespace(c)) {
      // The rest of the run, most of it an indent: eight spaces at a time.
      constexpr std::uint64_t kEightSpaces = 0x2020202020202020ULL;
      for (;;) {
        std::uint64_t eight = 0;
        if (end - in >= 8 && (std::memcpy(&eight, in, 8), eight == kEightSpaces)) {
          in += 8;
        } else if (in != end && isWhitespace(*in)) {
          ++in;
        } else {
          break;
        }
      }
    }
  }
  compact.resize(static_cast<std::size_t>(out - compact.data()));
  return compact;
}

void raiseParseErrorOf(const std::string& text) {
  ErrorRaiser raiser;
  parseJsonTextAsItStands(text, raiser);
  throw;  // text parsed cleanly after all: the error of its copy stands
}
