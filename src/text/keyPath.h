#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace paramtrans::text {

// A document's dotted key path, one key or "[i]" (an array element) added at a time:
// "LineDetector" + "criterions" + "default" + "nick" + "[0]" is
// "LineDetector.criterions.default.nick[0]". joinKeyPathInto writes it into path, reusing its
// room.
inline void joinKeyPathInto(std::string& path, std::string_view prefix, std::string_view key) {
  path.assign(prefix);
  if (!prefix.empty() && (key.empty() || key.front() != '[')) path += '.';
  path += key;
}

inline std::string joinKeyPath(std::string_view prefix, std::string_view key) {
  std::string path;
  path.reserve(prefix.size() + 1 + key.size());
  joinKeyPathInto(path, prefix, key);
  return path;
}

// The key of array element i, as joinKeyPath takes it.
inline std::string indexKey(std::size_t i) {
  return "[" + std::to_string(i) + "]";
}

}  // namespace paramtrans::text
