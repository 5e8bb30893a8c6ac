// The names of a save's temporary files, the same on every system.
#include "files/temporaryName.h"

namespace paramtrans::files {

bool isTemporaryNameOf(const std::string& name, const std::string& document) {
  // "." document "." xxxx-xxxx-xxxx-xxxx ".tmp"
  const size_t start = document.size() + 2;
  if (name.size() != start + 19 + 4 || name[0] != '.' ||
      name.compare(1, document.size(), document) != 0 || name[start - 1] != '.' ||
      name.compare(start + 19, 4, ".tmp") != 0) {
    return false;
  }
  for (size_t i = 0; i < 19; ++i) {
    const char c = name[start + i];
    const bool dash = i % 5 == 4;
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace paramtrans::files
