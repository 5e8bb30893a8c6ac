/*
 * Folds a copy of the text byte by byte, leaving its length and every non-ASCII byte unchanged.
 */
#include "text/asciiCase.h"

namespace paramtrans::text {

std::string toLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = toLowerAscii(c);
  return out;
}

std::string toUpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = toUpperAscii(c);
  return out;
}

}  // namespace paramtrans::text
