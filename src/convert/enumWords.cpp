/*
 * Finds the number of a config word by folding it once and scanning a short list, so "SameType"
 * gives 1 in the merge-type list.
 */
#include "convert/enumWords.h"

#include <string>

#include "text/asciiCase.h"

namespace paramtrans::convert {

using text::toLowerAscii;

std::optional<std::int32_t> wordValue(const std::vector<EnumWord>& words, std::string_view text) {
  const std::string lower = toLowerAscii(text);
  for (const EnumWord& word : words) {
    // Only the input is folded, so a list word containing a capital would never match.
    if (lower == word.text) return word.value;
  }
  return std::nullopt;
}

const std::vector<EnumWord>& mergeTypeWords() {
  static const std::vector<EnumWord> words = {{"none", 0}, {"sametype", 1}, {"priority", 2}};
  return words;
}

}  // namespace paramtrans::convert
