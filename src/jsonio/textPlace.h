#pragma once

#include <cstddef>

namespace paramtrans::jsonio {

// A place in a text: its byte offset, and the line and column as the JSON library counts them
// in its parse errors (lines from 1 at each line feed, columns from 1 in bytes from the start of
// the line, after the UTF-8 byte-order mark on the first line).
struct TextPlace {
  std::size_t offset = 0;
  std::size_t line = 0;
  std::size_t column = 0;
};

}  // namespace paramtrans::jsonio
