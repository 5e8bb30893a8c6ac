// The file seam on every system: the failures it hands to a collector, and what a status
// query tells.
#include "files/fileSystem.h"

#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "jsonio/jsonFile.h"
#include "testSupport.h"

using paramtrans::Json;
using paramtrans::jsonio::loadJsonFile;

namespace fs = std::filesystem;
using paramtrans::files::FileFailureCollector;
using paramtrans::files::systemPath;
using testing_support::TempDirTest;
using testing_support::writeFile;

namespace {

class FileFailureTest : public TempDirTest {};

}  // namespace

// The innermost collector of a thread receives its failures; another thread's and those made
// with no collector installed are kept nowhere.
TEST_F(FileFailureTest, CollectorsNestAndBelongToOneThread) {
  std::string text;
  EXPECT_FALSE(paramtrans::files::readWholeFile("before.json", text));
  FileFailureCollector outer;
  {
    FileFailureCollector inner;
    EXPECT_FALSE(paramtrans::files::readWholeFile("inner.json", text));
    std::thread other([] {
      std::string unused;
      EXPECT_FALSE(paramtrans::files::readWholeFile("other.json", unused));
    });
    other.join();
    ASSERT_EQ(inner.failures().size(), 1u);
    EXPECT_EQ(inner.failures()[0].path, "inner.json");
  }
  EXPECT_FALSE(paramtrans::files::readWholeFile("outer.json", text));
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
  EXPECT_EQ(collector.failures()[0].path, systemPath("sub\\\\" + utf8 + ".json"));
  EXPECT_EQ(collector.failures()[1].path, systemPath("sub\\\\" + gb2312 + ".json"));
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
    const paramtrans::files::PathStatus status = paramtrans::files::pathStatus(c.path);
    EXPECT_EQ(status.exists, c.exists);
    EXPECT_EQ(status.isDirectory, c.isDirectory);
  }
  EXPECT_EQ(paramtrans::files::pathStatus("sub/doc.json").lastWriteTime, 1700000000);
}
