// A translation in place over a document it could not read whole: the old document is kept
// beside it, byte for byte, before the written one replaces it; one read whole is replaced
// with no copy. Empty folder texts name no document on any system.
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <filesystem>

#include "files/fileFaults.h"
#include "files/fileSystem.h"
#include "paramtrans/paramtrans.h"
#include "settings/inspect/InspectSettings.h"
#include "settings/learn/LearnSettings.h"
#include "store/settingsStore.h"
#include "testSupport.h"

using paramtrans::settings::LearnSettings;
using paramtrans::store::inspectSettingsPath;
using paramtrans::store::learnSettingsPath;
using paramtrans::store::loadLearnSettings;
using paramtrans::store::saveLearnSettings;

namespace fs = std::filesystem;
using paramtrans::files::FileFailureCollector;
using paramtrans::files::FileNote;
using paramtrans::files::FileStep;
using paramtrans::files::InjectedFileFault;
using testing_support::readFile;
using testing_support::TempDirTest;
using testing_support::writeFile;

namespace {

#if defined(_WIN32)
constexpr int kRefused = 5;     // ERROR_ACCESS_DENIED
constexpr int kDiskFull = 112;  // ERROR_DISK_FULL
#else
constexpr int kRefused = EACCES;
constexpr int kDiskFull = ENOSPC;
#endif

const std::regex kCopyName(R"(PCBLearnSettings\.json\.unread-\d{8}-\d{6}(-\d+)?)");

class UnreadDocumentTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    example = readFile(testing_support::examplesPath("settings/PCBLearnSettings.json"));
    writeFile("user.json", "{\"Version\": \"none\"}");
  }

  // The names in the working folder but the log's and the user config.
  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
      names.insert(entry.path().filename().string());
    }
    names.erase("DebugMessage");
    names.erase("user.json");
    return names;
  }

  std::vector<std::string> copies() const {
    std::vector<std::string> names;
    for (const std::string& name : entries()) {
      if (std::regex_match(name, kCopyName)) names.push_back(name);
    }
    return names;
  }

  std::string example;
};

}  // namespace

TEST_F(UnreadDocumentTest, TranslatingInPlaceKeepsEachDocumentThatWasNotReadWhole) {
  std::string stopped = example;
  const size_t at = stopped.find("\"DrillThickness\": 0.3");
  ASSERT_NE(at, std::string::npos);
  stopped.replace(at, 21, "\"DrillThickness\": \"thick\"");
  struct Case {
    const char* kind;
    std::string text;
  };
  const Case cases[] = {
      {"not JSON", example.substr(0, 300) + "\xFF" + example.substr(300)},
      {"a member of the wrong type part-way", stopped},
      {"an empty file", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    for (const std::string& name : entries()) fs::remove(name);
    clearLog();
    writeFile("PCBLearnSettings.json", c.text);
    FileFailureCollector collector;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(transParamsToSettings("user.json", ".", "."));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    const std::vector<std::string> kept = copies();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readFile(kept[0]), c.text);  // the old bytes exactly
    EXPECT_EQ(entries(),
              (std::set<std::string>{"PCBLearnSettings.json", "PCBOnlineSettings.json", kept[0]}));
    EXPECT_NE(readFile("PCBLearnSettings.json"), c.text);
    ASSERT_EQ(collector.notes().size(), 1u);
    EXPECT_EQ(collector.notes()[0].kind, FileNote::Kind::kKeptUnread);
    EXPECT_EQ(fs::path(collector.notes()[0].copy).filename().string(), kept[0]);
    // The library's own lines say what they always said.
    for (const std::string& message : logMessages()) {
      EXPECT_EQ(message.find("unread"), std::string::npos) << message;
    }
    EXPECT_EQ(logMessages().back(), "Save learn settings json to . success.");
  }
}

// Read whole, it is replaced as always: no copy. Missing, there is nothing to keep.
TEST_F(UnreadDocumentTest, ADocumentReadWholeOrMissingLeavesNoCopy) {
  writeFile("PCBLearnSettings.json", example);
  FileFailureCollector collector;
  EXPECT_TRUE(transParamsToSettings("user.json", ".", "."));
  EXPECT_EQ(entries(), (std::set<std::string>{"PCBLearnSettings.json", "PCBOnlineSettings.json"}));
  EXPECT_TRUE(collector.notes().empty());
}

// A document that could not be opened for reading is kept as well; so is one found unread a
// second time within the same second, under a name of its own; a copy that cannot be made
// fails that save and leaves the old document.
TEST_F(UnreadDocumentTest, UnreadableDocumentsAndCopiesThatCannotBeMade) {
  const std::string old = "{\"old\": true}";
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    writeFile("PCBLearnSettings.json", old);
    LearnSettings settings;
    {
      InjectedFileFault unreadable(FileStep::kOpen, kRefused);
      ASSERT_FALSE(loadLearnSettings(settings, "."));
    }
    ASSERT_TRUE(saveLearnSettings(settings, "."));
    ASSERT_EQ(copies().size(), static_cast<size_t>(round));
    for (const std::string& copy : copies()) EXPECT_EQ(readFile(copy), old);
  }

  for (const std::string& copy : copies()) fs::remove(copy);
  LearnSettings settings;
  writeFile("PCBLearnSettings.json", "not JSON");
  ASSERT_FALSE(loadLearnSettings(settings, "."));
  testing::internal::CaptureStdout();
  bool saved = true;
  {
    InjectedFileFault noRoom(FileStep::kKeepCopy, kDiskFull);
    saved = saveLearnSettings(settings, ".");
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "save " + learnSettingsPath(".") + " failed!\n");
  EXPECT_FALSE(saved);
  EXPECT_EQ(readFile("PCBLearnSettings.json"), "not JSON");
  EXPECT_EQ(entries(), std::set<std::string>{"PCBLearnSettings.json"});
}

// Written into another folder, the output document was never read: it is replaced with no copy.
TEST_F(UnreadDocumentTest, AnotherOutputFolderGetsNoCopy) {
  fs::create_directory("out");
  writeFile("PCBLearnSettings.json", "not JSON");
  writeFile("out/PCBLearnSettings.json", "not JSON either");
  EXPECT_TRUE(transParamsToSettings("user.json", ".", "out"));
  EXPECT_TRUE(copies().empty());
  size_t names = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator("out")) {
    EXPECT_FALSE(std::regex_match(entry.path().filename().string(), kCopyName));
    ++names;
  }
  EXPECT_EQ(names, 2u);
}

// ---------------------------------------------------------------------------------------------
// An empty folder text

// The documents of an empty folder are "\\PCBOnlineSettings.json" and the like, which on
// Windows name a network host without a share: no file. So on every system the loads find
// nothing and the saves fail, with the lines of a missing document and of a failed save.
TEST_F(UnreadDocumentTest, AnEmptyFolderNamesNoDocument) {
  struct Case {
    const char* settingsDir;
    const char* outputDir;
    bool result;
    std::vector<std::string> messages;  // of loads and saves
    const char* out;
  };
  const Case cases[] = {
      {"",
       ".",
       true,
       {"start load \\\\PCBOnlineSettings.json", "warning: file is not exist",
        "From  load inspect settings json failed.", "start load \\\\PCBLearnSettings.json",
        "warning: file is not exist", "From  load learn settings json failed.",
        "Load json file user.json success.", "User config version is invalid.",
        "Save inspect settings json to . success.", "Save learn settings json to . success."},
       ""},
      {".",
       "",
       false,
       {"start load " + inspectSettingsPath("."), "load success",
        "From . load inspect settings json success.", "start load " + learnSettingsPath("."),
        "warning: file is not exist", "From . load learn settings json failed.",
        "Load json file user.json success.", "User config version is invalid.",
        "save \\\\PCBOnlineSettings.json failed!", "Save inspect settings json to  failed.",
        "save \\\\PCBLearnSettings.json failed!", "Save learn settings json to  failed."},
       "save \\\\PCBOnlineSettings.json failed!\nsave \\\\PCBLearnSettings.json failed!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("settings \"") + c.settingsDir + "\", output \"" + c.outputDir + "\"");
    clearLog();
    fs::remove("PCBLearnSettings.json");
    writeFile("PCBOnlineSettings.json", "{}");
    testing::internal::CaptureStdout();
    EXPECT_EQ(transParamsToSettings("user.json", c.settingsDir, c.outputDir), c.result);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
    std::vector<std::string> messages = logMessages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), "Start transform");
    messages.erase(messages.begin());
    EXPECT_EQ(messages, c.messages);
  }
}
