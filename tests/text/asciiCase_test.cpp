#include "text/asciiCase.h"

#include <clocale>

#include <gtest/gtest.h>

TEST(AsciiCase, FoldsOnlyAsciiLettersWhateverTheLocale) {
  // A Latin-1 locale would fold 0xC4 to 0xE4 with the C library; we never do.
  std::setlocale(LC_ALL, "");
  const std::string mixed = "Copper\xC4\xD6_Nick&Prot 9z";
  EXPECT_EQ(toLowerAscii(mixed), "copper\xC4\xD6_nick&prot 9z");
  EXPECT_EQ(toUpperAscii(mixed), "COPPER\xC4\xD6_NICK&PROT 9Z");
  EXPECT_TRUE(equalsIgnoreCaseAscii("VeryHigh", "veryhigh"));
  EXPECT_FALSE(equalsIgnoreCaseAscii("very high", "veryhigh"));
  EXPECT_FALSE(equalsIgnoreCaseAscii("\xC4", "\xE4"));
  std::setlocale(LC_ALL, "C");
}
