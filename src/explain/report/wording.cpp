#include "explain/report/wording.h"

namespace paramtrans::explain {

std::string inQuotes(const std::string& text) {
  return "\"" + text + "\"";
}

std::string joinQuoted(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + inQuotes(item);
  return out;
}

std::string withArticle(const char* kind) {
  const char first = kind[0];
  const bool vowel = first == 'A' || first == 'E' || first == 'I' || first == 'O' || first == 'U';
  return std::string(vowel ? "an " : "a ") + kind;
}

}  // namespace paramtrans::explain
