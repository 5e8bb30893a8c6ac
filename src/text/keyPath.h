#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace paramtrans::text {

// A document's dotted key path, one key or "[i]" (an array element) added at a time:
// "LineDetector" + "criterions" + "default" + "nick" + "[0]" is
// "LineDetector.criterions.default.nick[0]".
inline std::string joinKeyPath(std::string_view prefix, std::string_view key) {
  std::string path(prefix);
  if (!prefix.empty() && (key.empty() || key.front() != '[')) path += '.';
  path += key;
  return path;
}

// The key of array element i, as joinKeyPath takes it.
inline std::string indexKey(std::size_t i) {
  return "[" + std::to_string(i) + "]";
}

}  // namespace paramtrans::text
