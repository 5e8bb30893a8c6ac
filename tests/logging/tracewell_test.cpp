// The logging stand-in: one entry a line in a fixed format, folders made as needed, safe from
// many threads, and never an error for its caller.
#include "logging/Tracewell.h"

#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "logging/log.h"
#include "testSupport.h"

using paramtrans::logLine;

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TempDirTest;
using testing_support::writeFile;

namespace {

class TracewellTest : public TempDirTest {};

// The log's line break on this system: CR LF on Windows.
const std::string kLineBreak = testing_support::asWritten("\n");

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  size_t start = 0;
  for (size_t end; (end = text.find(kLineBreak, start)) != std::string::npos;
       start = end + kLineBreak.size()) {
    result.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "the last entry lacks its line break";
  return result;
}

const std::regex kEntry(R"((\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d)\.(\d{3}) \[([^\]]*)\] (.*))");

}  // namespace

TEST_F(TracewellTest, EntryIsTimeStampFunctionAndMessage) {
  Tracewell::put("log/a.log", "loadJsonFile", "load x.json failed!");
  Tracewell::put("log/a.log", "", "");
  const std::vector<std::string> entries = lines(readFile("log/a.log"));
  ASSERT_EQ(entries.size(), 2u);
  std::smatch match;
  ASSERT_TRUE(std::regex_match(entries[0], match, kEntry)) << entries[0];
  EXPECT_EQ(match[8], "loadJsonFile");
  EXPECT_EQ(match[9], "load x.json failed!");
  const int month = std::stoi(match[2]), day = std::stoi(match[3]), hour = std::stoi(match[4]);
  EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23) << entries[0];
  ASSERT_TRUE(std::regex_match(entries[1], match, kEntry)) << entries[1];
  EXPECT_EQ(match[8], "");
  EXPECT_EQ(match[9], "");
}

// Each entry is in the file as soon as it is put; sync adds nothing and loses nothing.
TEST_F(TracewellTest, EntriesReachTheFileBeforeSyncAndAppend) {
  writeFile("old.log", "an earlier line" + kLineBreak);
  Tracewell::put("old.log", "f", "first");
  EXPECT_NE(readFile("old.log").find("[f] first" + kLineBreak), std::string::npos);
  Tracewell::sync();
  Tracewell::put("old.log", "f", "second");
  const std::vector<std::string> entries = lines(readFile("old.log"));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], "an earlier line");
  EXPECT_EQ(entries[2].substr(24), "[f] second");
}

TEST_F(TracewellTest, MissingFoldersAreCreated) {
  Tracewell::put("a/b/c/deep.log", "f", "m");
  EXPECT_TRUE(fs::is_regular_file("a/b/c/deep.log"));
  Tracewell::put(path("abs/x.log"), "f", "m");  // an absolute path too
  EXPECT_TRUE(fs::is_regular_file("abs/x.log"));
}

TEST_F(TracewellTest, TwoArgumentPutWritesTheTranslatorsLog) {
  Tracewell::put("transParamsToSettings", "Start transform");
  logLine("saveJsonFile", "save x failed!");
  EXPECT_EQ(logEntries(), (std::vector<std::string>{"[transParamsToSettings] Start transform",
                                                    "[saveJsonFile] save x failed!"}));
  const Tracewell a, b;
  Tracewell c;
  EXPECT_EQ(&(c = a), &c);
  EXPECT_EQ(&(c = std::move(b)), &c);
}

TEST_F(TracewellTest, ManyThreadsNeverMixEntries) {
  constexpr int kThreads = 8;
  constexpr int kEntries = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      const std::string function = "thread" + std::to_string(t);
      for (int i = 0; i < kEntries; ++i) {
        // Long messages so that a split write would show.
        Tracewell::put("DebugMessage/Quarvel.log", function,
                       std::to_string(i) + " " + std::string(200 + t * 50, 'a' + t));
        if (i % 100 == 0) Tracewell::sync();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::vector<int> next(kThreads, 0);  // each thread's entries arrive in its own order
  for (const std::string& entry : lines(readFile("DebugMessage/Quarvel.log"))) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(entry, match, kEntry)) << entry;
    const int t = std::stoi(match[8].str().substr(6));
    ASSERT_TRUE(t >= 0 && t < kThreads) << entry;
    EXPECT_EQ(match[9], std::to_string(next[t]) + " " + std::string(200 + t * 50, 'a' + t));
    ++next[t];
  }
  EXPECT_EQ(next, std::vector<int>(kThreads, kEntries));
}

constexpr int kEntriesEach = 1000;

// The child of the test below: puts its entries into the shared log.
TEST(TracewellChild, DISABLED_PutsEntries) {
  const std::string role = testing_support::childRole();
  if (role.rfind("put ", 0) != 0) GTEST_SKIP();
  // All start together, once every process is up.
  while (!fs::exists("go")) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  for (int i = 0; i < kEntriesEach; ++i) {
    Tracewell::put("shared.log", "process" + role.substr(4),
                   "entry " + std::to_string(i) + " " + std::string(200, 'x'));
  }
  Tracewell::sync();
}

// Processes appending to one log at once: every entry is one whole line of its own.
TEST_F(TracewellTest, ManyProcessesNeverMixEntries) {
  constexpr int kProcesses = 8;
  std::vector<std::unique_ptr<testing_support::ChildProcess>> children;
  for (int p = 0; p < kProcesses; ++p) {
    children.push_back(std::make_unique<testing_support::ChildProcess>(
        "TracewellChild.DISABLED_PutsEntries", "put " + std::to_string(p)));
  }
  writeFile("go", "");
  for (auto& child : children) EXPECT_EQ(child->wait(), 0);
  const std::vector<std::string> entries = lines(readFile("shared.log"));
  EXPECT_EQ(entries.size(), static_cast<size_t>(kProcesses * kEntriesEach));
  std::vector<int> next(kProcesses, 0);
  for (const std::string& entry : entries) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(entry, match, kEntry)) << entry;
    const int p = std::stoi(match[8].str().substr(7));
    ASSERT_TRUE(p >= 0 && p < kProcesses) << entry;
    EXPECT_EQ(match[9], "entry " + std::to_string(next[p]++) + " " + std::string(200, 'x'));
  }
}

TEST_F(TracewellTest, ALogThatCannotBeWrittenNeverThrows) {
  writeFile("DebugMessage", "a file where the folder should be");
  fs::create_directories("folder.log");
  const char* files[] = {"DebugMessage/Quarvel.log", "folder.log", "", "DebugMessage/x/y.log"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    EXPECT_NO_THROW(Tracewell::put(file, "f", "lost"));
    EXPECT_NO_THROW(Tracewell::sync());
  }
  EXPECT_NO_THROW(logLine("f", "lost"));
  EXPECT_EQ(readFile("DebugMessage"), "a file where the folder should be");
  EXPECT_TRUE(fs::is_empty("folder.log"));
}

#if !defined(_WIN32)
// A FIFO under the log's name is never written into: without a reader the entry does not wait
// for one, and with a reader nothing reaches it.
TEST_F(TracewellTest, AFifoAsTheLogHoldsNothingUp) {
  ASSERT_EQ(::mkfifo("fifo.log", 0600), 0);
  EXPECT_NO_THROW(Tracewell::put("fifo.log", "f", "without a reader"));
  EXPECT_NO_THROW(Tracewell::sync());
  const int reader = ::open("fifo.log", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_NO_THROW(Tracewell::put("fifo.log", "f", "with a reader"));
  EXPECT_NO_THROW(Tracewell::sync());
  char byte = 0;
  EXPECT_LE(::read(reader, &byte, 1), 0) << "an entry was written into the FIFO";
  ::close(reader);
}
#endif

// POSIX only: descriptors counted in /proc; on Windows no log is held between entries.
#if !defined(_WIN32)
namespace {

size_t openDescriptors() {
  size_t count = 0;
  for (fs::directory_iterator it("/proc/self/fd"), end; it != end; ++it) ++count;
  return count;
}

}  // namespace
#endif

// The log stays open between entries, each entry one write. A log moved away, deleted or
// replaced, or a name that leads elsewhere after the working directory changed, is noticed
// after a sync: the entries up to the sync, one translation's, stay in the file they began in.
// On Windows each entry opens the log by its name, and what changed counts at once.
TEST_F(TracewellTest, EachEntryGoesToTheFileItsNameLeadsToAtTheRightMoment) {
  struct Case {
    const char* name;
    void (*change)(const fs::path& dir);
    bool syncBetween;
    const char* afterGoesTo;    // relative to dir
    const char* beforeStaysIn;  // relative to dir; null when that file is gone
  };
  const auto moveAway = [](const fs::path& dir) { fs::rename(dir / "x/a.log", dir / "x/old.log"); };
  const auto remove = [](const fs::path& dir) { fs::remove(dir / "x/a.log"); };
  const auto replace = [](const fs::path& dir) {
    writeFile((dir / "x/new.log").string(), "");
    fs::rename(dir / "x/new.log", dir / "x/a.log");
  };
  const auto changeFolder = [](const fs::path& dir) {
    fs::create_directories(dir / "elsewhere");
    fs::current_path(dir / "elsewhere");
  };
  const Case cases[] = {
    {"deleted, then synced", remove, true, "x/a.log", nullptr},
    {"replaced by another file, then synced", replace, true, "x/a.log", nullptr},
#if defined(_WIN32)
    {"deleted, no sync", remove, false, "x/a.log", nullptr},
    {"replaced by another file, no sync", replace, false, "x/a.log", nullptr},
#endif
    {"moved away, then synced", moveAway, true, "x/a.log", "x/old.log"},
#if defined(_WIN32)
    // Each entry opens the log by its name: what changed counts at once.
    {"moved away, no sync", moveAway, false, "x/a.log", "x/old.log"},
#else
    {"moved away, no sync", moveAway, false, "x/old.log", "x/old.log"},
#endif
    {"working directory changed, then synced", changeFolder, true, "elsewhere/x/a.log", "x/a.log"},
#if defined(_WIN32)
    {"working directory changed, no sync", changeFolder, false, "elsewhere/x/a.log", "x/a.log"},
#else
    {"working directory changed, no sync", changeFolder, false, "x/a.log", "x/a.log"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = fs::path(path(c.name));
    fs::create_directories(dir);
    fs::current_path(dir);
    Tracewell::sync();
    Tracewell::put("x/a.log", "f", "before");
    c.change(dir);
    if (c.syncBetween) Tracewell::sync();
    Tracewell::put("x/a.log", "f", "after");
    Tracewell::sync();

    std::vector<std::string> expected;
    if (c.beforeStaysIn != nullptr && std::string(c.beforeStaysIn) == c.afterGoesTo) {
      expected.push_back("[f] before");
    }
    expected.push_back("[f] after");
    std::vector<std::string> got;
    for (const std::string& line : lines(readFile((dir / c.afterGoesTo).string()))) {
      got.push_back(line.substr(24));
    }
    EXPECT_EQ(got, expected);
    if (c.beforeStaysIn != nullptr && std::string(c.beforeStaysIn) != c.afterGoesTo) {
      const std::vector<std::string> stale = lines(readFile((dir / c.beforeStaysIn).string()));
      ASSERT_EQ(stale.size(), 1u);
      EXPECT_EQ(stale[0].substr(24), "[f] before");
    }
    fs::current_path(dir.parent_path());
  }
}

// Logs under many names do not keep a descriptor each open for ever.
#if !defined(_WIN32)
TEST_F(TracewellTest, ManyLogsKeepFewDescriptorsOpen) {
  Tracewell::put("warm-up.log", "f", "m");
  const size_t before = openDescriptors();
  for (int i = 0; i < 100; ++i) Tracewell::put("many/" + std::to_string(i) + ".log", "f", "m");
  Tracewell::sync();
  EXPECT_LE(openDescriptors(), before + 8);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(lines(readFile("many/" + std::to_string(i) + ".log")).size(), 1u) << i;
  }
}
#endif
