/*
 * Makes text printable whatever bytes it holds. A string is walked one UTF-8 character at a time:
 * whole characters are copied and any other byte becomes four ASCII characters. The JSON walk
 * applies the same escape to strings and member names at every depth and returns other values
 * unchanged. A backslash already in the text is left as it is, so the result cannot always be
 * turned back into the bytes it came from.
 */
#include <cstdio>

#include "explain/report/report.h"

namespace paramtrans::explain {

namespace {

bool continuation(unsigned char c, unsigned char low = 0x80, unsigned char high = 0xBF) {
  return c >= low && c <= high;
}

// The length of the UTF-8 character at i, or 0 when the bytes there are none: the ranges the
// JSON library's own check accepts (no overlong forms, no surrogates, nothing past U+10FFFF).
std::size_t characterAt(const std::string& text, std::size_t i) {
  // Past the end this gives 0, which no continuation range accepts, so a character cut off by the
  // end of the text counts as none.
  const auto byte = [&](std::size_t k) {
    return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
  };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(byte(1)) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // ED A0 80 would be a surrogate: A0 is above the 9F allowed after ED, so the result is 0.
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    return continuation(byte(1), low, high) && continuation(byte(2)) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    return continuation(byte(1), low, high) && continuation(byte(2)) && continuation(byte(3)) ? 4
                                                                                              : 0;
  }
  return 0;
}

}  // namespace

std::string escapeNonUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = characterAt(text, i);
    if (length == 0) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(text[i]));
      out += hex;
      // Only this one byte is passed over and decoding starts again at the next: E2 41 gives
      // "\xe2A", keeping the letter.
      ++i;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}

nlohmann::json printable(const nlohmann::json& value) {
  if (value.is_string()) return escapeNonUtf8(value.get_ref<const std::string&>());
  if (value.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const nlohmann::json& item : value) out.push_back(printable(item));
    return out;
  }
  if (value.is_object()) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& member : value.items())
      out[escapeNonUtf8(member.key())] = printable(member.value());
    return out;
  }
  return value;
}

}  // namespace paramtrans::explain
