/*
 * Supplies the shared phrasing of report lines: quoting, joining, the article before a kind name,
 * and the wording for a JSON type.
 */
#include "explain/report/wording.h"

namespace paramtrans::explain {

std::string inQuotes(const std::string& text) {
  return "\"" + text + "\"";
}

std::string joinQuoted(const std::vector<std::string>& items) {
  std::string out;
  // An empty result marks the first item, which works because a quoted item has at least its two
  // quotes; an empty list gives an empty string.
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + inQuotes(item);
  return out;
}

std::string withArticle(const char* kind) {
  const char first = kind[0];
  const bool vowel = first == 'A' || first == 'E' || first == 'I' || first == 'O' || first == 'U';
  return std::string(vowel ? "an " : "a ") + kind;
}

const char* describeShape(usercfg::JsonShape shape) {
  switch (shape) {
    case usercfg::JsonShape::kNull:
      return "null";
    case usercfg::JsonShape::kBoolean:
      return "a boolean";
    case usercfg::JsonShape::kString:
      return "a string";
    case usercfg::JsonShape::kEmptyArray:
    case usercfg::JsonShape::kArray:
      return "an array";
    case usercfg::JsonShape::kObject:
      return "an object";
    default:
      return "a number";
  }
}

}  // namespace paramtrans::explain
