#pragma once

#include <string>
#include <string_view>

namespace paramtrans::text {

// Letter case of ASCII letters only, whatever locale the host process has set: the translator
// matches keys, kinds, versions, ranks and enum words with these and nothing else.
// The single-letter folds and the comparison are inline: key lookups call them for every
// member they pass.
inline char toLowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline char toUpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string toLowerAscii(std::string_view text);
std::string toUpperAscii(std::string_view text);

inline bool equalsIgnoreCaseAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && toLowerAscii(a[i]) != toLowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace paramtrans::text
