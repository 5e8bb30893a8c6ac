#pragma once

#include <random>
#include <string>

namespace paramtrans::jsonio {

// The name of a temporary file to create exclusively: prefix, then four groups of four random
// hex digits and ".tmp". A clash is unlikely and is met by drawing another name.
inline std::string temporaryName(const std::string& prefix, std::random_device& random) {
  static const char kDigits[] = "0123456789abcdef";
  std::string name = prefix;
  for (int group = 0; group < 4; ++group) {
    if (group > 0) name += '-';
    const unsigned bits = random();
    for (int digit = 0; digit < 4; ++digit) name += kDigits[(bits >> (4 * digit)) & 0xF];
  }
  name += ".tmp";
  return name;
}

}  // namespace paramtrans::jsonio
