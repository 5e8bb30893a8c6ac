// The DLL in a process whose ANSI code page is 936, as on a Chinese Windows: paths are bytes
// of that code page, and a file named in it is found through its UTF-8 spelling by the GB2312
// retry. Run with LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 under Wine (CMake sets it).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "paramtrans/paramtrans.h"
#include "testSupport.h"

using testing_support::asWritten;
using testing_support::examplesPath;
using testing_support::readFile;
using testing_support::TempDirTest;
using testing_support::testDataPath;

namespace {

// 测试 and 数据 in UTF-8 and in code page 936.
const std::string kTestUtf8 = "\xE6\xB5\x8B\xE8\xAF\x95";
const std::string kTest936 = "\xB2\xE2\xCA\xD4";
const std::string kDataUtf8 = "\xE6\x95\xB0\xE6\x8D\xAE";
const std::string kData936 = "\xCA\xFD\xBE\xDD";

// Files and folders made under code page names by the system's narrow functions, as a
// program of this code page makes them.
void makeFolder(const std::string& name) {
  ASSERT_TRUE(::CreateDirectoryA(name.c_str(), nullptr)) << ::GetLastError();
}

void copyTo(const std::string& from, const std::string& to) {
  ASSERT_TRUE(::CopyFileA(from.c_str(), to.c_str(), FALSE)) << ::GetLastError();
}

bool exists(const std::string& name) {
  return ::GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class CodePage936Test : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_EQ(::GetACP(), 936u) << "run with LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 (Wine)";
  }

  std::vector<std::string> messagesOf(const std::string& function) const {
    std::vector<std::string> messages;
    const std::string prefix = "[" + function + "] ";
    for (const std::string& entry : logEntries()) {
      if (entry.rfind(prefix, 0) == 0) messages.push_back(entry.substr(prefix.size()));
    }
    return messages;
  }

  static std::string golden(const std::string& name) {
    return testDataPath("golden/copper/" + name);
  }
};

}  // namespace

// A user config and an output folder named in code page 936 are reached through their UTF-8
// spellings: the first attempt under the UTF-8 bytes finds nothing, the GB2312 one does. The
// log keeps the path as it was passed.
TEST_F(CodePage936Test, Gb2312RetryFindsFilesNamedInTheCodePage) {
  copyTo(examplesPath("userconfig/copper.json"), kTest936 + ".json");
  makeFolder(kData936);
  makeFolder("in");
  for (const char* name : {"PCBOnlineSettings.json", "PCBLearnSettings.json"}) {
    copyTo(examplesPath(std::string("settings/") + name), std::string("in\\") + name);
  }
  ASSERT_FALSE(exists(kTestUtf8 + ".json"));

  EXPECT_TRUE(transParamsToSettings((kTestUtf8 + ".json").c_str(), "in", kDataUtf8.c_str()));
  const std::vector<std::string> entries = messagesOf("transParamsToSettings");
  EXPECT_NE(
      std::find(entries.begin(), entries.end(), "Load json file " + kTestUtf8 + ".json success."),
      entries.end());
  EXPECT_NE(std::find(entries.begin(), entries.end(),
                      "Save inspect settings json to " + kDataUtf8 + " success."),
            entries.end());
  for (const char* name : {"PCBOnlineSettings.json", "PCBLearnSettings.json"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(readFile(kData936 + "\\" + name) == asWritten(readFile(golden(name))));
  }
  EXPECT_FALSE(exists(kDataUtf8));  // nothing was made under the UTF-8 bytes
}

// Folders whose names hold letters of the code page, passed in its bytes, are used as they
// stand for every file, and logged as they were given.
TEST_F(CodePage936Test, FoldersWithLettersOfTheCodePage) {
  const std::string settings = kData936 + "\\" + kTest936;
  makeFolder(kData936);
  makeFolder(settings);
  makeFolder(kTest936);
  for (const char* name : {"PCBOnlineSettings.json", "PCBLearnSettings.json"}) {
    copyTo(examplesPath(std::string("settings/") + name), settings + "\\" + name);
  }
  copyTo(examplesPath("userconfig/copper.json"), kTest936 + "\\user.json");

  EXPECT_TRUE(transParamsToSettings((kTest936 + "\\user.json").c_str(), settings.c_str(),
                                    kTest936.c_str()));
  const std::vector<std::string> loads = messagesOf("loadWithLastWriteTimeChecking");
  ASSERT_EQ(loads.size(), 4u);
  EXPECT_EQ(loads[0], "start load " + settings + "\\\\PCBOnlineSettings.json");
  EXPECT_EQ(loads[1], "load success");
  EXPECT_EQ(loads[3], "load success");
  for (const char* name : {"PCBOnlineSettings.json", "PCBLearnSettings.json"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(readFile(kTest936 + "\\" + name) == asWritten(readFile(golden(name))));
  }
}

// A folder whose name holds a character that code page 936 lacks has no spelling there: the
// saves fail, and the folder named without that character is not written into.
TEST_F(CodePage936Test, NoRetryUnderASpellingThatLeavesACharacterOut) {
  const std::string asked =
      "r\xC3\xA9sum\xC3\xA9-\xC3\xB8\xE8\xAE\xBE\xE7\xBD\xAE";          // résumé-ø设置
  const std::string without = "r\xA8\xA6sum\xA8\xA6-\xC9\xE8\xD6\xC3";  // résumé-设置 in 936
  makeFolder(without);
  makeFolder("in");
  for (const char* name : {"PCBOnlineSettings.json", "PCBLearnSettings.json"}) {
    copyTo(examplesPath(std::string("settings/") + name), std::string("in\\") + name);
  }
  copyTo(examplesPath("userconfig/copper.json"), "user.json");

  EXPECT_FALSE(transParamsToSettings("user.json", "in", asked.c_str()));
  const std::vector<std::string> saves = messagesOf("saveJsonFile");
  EXPECT_EQ(saves, (std::vector<std::string>{
                       "save " + asked + "\\\\PCBOnlineSettings.json failed!",
                       "save " + asked + "\\\\PCBLearnSettings.json failed!",
                   }));
  for (const char* name : {"PCBOnlineSettings.json", "PCBLearnSettings.json"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(exists(without + "\\" + name));
  }
}

// A settings folder named in the code page but passed in UTF-8: the user config and the saves
// try the GB2312 spelling, the settings documents are looked for under their paths as given
// only, so both take their defaults, as over an empty folder. The driver refuses such a folder
// and names the spelling that exists.
TEST_F(CodePage936Test, SettingsFolderPassedInUtf8GivesDefaultsAndTheDriverSaysWhy) {
  makeFolder(kData936);
  makeFolder("empty");
  makeFolder("out");
  makeFolder("out-empty");
  for (const char* name : {"PCBOnlineSettings.json", "PCBLearnSettings.json"}) {
    copyTo(examplesPath(std::string("settings/") + name), kData936 + "\\" + name);
  }
  copyTo(examplesPath("userconfig/copper.json"), "user.json");

  EXPECT_TRUE(transParamsToSettings("user.json", kDataUtf8.c_str(), "out"));
  const std::vector<std::string> loads = messagesOf("loadWithLastWriteTimeChecking");
  EXPECT_EQ(std::count(loads.begin(), loads.end(), "warning: file is not exist"), 2);
  EXPECT_TRUE(transParamsToSettings("user.json", "empty", "out-empty"));
  for (const char* name : {"PCBOnlineSettings.json", "PCBLearnSettings.json"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(readFile(std::string("out\\") + name) ==
                readFile(std::string("out-empty\\") + name));
  }

  EXPECT_EQ(
      testing_support::runCommand(testing_support::commandPath(PARAMTRANS_DRIVER_PATH) +
                                  " user.json " + kDataUtf8 + " out >stdout.txt 2>stderr.txt"),
      1);
  const std::string expected =
      "paramtrans: the settings folder " + kDataUtf8 +
      " does not exist (settings documents are looked for under the path as given only, not "
      "under its GB2312 spelling " +
      kData936 + ", which exists)";
  EXPECT_NE(readFile("stderr.txt").find(expected), std::string::npos) << readFile("stderr.txt");
}
