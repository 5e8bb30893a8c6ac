// The file seam: the GB2312 spelling of a path, and the failures it hands to a collector.
#include "jsonio/fileSystem.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "jsonio/jsonFile.h"
#include "testSupport.h"

namespace fs = std::filesystem;
using paramtrans::jsonio::FileFailure;
using paramtrans::jsonio::FileFailureCollector;
using testing_support::TempDirTest;
using testing_support::writeFile;

namespace {

[[maybe_unused]] std::string hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 0xF];
    out += ' ';
  }
  return out;
}

}  // namespace

#if !defined(_WIN32)
// What the conversion gave through Boost.Locale before it went through glibc's iconv, byte for
// byte: valid UTF-8 that GB2312 holds is converted, invalid bytes and characters GB2312 lacks
// are skipped one by one, and nothing valid after them is lost. (Windows converts to code page
// 936, which holds more characters.)
TEST(Utf8PathToGb2312, GivesTheRecordedBytesForEachInput) {
  struct Case {
    std::string utf8;
    std::string gb2312;
  };
  std::string repeated;
  std::string repeatedGb2312;
  for (int i = 0; i < 100; ++i) {
    repeated += "\xE6\xB5\x8B\xFF";
    repeatedGb2312 += "\xB2\xE2";
  }
  const Case cases[] = {
      {"dir/\xE6\xB5\x8B\xE8\xAF\x95/a.json", "dir/\xB2\xE2\xCA\xD4/a.json"},
      {"plain\\\\ascii.json", "plain\\\\ascii.json"},
      {"a\xFF"
       "b.json",
       "ab.json"},
      {"a\xF0\x9F\x98\x80"
       "b.json",
       "ab.json"},
      {"", ""},
      {"D:/\xE6\x95\xB0\xE6\x8D\xAE\\\\\xE8\xAE\xBE\xE7\xBD\xAE.json",
       "D:/\xCA\xFD\xBE\xDD\\\\\xC9\xE8\xD6\xC3.json"},
      {"abc\xE6\xB5", "abc"},
      {"a\xE6\xB5"
       "b",
       "ab"},
      {"a\xC0\xAF"
       "b",
       "ab"},
      {"a\xED\xA0\x80"
       "b",
       "ab"},
      {"a\x80"
       "b",
       "ab"},
      {"\x80\x80\x80", ""},
      {"a\xE9\x95\x95"
       "b",
       "ab"},
      {"a\xE2\x82\xAC"
       "b",
       "ab"},
      {"caf\xC3\xA9", "caf\xA8\xA6"},
      {"\xC3\xBC", "\xA8\xB9"},
      {"\xCE\xB1\xD0\xAF", "\xA6\xC1\xA7\xC1"},
      {"\xEF\xBC\x81", "\xA3\xA1"},
      {"\xC2\xB7", ""},
      {"\xE3\x83\xBB", "\xA1\xA4"},
      {"\xE2\x80\x94", ""},
      {"\xE2\x80\x95", "\xA1\xAA"},
      {"\xEF\xBD\x9E", "\xA1\xAB"},
      {"\xE3\x80\x9C", ""},
      {"\xE2\x80\x96", "\xA1\xAC"},
      {"\xE2\x88\xA5", "\xA1\xCE"},
      {"\xF4\x90\x80\x80", ""},
      {"\xEE\x80\x80", ""},
      {"\xC3\xA9\xFF\xE6\xB5\x8B", "\xA8\xA6\xB2\xE2"},
      {"\xE6\xB5\x8B\xF0\x9F\x98\x80\xE8\xAF\x95", "\xB2\xE2\xCA\xD4"},
      {"\xEF\xBB\xBF"
       "a",
       "a"},
      {"\x7F\x01", "\x7F\x01"},
      {"\xE3\x80\x80", "\xA1\xA1"},
      {"\xC2\xA4", "\xA1\xE8"},
      {"\xC2\xA7", "\xA1\xEC"},
      {"\xC2\xA8", "\xA1\xA7"},
      {"\xC2\xB0", "\xA1\xE3"},
      {"\xC2\xB1", "\xA1\xC0"},
      {"\xC3\x97", "\xA1\xC1"},
      {"\xC3\xB7", "\xA1\xC2"},
      {"\xE2\x80\xA6", "\xA1\xAD"},
      {"\xE2\x80\x98\xE2\x80\x99", "\xA1\xAE\xA1\xAF"},
      {"\xE3\x80\x81", "\xA1\xA2"},
      {"\xE2\x84\x83", "\xA1\xE6"},
      {"\xE2\x80\xB0", "\xA1\xEB"},
      {"\xE4\xB8\x80", "\xD2\xBB"},
      {"\xE9\xBD\x84", "\xF7\xFE"},
      {"\xE9\xBD\x87", ""},
      {"\xF8\x88\x80\x80\x80", ""},
      {"\xE6", ""},
      {"\xE6\xB5", ""},
      {"\xF0\x9F", ""},
      {"\xE6"
       "A",
       "A"},
      {repeated + "x", repeatedGb2312 + "x"},
      {std::string(5000, 'a') + "\xE4\xB8\x80", std::string(5000, 'a') + "\xD2\xBB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(c.utf8));
    EXPECT_EQ(hex(paramtrans::jsonio::utf8PathToGb2312(c.utf8)), hex(c.gb2312));
  }
}
#endif

class FileFailureTest : public TempDirTest {};

TEST_F(FileFailureTest, EachFailedStepIsNotedWithItsPathAndTheSystemsReason) {
  fs::create_directories("folder.json");
  FileFailureCollector collector;
  std::string text;
  EXPECT_FALSE(paramtrans::jsonio::readWholeFile("missing.json", text));
  EXPECT_FALSE(paramtrans::jsonio::readWholeFile("folder.json", text));
  ASSERT_EQ(collector.failures().size(), 2u);
  const FileFailure& missing = collector.failures()[0];
  EXPECT_EQ(missing.step, "open");
  EXPECT_EQ(missing.path, "missing.json");
#if defined(_WIN32)
  // GetLastError codes: a folder is refused when it is opened as a file.
  EXPECT_EQ(missing.code, 2);  // ERROR_FILE_NOT_FOUND
  EXPECT_FALSE(missing.reason.empty());
  EXPECT_EQ(missing.reason.find('\n'), std::string::npos);
  EXPECT_EQ(collector.failures()[1].step, "open");
  EXPECT_EQ(collector.failures()[1].code, 5);  // ERROR_ACCESS_DENIED
#else
  EXPECT_EQ(missing.code, ENOENT);
  EXPECT_EQ(missing.reason, "No such file or directory");
  EXPECT_EQ(collector.failures()[1].step, "read");
  EXPECT_EQ(collector.failures()[1].code, EISDIR);
#endif
}

// The innermost collector of a thread receives its failures; another thread's and those made
// with no collector installed are kept nowhere.
TEST_F(FileFailureTest, CollectorsNestAndBelongToOneThread) {
  std::string text;
  EXPECT_FALSE(paramtrans::jsonio::readWholeFile("before.json", text));
  FileFailureCollector outer;
  {
    FileFailureCollector inner;
    EXPECT_FALSE(paramtrans::jsonio::readWholeFile("inner.json", text));
    std::thread other([] {
      std::string unused;
      EXPECT_FALSE(paramtrans::jsonio::readWholeFile("other.json", unused));
    });
    other.join();
    ASSERT_EQ(inner.failures().size(), 1u);
    EXPECT_EQ(inner.failures()[0].path, "inner.json");
  }
  EXPECT_FALSE(paramtrans::jsonio::readWholeFile("outer.json", text));
  ASSERT_EQ(outer.failures().size(), 1u);
  EXPECT_EQ(outer.failures()[0].path, "outer.json");
}

// A failure of the first spelling that the GB2312 retry mended is none; when both fail, both
// are told, each under the path the system was given.
TEST_F(FileFailureTest, AMendedFirstAttemptIsNoFailure) {
  const std::string utf8 = "\xE6\xB5\x8B\xE8\xAF\x95";
  const std::string gb2312 = "\xB2\xE2\xCA\xD4";
  writeFile(gb2312 + ".json", "{}");
  FileFailureCollector collector;
  Json value;
  EXPECT_TRUE(loadJsonFile((utf8 + ".json").c_str(), value));
  EXPECT_TRUE(collector.failures().empty());

  EXPECT_FALSE(loadJsonFile(("sub\\\\" + utf8 + ".json").c_str(), value));
  ASSERT_EQ(collector.failures().size(), 2u);
#if defined(_WIN32)
  const std::string sub = "sub\\\\";  // Windows is given the path as it stands
#else
  const std::string sub = "sub/";
#endif
  EXPECT_EQ(collector.failures()[0].path, sub + utf8 + ".json");
  EXPECT_EQ(collector.failures()[1].path, sub + gb2312 + ".json");
  // An ASCII path has one spelling and is tried once.
  EXPECT_FALSE(loadJsonFile("plain.json", value));
  EXPECT_EQ(collector.failures().size(), 3u);
}

TEST_F(FileFailureTest, StatusOfWhatIsThereAndWhatIsNot) {
  fs::create_directories("sub");
  writeFile("sub/doc.json", "{}");
  testing_support::setLastWriteTime("sub/doc.json", 1700000000);
  struct Case {
    const char* path;
    bool exists;
    bool isDirectory;
  };
  const Case cases[] = {
      {"sub\\\\doc.json", true, false},
      {"sub", true, true},
      {"missing.json", false, false},
      {"sub/doc.json/below", false, false},  // ENOTDIR
      {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const paramtrans::jsonio::PathStatus status = paramtrans::jsonio::pathStatus(c.path);
    EXPECT_EQ(status.exists, c.exists);
    EXPECT_EQ(status.isDirectory, c.isDirectory);
  }
  EXPECT_EQ(paramtrans::jsonio::pathStatus("sub/doc.json").lastWriteTime, 1700000000);
}

// Any other reason than a missing file leaves as the library's filesystem error.
TEST_F(FileFailureTest, AStatusQueryThatFailsOtherwiseRaises) {
#if defined(_WIN32)
  // A device that is no file: its status cannot be told, which is no "not found".
  const std::string paths[] = {"\\\\.\\PhysicalDrive0"};
#else
  fs::create_symlink("loop", "loop");
  const std::string paths[] = {"loop", std::string(300, 'n') + ".json"};
#endif
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_THROW(paramtrans::jsonio::pathStatus(path), fs::filesystem_error);
  }
}
