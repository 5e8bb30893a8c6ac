// The library's dynamic symbol table: the entry and the logging class's own members only,
// so that a host linking other versions of the standard or JSON libraries never binds to ours.
#include <cstdio>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

std::set<std::string> definedDynamicSymbols(const std::string& library) {
  std::set<std::string> symbols;
  const std::string command = "nm -D --defined-only -C " + library;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return symbols;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    // "<address> <type> <name>"
    const size_t first = text.find(' ');
    const size_t second = first == std::string::npos ? first : text.find(' ', first + 1);
    if (second == std::string::npos) continue;
    symbols.insert(text.substr(second + 1));
  }
  pclose(pipe);
  return symbols;
}

}  // namespace

TEST(Exports, OnlyTheEntryAndTheLoggingMembers) {
  const std::set<std::string> expected = {
      "transParamsToSettings",
      "Tracewell::put(std::__cxx11::basic_string<char, std::char_traits<char>, "
      "std::allocator<char> > const&, std::__cxx11::basic_string<char, "
      "std::char_traits<char>, std::allocator<char> > const&)",
      "Tracewell::operator=(Tracewell const&)",
      "Tracewell::operator=(Tracewell&&)",
  };
  std::set<std::string> found = definedDynamicSymbols(PARAMTRANS_LIBRARY_PATH);
  // Version nodes are listed by some toolchains as absolute symbols; they are no code.
  for (auto it = found.begin(); it != found.end();) {
    it = (it->rfind("PARAMTRANS", 0) == 0 || it->empty()) ? found.erase(it) : std::next(it);
  }
  EXPECT_EQ(found, expected);
}
