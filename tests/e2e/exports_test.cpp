// The library's dynamic symbol table: the entry (under its C and its C++ name), the entry that
// never throws and the logging class's own members only, so that a host linking other
// versions of the standard or JSON libraries never binds to ours.
// ELF only: nm, readelf and dlopen; the DLLs' export tables are checked in tests/windows/.
#if !defined(_WIN32)
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "paramtrans/paramtrans.h"

namespace {

std::string commandOutput(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  pclose(pipe);
  return output;
}

std::string besideTheLibrary(const std::string& name) {
  const std::string library = PARAMTRANS_LIBRARY_PATH;
  return library.substr(0, library.rfind('/') + 1) + name;
}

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

TEST(Exports, OnlyTheEntriesAndTheLoggingMembers) {
  const std::set<std::string> expected = {
      "transParamsToSettings",
      "transParamsToSettings(char const*, char const*, char const*)",
      "transParamsToSettingsWithStatus",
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

TEST(Exports, TheLoggingLibraryExportsPutAndSyncOnly) {
  const std::set<std::string> expected = {
      "Tracewell::put(std::__cxx11::basic_string<char, std::char_traits<char>, "
      "std::allocator<char> > const&, std::__cxx11::basic_string<char, "
      "std::char_traits<char>, std::allocator<char> > const&, "
      "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&)",
      "Tracewell::sync()",
  };
  EXPECT_EQ(definedDynamicSymbols(besideTheLibrary("libtracewell.so")), expected);
}

// No symbol of the JSON library is in the dynamic table, defined or undefined: the library's
// JSON types are named as a host's 3.7 headers name them, so a host's instances of them must
// never take the place of the library's own, nor the library's of the host's.
TEST(Exports, NoSymbolOfTheJsonLibrary) {
  const std::string symbols = commandOutput("nm -D -C " + std::string(PARAMTRANS_LIBRARY_PATH));
  ASSERT_NE(symbols.find("transParamsToSettings"), std::string::npos) << symbols;
  EXPECT_EQ(symbols.find("nlohmann"), std::string::npos) << symbols;
}

// The library finds the logging library in its own folder, so a host needs only its path.
TEST(Exports, LoadsByItsPathAloneWithTheLoggerBesideIt) {
  const std::string dynamic = commandOutput("readelf -d " + std::string(PARAMTRANS_LIBRARY_PATH));
  EXPECT_NE(dynamic.find("(NEEDED)             Shared library: [libtracewell.so]"),
            std::string::npos)
      << dynamic;
  EXPECT_NE(dynamic.find("runpath: [$ORIGIN"), std::string::npos) << dynamic;

  void* handle = dlopen(PARAMTRANS_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  EXPECT_NE(dlsym(handle, "transParamsToSettings"), nullptr);
  EXPECT_EQ(dlsym(handle, "parseJsonText"), nullptr);
  dlclose(handle);
}

// The file carries the full version, its SONAME the major one; the unversioned name stays a
// link to it for hosts that load the library by that path.
TEST(Exports, VersionedSonameWithTheUnversionedNameKept) {
  const std::string major = std::to_string(PARAMTRANS_VERSION_MAJOR);
  const std::string library = PARAMTRANS_LIBRARY_PATH;
  EXPECT_EQ(library.substr(library.rfind('/') + 1),
            std::string("libparamtrans.so.") + PARAMTRANS_VERSION_STRING);
  const std::string dynamic = commandOutput("readelf -d " + library);
  EXPECT_NE(dynamic.find("(SONAME)             Library soname: [libparamtrans.so." + major + "]"),
            std::string::npos)
      << dynamic;
  for (const std::string& name : {std::string("libparamtrans.so"), "libparamtrans.so." + major}) {
    SCOPED_TRACE(name);
    char resolved[4096];
    ASSERT_NE(realpath(besideTheLibrary(name).c_str(), resolved), nullptr);
    char target[4096];
    ASSERT_NE(realpath(library.c_str(), target), nullptr);
    EXPECT_EQ(std::string(resolved), std::string(target));
    void* handle = dlopen(besideTheLibrary(name).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    EXPECT_NE(dlsym(handle, "transParamsToSettings"), nullptr);
    dlclose(handle);
  }
}

// --explain and --schema live in the driver: the library holds none of their code or texts,
// while the driver holds them.
TEST(Exports, ExplainIsInTheDriverNotInTheLibrary) {
  const char* texts[] = {"nearest known key", "names no kind", "draft/2020-12"};
  const std::string library = commandOutput("strings " + std::string(PARAMTRANS_LIBRARY_PATH));
  const std::string driver = commandOutput("strings " + std::string(PARAMTRANS_DRIVER_PATH));
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(library.find(text), std::string::npos);
    EXPECT_NE(driver.find(text), std::string::npos);
  }
  const std::string symbols = commandOutput("nm -C " + std::string(PARAMTRANS_LIBRARY_PATH));
  EXPECT_EQ(symbols.find("explain::"), std::string::npos);
}

#endif
