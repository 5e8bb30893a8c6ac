// The file seam: the GB2312 spelling of a path, and the failures it hands to a collector.
#include "jsonio/fileSystem.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "jsonio/fileFaults.h"
#include "jsonio/jsonFile.h"
#include "testSupport.h"

namespace fs = std::filesystem;
using paramtrans::jsonio::FileFailure;
using paramtrans::jsonio::FileFailureCollector;
using paramtrans::jsonio::InjectedFileFault;
using testing_support::readFile;
using testing_support::TempDirTest;
using testing_support::writeFile;

namespace {

std::string hex(const std::string& bytes) {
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
  EXPECT_EQ(missing.code, ENOENT);
  EXPECT_EQ(missing.reason, "No such file or directory");
  EXPECT_EQ(collector.failures()[1].step, "read");
  EXPECT_EQ(collector.failures()[1].code, EISDIR);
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
  EXPECT_EQ(collector.failures()[0].path, "sub/" + utf8 + ".json");
  EXPECT_EQ(collector.failures()[1].path, "sub/" + gb2312 + ".json");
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
  fs::create_symlink("loop", "loop");
  const std::string paths[] = {"loop", std::string(300, 'n') + ".json"};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_THROW(paramtrans::jsonio::pathStatus(path), fs::filesystem_error);
  }
}

// ---------------------------------------------------------------------------------------------
// Durable saves

namespace {

class DurableSaveTest : public TempDirTest {
 protected:
  // Every name below folder, so that a temporary file left anywhere shows.
  std::set<std::string> entries(const std::string& folder = ".") const {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
      const std::string name = entry.path().lexically_relative(folder).generic_string();
      if (name.rfind("DebugMessage", 0) != 0) names.insert(name);
    }
    return names;
  }

  // Saves value and returns what went to standard output.
  std::string save(const std::string& target, const Json& value, bool& saved) {
    testing::internal::CaptureStdout();
    saved = saveJsonFile(target.c_str(), value);
    return testing::internal::GetCapturedStdout();
  }
};

}  // namespace

// Each step of a save failing in turn: the save is reported as failed, the folder holds what
// it held (the old document byte for byte, or no document), and the collector names the step.
TEST_F(DurableSaveTest, EachFailingStepIsAFailedSaveThatLeavesTheFolderAsItWas) {
  struct Case {
    const char* step;
    int code;
  };
  const Case cases[] = {
      {"open", EACCES},        {"create", ENOSPC}, {"set mode", EPERM},
      {"write", ENOSPC},       {"flush", EIO},     {"close", EIO},
      {"open folder", EMFILE}, {"replace", EXDEV}, {"flush folder", EIO},
  };
  const std::string old = "{\n    \"old\": 1\n}\n";
  for (const bool exists : {true, false}) {
    for (const Case& c : cases) {
      // Only a replaced document has a mode to carry over.
      if (!exists && std::string(c.step) == "set mode") continue;
      SCOPED_TRACE(std::string(c.step) + (exists ? ", existing document" : ", new document"));
      fs::remove("doc.json");
      if (exists) {
        writeFile("doc.json", old);
        ASSERT_EQ(::chmod("doc.json", 0604), 0);  // not what a new file gets
      }
      FileFailureCollector collector;
      bool saved = true;
      std::string out;
      int hits = 0;
      {
        InjectedFileFault fault(c.step, c.code);
        out = save("doc.json", {{"new", 2}}, saved);
        hits = fault.hits();
      }
      EXPECT_EQ(hits, 1);
      EXPECT_FALSE(saved);
      EXPECT_EQ(out, "save doc.json failed!\n");
      if (exists) {
        EXPECT_EQ(readFile("doc.json"), old);
        EXPECT_EQ(entries(), std::set<std::string>{"doc.json"});
      } else {
        EXPECT_EQ(entries(), std::set<std::string>{});
      }
      ASSERT_FALSE(collector.failures().empty());
      EXPECT_EQ(collector.failures().back().step, c.step);
      EXPECT_EQ(collector.failures().back().code, c.code);
      EXPECT_FALSE(collector.failures().back().reason.empty());
    }
  }
  EXPECT_EQ(logMessages(),
            std::vector<std::string>(std::size(cases) * 2 - 1, "save doc.json failed!"));
}

// What a file system may not offer is no failure: a folder that cannot be flushed at all, and
// one that may be written but not read (so no handle to flush it).
TEST_F(DurableSaveTest, AFolderThatCannotBeFlushedStillTakesTheSave) {
  struct Case {
    const char* step;
    int code;
  };
  const Case cases[] = {{"flush folder", EINVAL}, {"open folder", EACCES}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    writeFile("doc.json", "{}");
    FileFailureCollector collector;
    InjectedFileFault fault(c.step, c.code);
    EXPECT_TRUE(saveJsonFile("doc.json", {{"new", 2}}));
    EXPECT_EQ(fault.hits(), 1);
    EXPECT_EQ(readFile("doc.json"), "{\n    \"new\": 2\n}\n");
    EXPECT_EQ(entries(), std::set<std::string>{"doc.json"});
    EXPECT_TRUE(collector.failures().empty());
  }
}

// A process killed at any moment of a save leaves the document whole: the old text or the
// new, never empty or torn. Bounded to a few dozen kills of a child that saves in a loop.
TEST_F(DurableSaveTest, AKilledSaveLeavesTheOldOrTheNewDocument) {
  std::vector<std::string> texts;
  for (int i = 0; i < 4; ++i) {
    texts.push_back(Json({{"round", i}, {"pad", std::string(20000 + 7000 * i, 'a' + i)}}).dump(4));
  }
  writeFile("doc.json", texts[0] + "\n");
  std::mt19937 random(20240502);
  std::uniform_int_distribution<int> pause(0, 3000);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::set<std::string> seen;
  int kills = 0;
  for (; kills < 40 && std::chrono::steady_clock::now() < deadline; ++kills) {
    std::cout.flush();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (size_t n = 0;; ++n) saveJsonText("doc.json", texts[n % texts.size()]);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500 + pause(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    SCOPED_TRACE("kill " + std::to_string(kills));
    const std::string text = readFile("doc.json");
    ASSERT_FALSE(text.empty());
    bool whole = false;
    for (const std::string& t : texts) whole = whole || text == t + "\n";
    ASSERT_TRUE(whole) << text.size() << " bytes";
    EXPECT_NO_THROW(Json::parse(text));
    seen.insert(text);
  }
  EXPECT_GT(seen.size(), 1u) << "no save completed before a kill";
}
