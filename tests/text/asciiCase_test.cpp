#include "text/asciiCase.h"

#include <cctype>
#include <clocale>
#include <string>

#include <gtest/gtest.h>

using paramtrans::text::equalsIgnoreCaseAscii;
using paramtrans::text::toLowerAscii;
using paramtrans::text::toUpperAscii;

namespace {

// Sets the host's locale for the scope, as a host application may have done.
class HostLocale {
 public:
  explicit HostLocale(const char* name) : ok_(std::setlocale(LC_ALL, name) != nullptr) {}
  ~HostLocale() { std::setlocale(LC_ALL, "C"); }
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

// Every byte folds as the C library folds it in the "C" locale: ASCII letters change, every
// other byte (bytes of UTF-8 sequences and of other character sets included) stays.
void expectCLocaleFolding() {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char c = static_cast<char>(b);
    const char lower = b < 128 ? static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b) : c;
    const char upper = b < 128 ? static_cast<char>(b >= 'a' && b <= 'z' ? b - 32 : b) : c;
    EXPECT_EQ(toLowerAscii(c), lower);
    EXPECT_EQ(toUpperAscii(c), upper);
  }
}

}  // namespace

TEST(AsciiCase, FoldsEveryByteAsTheCLocaleDoes) {
  const HostLocale c("C");
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(static_cast<unsigned char>(toLowerAscii(static_cast<char>(b))), std::tolower(b));
    EXPECT_EQ(static_cast<unsigned char>(toUpperAscii(static_cast<char>(b))), std::toupper(b));
  }
}

TEST(AsciiCase, FoldsOnlyAsciiLettersWhateverTheLocale) {
  // A Latin-1 locale folds 0xC4 to 0xE4 in the C library; we never do.
  const char* locales[] = {"", "C.UTF-8", "de_DE.ISO-8859-1", "en_US.ISO-8859-1", "tr_TR.UTF-8"};
  for (const char* name : locales) {
    const HostLocale host(name);
    if (!host.ok()) continue;
    SCOPED_TRACE(name);
    expectCLocaleFolding();
    const std::string mixed = "Copper\xC4\xD6_Nick&Prot 9z";
    EXPECT_EQ(toLowerAscii(mixed), "copper\xC4\xD6_nick&prot 9z");
    EXPECT_EQ(toUpperAscii(mixed), "COPPER\xC4\xD6_NICK&PROT 9Z");
    EXPECT_EQ(toUpperAscii("critical"), "CRITICAL");  // no dotted capital I in any locale
  }
}

TEST(AsciiCase, EqualsIgnoringCase) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"VeryHigh", "veryhigh", true},
      {"DOUBLE_RANGE", "double_range", true},
      {"", "", true},
      {"very high", "veryhigh", false},
      {"Copper ", "copper", false},
      {"\xC4", "\xE4", false},
      {"@", "`", false},  // 0x40 and 0x60 differ by the case bit but are no letters
      {"[", "{", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(equalsIgnoreCaseAscii(c.a, c.b), c.equal);
  }
}
