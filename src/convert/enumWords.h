#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace paramtrans::convert {

// A word that an enum parameter may hold and the number it stands for.
struct EnumWord {
  const char* text;  // in lower case
  std::int32_t value;
};

// The value of the word that text names, compared after folding text to lower case; nothing
// when no word matches (a blank between two words already makes it unknown).
std::optional<std::int32_t> wordValue(const std::vector<EnumWord>& words, std::string_view text);

// "General" / "MergeType" of both variants, as `Summerize.mode`.
const std::vector<EnumWord>& mergeTypeWords();

}  // namespace paramtrans::convert
