// Paths with runs of backslashes, as the settings store builds them: file access goes to the
// "/"-separated file while every logged and remembered text stays as the caller wrote it.
#include "files/nativePath.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jsonio/jsonFile.h"
#include "jsonio/reloadGuard.h"
#include "testSupport.h"

using paramtrans::Json;
using paramtrans::jsonio::loadJsonFile;
using paramtrans::jsonio::LoadRecord;
using paramtrans::jsonio::loadWithLastWriteTimeChecking;

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TempDirTest;
using testing_support::writeFile;

TEST(NativePath, EachRunOfBackslashesBecomesOneSlash) {
  struct Case {
    // The text is the path after C++ escaping: "a\\b\\\\\\c" in source holds one backslash, then
    // three, and each run gives a single slash, "a/b/c".
    std::string path;
    std::string native;
  };
  const Case cases[] = {
      {"dir\\\\PCBOnlineSettings.json", "dir/PCBOnlineSettings.json"},
      {"a\\b\\\\\\c", "a/b/c"},
      {"\\\\server\\share", "/server/share"},
      {"dir\\", "dir/"},
      {"plain/path.json", "plain/path.json"},
      {"mixed/\\\\x", "mixed//x"},  // slashes are left as they are
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
#if defined(_WIN32)
    EXPECT_EQ(toNativePath(c.path).string(), c.path);  // Windows reads the runs itself
#else
    // A slash already there is not merged with the one a run turns into, so "mixed/" followed by
    // two backslashes and "x" gives "mixed//x".
    EXPECT_EQ(toNativePath(c.path).string(), c.native);
#endif
  }
}

TEST(NativePath, FormatsLocalTimeToTheSecond) {
  std::tm local{};
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 1 with day 29 stand for the leap day of
  // February 2024.
  local.tm_year = 2024 - 1900;
  local.tm_mon = 1;
  local.tm_mday = 29;
  local.tm_hour = 23;
  local.tm_min = 5;
  local.tm_sec = 9;
  // A negative value leaves it to mktime to find whether daylight saving time applies; a wrong
  // fixed value could shift the hour.
  local.tm_isdst = -1;
  EXPECT_EQ(formatLocalTime(std::mktime(&local)), "2024-02-29 23:05:09");
}

class BackslashPathTest : public TempDirTest {};

TEST_F(BackslashPathTest, LoadSaveAndGuardUseTheFileButLogTheText) {
  fs::create_directories("sub");
  writeFile("sub/in.json", "{\"a\": 1}");

  Json value;
  EXPECT_TRUE(loadJsonFile("sub\\\\in.json", value));
  EXPECT_EQ(value, Json({{"a", 1}}));
  EXPECT_TRUE(saveJsonFile("sub\\\\out.json", value));
  EXPECT_EQ(readFile("sub/out.json"), testing_support::asWritten("{\n    \"a\": 1\n}\n"));

  LoadRecord record;
  // Adapts loadJsonFile, called here with a C string, to the reader the guard is given.
  const auto read = [](const std::string& path, Json& target) {
    return loadJsonFile(path.c_str(), target);
  };
  EXPECT_TRUE(loadWithLastWriteTimeChecking("sub\\\\in.json", record, read, value));
  EXPECT_EQ(record.path, "sub\\\\in.json");

  EXPECT_FALSE(loadJsonFile("none\\\\in.json", value));
  // Capturing starts after the failed load, so the text compared is what the save alone prints.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(saveJsonFile("none\\\\out.json", value));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "save none\\\\out.json failed!\n");
  EXPECT_FALSE(loadWithLastWriteTimeChecking("none\\\\in.json", record, read, value));

  // The successful direct load and save add no entry. The guard's last call logs no loadJsonFile
  // failure, unlike the direct load of the same path: it stops at the missing file without calling
  // the reader.
  EXPECT_EQ(logEntries(), (std::vector<std::string>{
                              "[loadWithLastWriteTimeChecking] start load sub\\\\in.json",
                              "[loadWithLastWriteTimeChecking] load success",
                              "[loadJsonFile] load none\\\\in.json failed!",
                              "[saveJsonFile] save none\\\\out.json failed!",
                              "[loadWithLastWriteTimeChecking] start load none\\\\in.json",
                              "[loadWithLastWriteTimeChecking] warning: file is not exist",
                          }));
  // Nothing was made under a name holding a backslash.
  std::vector<std::string> names;
  // On POSIX systems a backslash is an ordinary character in a file name, so a save with an
  // unconverted path could succeed under a wrong name; the walk includes subfolders.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir())) {
    names.push_back(entry.path().filename().string());
  }
  for (const std::string& name : names) EXPECT_EQ(name.find('\\'), std::string::npos) << name;
}
