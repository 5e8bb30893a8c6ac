// What saves leave behind, and what they do where the folder refuses a temporary file: a save
// killed mid-way leaves its temporary file, which a later save of the same document removes;
// a temporary file that a live save is writing is never removed; a folder that may not be
// written takes the document written in place. Several processes run through this program
// again (testing_support::ChildProcess).
#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>
#include <filesystem>

#include "files/fileFaults.h"
#include "files/fileSystem.h"
#include "files/temporaryName.h"
#include "jsonio/jsonFile.h"
#include "testSupport.h"

using paramtrans::Json;

namespace fs = std::filesystem;
using paramtrans::files::FileFailureCollector;
using paramtrans::files::FileNote;
using paramtrans::files::FileStep;
using paramtrans::files::FileStepAction;
using paramtrans::files::InjectedFileFault;
using paramtrans::files::isTemporaryNameOf;
using testing_support::ChildProcess;
using testing_support::readFile;
using testing_support::TempDirTest;
using testing_support::writeFile;

namespace {

#if defined(_WIN32)
constexpr int kFolderRefuses = ERROR_ACCESS_DENIED;
constexpr int kDiskFull = ERROR_DISK_FULL;
#else
constexpr int kFolderRefuses = EACCES;
constexpr int kDiskFull = ENOSPC;
#endif

// The process ends at once, as a killed one does: no destructor, no clean-up.
[[noreturn]] void dieNow() {
#if defined(_WIN32)
  ::TerminateProcess(::GetCurrentProcess(), 9);
#else
  ::kill(::getpid(), SIGKILL);
#endif
  for (;;) {
  }
}

class SaveLeftoversTest : public TempDirTest {
 protected:
  std::vector<std::string> temporaries(const std::string& document = "doc.json") const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
      const std::string name = entry.path().filename().string();
      if (isTemporaryNameOf(name, document)) names.push_back(name);
    }
    return names;
  }
  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
      names.insert(entry.path().filename().string());
    }
    names.erase("DebugMessage");
    return names;
  }
};

const Json kValue = {{"new", 2}, {"pad", std::string(100000, 'p')}};

}  // namespace

TEST(TemporaryNames, OnlyTheNamesASaveOfTheDocumentDraws) {
  EXPECT_TRUE(isTemporaryNameOf(".doc.json.0a1b-2c3d-4e5f-6789.tmp", "doc.json"));
  const char* others[] = {
      ".doc.json.0a1b-2c3d-4e5f-678.tmp",   ".doc.json.0a1b-2c3d-4e5f-6789.tmpx",
      ".doc.json.0A1B-2C3D-4E5F-6789.tmp",  ".other.json.0a1b-2c3d-4e5f-6789.tmp",
      "doc.json.0a1b-2c3d-4e5f-6789.tmp",   ".doc.json.0a1b_2c3d-4e5f-6789.tmp",
      ".doc.json.x.0a1b-2c3d-4e5f-6789.tmp"};
  for (const char* name : others) EXPECT_FALSE(isTemporaryNameOf(name, "doc.json")) << name;
}

// The child of the test below: it dies while writing its temporary file.
TEST(SaveLeftoversChild, DISABLED_DiesWhileWriting) {
  if (testing_support::childRole() != "die while writing") GTEST_SKIP();
  FileStepAction die(FileStep::kWrite, [] { dieNow(); });
  saveJsonFile("doc.json", kValue);
}

TEST_F(SaveLeftoversTest, AKilledSavesTemporaryFileIsRemovedByTheNextSave) {
  writeFile("doc.json", "{\"old\": 1}");
  writeFile("other.json", "{}");
  ChildProcess child("SaveLeftoversChild.DISABLED_DiesWhileWriting", "die while writing");
  EXPECT_NE(child.wait(), 0);
  ASSERT_EQ(temporaries().size(), 1u) << "the killed save left no temporary file";
  EXPECT_EQ(readFile("doc.json"), "{\"old\": 1}");

  // A save of another document in the folder leaves it; one of the same document removes it.
  ASSERT_TRUE(saveJsonFile("other.json", {{"a", 1}}));
  EXPECT_EQ(temporaries().size(), 1u);
  ASSERT_TRUE(saveJsonFile("doc.json", kValue));
  EXPECT_TRUE(temporaries().empty());
  EXPECT_EQ(entries(), (std::set<std::string>{"doc.json", "other.json"}));
}

// A save made while another save of the same document is writing (here from inside it, at its
// write step) leaves that one's temporary file alone; both succeed and nothing stays behind.
TEST_F(SaveLeftoversTest, ALiveSavesTemporaryFileIsLeftAlone) {
  writeFile("doc.json", "{\"old\": 1}");
  std::vector<std::string> seen;
  bool innerSaved = false;
  FileStepAction meanwhile(FileStep::kWrite, [&] {
    seen = temporaries();
    innerSaved = saveJsonFile("doc.json", {{"inner", 1}});
  });
  ASSERT_TRUE(saveJsonFile("doc.json", kValue));
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_TRUE(innerSaved);
  EXPECT_EQ(readFile("doc.json"), testing_support::asWritten(kValue.dump(4) + "\n"));
  EXPECT_TRUE(temporaries().empty());
}

// The child of the test below: saves one shared document in a loop; its exit code counts the
// saves that failed.
TEST(SaveLeftoversChild, DISABLED_SavesTheSharedDocument) {
  if (testing_support::childRole().rfind("save ", 0) != 0) GTEST_SKIP();
  const std::string who = testing_support::childRole().substr(5);
  int failed = 0;
  for (int round = 0; round < 25; ++round) {
    const Json value = {{"who", who}, {"round", round}, {"pad", std::string(20000, 'p')}};
    if (!saveJsonFile("shared.json", value)) ++failed;
  }
  std::exit(failed);
}

// Processes replacing one document at once: every save succeeds (on Windows a replace refused
// while another process replaces the same document waits its turn), the document is one
// whole one, and no temporary file is left.
TEST_F(SaveLeftoversTest, ProcessesReplacingOneDocumentAllSucceed) {
  constexpr int kProcesses = 6;
  std::vector<std::unique_ptr<ChildProcess>> children;
  for (int i = 0; i < kProcesses; ++i) {
    children.push_back(std::make_unique<ChildProcess>(
        "SaveLeftoversChild.DISABLED_SavesTheSharedDocument", "save " + std::to_string(i)));
  }
  for (int i = 0; i < kProcesses; ++i) EXPECT_EQ(children[i]->wait(), 0) << "child " << i;
  const Json shared = Json::parse(readFile("shared.json"));
  EXPECT_EQ(shared["round"], 24);
  EXPECT_TRUE(temporaries("shared.json").empty());
  EXPECT_EQ(entries(), std::set<std::string>{"shared.json"});
}

// A folder that refuses new files for want of permission, holding a document that may be
// written: the document is written in place and the save says so. Refused for another reason,
// or with no document there, the save fails as before.
TEST_F(SaveLeftoversTest, AFolderThatRefusesATemporaryFileTakesTheDocumentInPlace) {
  writeFile("doc.json", "{\"old\": 1}");
  {
    FileFailureCollector collector;
    InjectedFileFault refused(FileStep::kCreate, kFolderRefuses);
    ASSERT_TRUE(saveJsonFile("doc.json", {{"new", 2}}));
    EXPECT_EQ(readFile("doc.json"), testing_support::asWritten("{\n    \"new\": 2\n}\n"));
    ASSERT_EQ(collector.notes().size(), 1u);
    EXPECT_EQ(collector.notes()[0].kind, FileNote::Kind::kWrittenInPlace);
    EXPECT_TRUE(collector.failures().empty());
  }
  struct Case {
    const char* path;
    int code;
  };
  const Case failing[] = {{"doc.json", kDiskFull}, {"new.json", kFolderRefuses}};
  for (const Case& c : failing) {
    SCOPED_TRACE(c.path);
    FileFailureCollector collector;
    InjectedFileFault refused(FileStep::kCreate, c.code);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(saveJsonFile(c.path, {{"newer", 3}}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("save ") + c.path + " failed!\n");
    EXPECT_TRUE(collector.notes().empty());
  }
  EXPECT_EQ(readFile("doc.json"), testing_support::asWritten("{\n    \"new\": 2\n}\n"));
  EXPECT_EQ(entries(), std::set<std::string>{"doc.json"});
}
