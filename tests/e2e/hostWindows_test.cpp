// The DLL as the Windows application meets it: loaded by LoadLibrary and GetProcAddress, the
// driver on the examples, and the paths a Windows user writes (drive letters, runs of
// backslashes, a folder from the root, UNC names) and documents they keep (CR LF, read-only,
// held open by another program).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "paramtrans/paramtrans.h"
#include "testSupport.h"

namespace fs = std::filesystem;
using testing_support::asWritten;
using testing_support::examplesPath;
using testing_support::readFile;
using testing_support::TempDirTest;
using testing_support::testDataPath;
using testing_support::writeFile;

namespace {

using Entry = bool (*)(const char*, const char*, const char*);

// The DLL loaded by its path alone, its dependencies looked up beside it, as a host does.
class LoadedLibrary {
 public:
  LoadedLibrary()
      : module_(::LoadLibraryExA(PARAMTRANS_LIBRARY_PATH, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {
  }
  ~LoadedLibrary() {
    if (module_ != nullptr) ::FreeLibrary(module_);
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  HMODULE get() const { return module_; }
  Entry entry(const char* name = "transParamsToSettings") const {
    return reinterpret_cast<Entry>(reinterpret_cast<void*>(::GetProcAddress(module_, name)));
  }

 private:
  HMODULE module_;
};

class WindowsHostTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directory(dir() / "in");
    fs::create_directory(dir() / "out");
    for (const char* name : {"PCBOnlineSettings.json", "PCBLearnSettings.json"}) {
      fs::copy_file(examplesPath(std::string("settings/") + name), dir() / "in" / name);
    }
  }

  static std::string golden(const std::string& variant, const std::string& name) {
    return testDataPath("golden/" + variant + "/" + name);
  }

  // The log's messages of one function.
  std::vector<std::string> messagesOf(const std::string& function) const {
    std::vector<std::string> messages;
    const std::string prefix = "[" + function + "] ";
    for (const std::string& entry : logEntries()) {
      if (entry.rfind(prefix, 0) == 0) messages.push_back(entry.substr(prefix.size()));
    }
    return messages;
  }

  // The drive letter and folder of the working directory, "C:\users\...\paramtrans-test-x".
  std::string fullDir() const {
    char full[MAX_PATH];
    const DWORD length = ::GetFullPathNameA(".", MAX_PATH, full, nullptr);
    return std::string(full, length);
  }
};

}  // namespace

TEST_F(WindowsHostTest, LoadLibraryFindsTheEntryOnlyAndTranslatesTheExamples) {
  LoadedLibrary library;
  ASSERT_NE(library.get(), nullptr) << "LoadLibraryEx failed: " << ::GetLastError();
  const Entry translate = library.entry();
  ASSERT_NE(translate, nullptr);
  EXPECT_EQ(::GetProcAddress(library.get(), "parseJsonText"), nullptr);
  // The runtimes are linked in: the DLL needs no MinGW DLL beside it.
  EXPECT_EQ(::GetModuleHandleA("libstdc++-6.dll"), nullptr);
  EXPECT_EQ(::GetModuleHandleA("libgcc_s_seh-1.dll"), nullptr);
  EXPECT_EQ(::GetModuleHandleA("libwinpthread-1.dll"), nullptr);

  for (const char* variant : {"copper", "paper"}) {
    SCOPED_TRACE(variant);
    const std::string config = examplesPath(std::string("userconfig/") + variant + ".json");
    ASSERT_TRUE(translate(config.c_str(), "in", "out"));
    for (const char* name : {"PCBOnlineSettings.json", "PCBLearnSettings.json"}) {
      SCOPED_TRACE(name);
      EXPECT_TRUE(readFile(path(std::string("out/") + name)) ==
                  asWritten(readFile(golden(variant, name))))
          << "not the golden document with CR LF line breaks";
    }
  }
}

// The entry's plain name and its C++ name are one function: looked up by either, a user config
// that is not JSON raises the JSON library's parse error into the host, and nothing is written.
TEST_F(WindowsHostTest, BothExportedNamesOfTheEntryLetItsErrorsThrough) {
  LoadedLibrary library;
  ASSERT_NE(library.get(), nullptr) << "LoadLibraryEx failed: " << ::GetLastError();
  writeFile(path("broken.json"), "{\"Version\": \"Paper\",");
#if defined(_MSC_VER)
  const char* cxxName = "?transParamsToSettings@@YA_NPEBD00@Z";
#else
  const char* cxxName = "_Z21transParamsToSettingsPKcS0_S0_";
#endif
  for (const char* name : {"transParamsToSettings", cxxName}) {
    SCOPED_TRACE(name);
    const Entry translate = library.entry(name);
    ASSERT_NE(translate, nullptr);
    std::string raised;
    try {
      translate("broken.json", "in", "out");
    } catch (const std::exception& error) {
      raised = error.what();
    }
    EXPECT_NE(raised.find("[json.exception.parse_error.101]"), std::string::npos) << raised;
    EXPECT_TRUE(fs::is_empty(dir() / "out"));
  }
}

// The driver writes the same documents as the Linux build, its line breaks CR LF.
TEST_F(WindowsHostTest, TheDriverWritesTheGoldenDocumentsWithCrLf) {
  for (const char* variant : {"copper", "paper"}) {
    SCOPED_TRACE(variant);
    fs::remove_all(dir() / "out");
    fs::create_directory(dir() / "out");
    const std::string config = examplesPath(std::string("userconfig/") + variant + ".json");
    ASSERT_EQ(testing_support::runCommand(std::string(PARAMTRANS_DRIVER_PATH) + " " + config +
                                          " in out >stdout.txt 2>stderr.txt"),
              0)
        << readFile(path("stderr.txt"));
    for (const char* name : {"PCBOnlineSettings.json", "PCBLearnSettings.json"}) {
      SCOPED_TRACE(name);
      const std::string written = readFile(path(std::string("out/") + name));
      EXPECT_EQ(written.find("\n"), written.find("\r\n") + 1);
      EXPECT_TRUE(testing_support::readText(path(std::string("out/") + name)) ==
                  readFile(golden(variant, name)))
          << "not the golden document once CR LF is read as LF";
    }
  }
}

// A settings folder whose name the system refuses is no missing one: the driver refuses it
// with the system's reason, writes nothing and logs nothing.
TEST_F(WindowsHostTest, TheDriverNamesWhyASettingsFolderCannotBeOpened) {
  const std::string config = examplesPath("userconfig/copper.json");
  ASSERT_EQ(testing_support::runCommand(std::string(PARAMTRANS_DRIVER_PATH) + " " + config +
                                        " \"in<x\" out >stdout.txt 2>stderr.txt"),
            1)
      << readFile(path("stderr.txt"));
  const std::string reason =
      testing_support::systemReason(testing_support::FileError::kInvalidName);
  EXPECT_EQ(testing_support::readText(path("stderr.txt")),
            "paramtrans: the settings folder in<x cannot be opened: " + reason + "\n");
  EXPECT_FALSE(fs::exists(dir() / "out" / "PCBOnlineSettings.json"));
  EXPECT_FALSE(fs::exists(dir() / "out" / "PCBLearnSettings.json"));
}

// Paths as a Windows user writes them reach the same files; the logged paths are the texts
// the store builds from them, unchanged.
TEST_F(WindowsHostTest, DriveLettersAndRunsOfBackslashesInTheThreeArguments) {
  writeFile(path("user.json"), "{\"Version\": \"none\"}");
  const std::string full = fullDir();
  struct Case {
    std::string userConfig;
    std::string settingsDir;
    std::string outputDir;
  };
  const Case cases[] = {
      {full + "\\user.json", full + "\\in", full + "\\out"},
      {full + "\\\\user.json", full + "\\\\\\in", full + "\\\\out\\\\"},
      {full + "/user.json", full + "/in/", full + "/out"},
      {".\\\\user.json", "in\\\\", ".\\out"},
      // Behind the prefix the system takes the path as it stands.
      {"\\\\?\\" + full + "\\user.json", "\\\\?\\" + full + "\\in", "\\\\?\\" + full + "\\out"},
      {"\\\\?\\" + full + "\\user.json", "\\\\?\\" + full + "/in/", "\\\\?\\" + full + "\\\\out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settingsDir);
    clearLog();
    fs::remove(dir() / "out" / "PCBOnlineSettings.json");
    ASSERT_TRUE(
        transParamsToSettings(c.userConfig.c_str(), c.settingsDir.c_str(), c.outputDir.c_str()));
    EXPECT_TRUE(fs::exists(dir() / "out" / "PCBOnlineSettings.json"));
    std::string built = c.settingsDir;
    for (size_t at = 0; (at = built.find('/', at)) != std::string::npos; at += 2) {
      built.replace(at, 1, "\\\\");
    }
    const std::vector<std::string> loads = messagesOf("loadWithLastWriteTimeChecking");
    ASSERT_EQ(loads.size(), 4u);
    EXPECT_EQ(loads[0], "start load " + built + "\\\\PCBOnlineSettings.json");
    EXPECT_EQ(loads[1], "load success");
    EXPECT_EQ(loads[3], "load success");
  }
}

// A settings folder that is empty text: the documents are "\\PCBOnlineSettings.json", a path
// from the root of the current drive, where they are not; the defaults are written. A UNC
// name of a host that is not there counts as a missing folder: nothing is loaded, nothing is
// saved, and nothing is raised.
TEST_F(WindowsHostTest, AnEmptySettingsFolderAndUncNames) {
  writeFile(path("user.json"), "{\"Version\": \"none\"}");
  ASSERT_TRUE(transParamsToSettings("user.json", "", "out"));
  std::vector<std::string> loads = messagesOf("loadWithLastWriteTimeChecking");
  ASSERT_EQ(loads.size(), 4u);
  EXPECT_EQ(loads[0], "start load \\\\PCBOnlineSettings.json");
  EXPECT_EQ(loads[1], "warning: file is not exist");
  EXPECT_EQ(readFile(path("out/PCBLearnSettings.json")), "null\r\n");

  if (::GetFileAttributesA("\\\\paramtrans-nohost\\share") == INVALID_FILE_ATTRIBUTES &&
      ::GetLastError() == ERROR_BAD_DEV_TYPE) {
    GTEST_SKIP() << "this Wine prefix has no dosdevices\\unc folder: UNC names are no paths "
                    "here (scripts/test.sh makes it)";
  }
  clearLog();
  testing::internal::CaptureStdout();
  const bool saved = transParamsToSettings("user.json", "\\\\paramtrans-nohost\\share\\in",
                                           "\\\\paramtrans-nohost\\share\\out");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(saved);
  loads = messagesOf("loadWithLastWriteTimeChecking");
  ASSERT_EQ(loads.size(), 4u);
  EXPECT_EQ(loads[0], "start load \\\\paramtrans-nohost\\share\\in\\\\PCBOnlineSettings.json");
  EXPECT_EQ(loads[1], "warning: file is not exist");
  EXPECT_EQ(out,
            "save \\\\paramtrans-nohost\\share\\out\\\\PCBOnlineSettings.json failed!\n"
            "save \\\\paramtrans-nohost\\share\\out\\\\PCBLearnSettings.json failed!\n");
}

// A share named behind the long-path prefix, \\?\UNC\host\share\..., is read and written as
// the same share without it. Under Wine a share is a folder in the prefix's dosdevices\unc;
// on Windows the working folder's drive is reached through its administrative share.
TEST_F(WindowsHostTest, UncNamesBehindTheLongPathPrefix) {
  writeFile(path("user.json"), "{\"Version\": \"none\"}");
  std::string share;  // host\share\..., a folder that holds in and out
  fs::path made;      // what the test made outside its own folder
  if (const char* wine = std::getenv("WINEPREFIX")) {
    const std::string host = "paramtrans-host-" + std::to_string(::GetCurrentProcessId());
    made = fs::path("Z:" + std::string(wine) + "/dosdevices/unc/" + host);
    fs::create_directories(made / "share");
    fs::copy(dir() / "in", made / "share" / "in");
    fs::create_directory(made / "share" / "out");
    share = host + "\\share";
  } else {
    const std::string full = fullDir();
    share = "localhost\\" + full.substr(0, 1) + "$" + full.substr(2);
  }
  for (const std::string& prefix : {std::string("\\\\"), std::string("\\\\?\\UNC\\")}) {
    SCOPED_TRACE(prefix);
    clearLog();
    const std::string folder = prefix + share;
    ASSERT_TRUE(
        transParamsToSettings("user.json", (folder + "\\in").c_str(), (folder + "\\out").c_str()));
    const std::vector<std::string> loads = messagesOf("loadWithLastWriteTimeChecking");
    ASSERT_EQ(loads.size(), 4u);
    EXPECT_EQ(loads[0], "start load " + folder + "\\in\\\\PCBOnlineSettings.json");
    EXPECT_EQ(loads[1], "load success");
    EXPECT_EQ(loads[3], "load success");
    EXPECT_TRUE(::DeleteFileA((folder + "\\out\\PCBOnlineSettings.json").c_str()));
  }
  if (!made.empty()) fs::remove_all(made);
}

// Settings documents with CR LF line breaks, as Windows editors keep them, read as the same
// documents; the written ones take CR LF too.
TEST_F(WindowsHostTest, SettingsDocumentsWithCrLfReadTheSame) {
  for (const char* name : {"PCBOnlineSettings.json", "PCBLearnSettings.json"}) {
    const std::string text = readFile(examplesPath(std::string("settings/") + name));
    ASSERT_EQ(text.find('\r'), std::string::npos);
    writeFile(path(std::string("in/") + name), asWritten(text));
  }
  const std::string config = examplesPath("userconfig/copper.json");
  writeFile(path("user.json"), asWritten(readFile(config)));
  ASSERT_TRUE(transParamsToSettings("user.json", "in", "out"));
  for (const char* name : {"PCBOnlineSettings.json", "PCBLearnSettings.json"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(readFile(path(std::string("out/") + name)) ==
                asWritten(readFile(golden("copper", name))));
  }
}

// A read-only document in the output folder is not replaced, and one that another program
// holds open stays too; each save says so, and the other document is written.
TEST_F(WindowsHostTest, AReadOnlyOrHeldDocumentIsReportedAndKept) {
  writeFile(path("user.json"), "{\"Version\": \"none\"}");
  const std::string old = "{\"old\": 1}\r\n";
  writeFile(path("out/PCBOnlineSettings.json"), old);
  ASSERT_TRUE(::SetFileAttributesA("out/PCBOnlineSettings.json", FILE_ATTRIBUTE_READONLY));
  writeFile(path("out/PCBLearnSettings.json"), old);
  const HANDLE held =
      ::CreateFileA("out/PCBLearnSettings.json", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  testing::internal::CaptureStdout();
  const bool saved = transParamsToSettings("user.json", "in", "out");
  const std::string out = testing::internal::GetCapturedStdout();
  ::CloseHandle(held);
  EXPECT_FALSE(saved);
  EXPECT_EQ(out,
            "save out\\\\PCBOnlineSettings.json failed!\n"
            "save out\\\\PCBLearnSettings.json failed!\n");
  EXPECT_EQ(readFile(path("out/PCBOnlineSettings.json")), old);
  EXPECT_EQ(readFile(path("out/PCBLearnSettings.json")), old);
  const std::vector<std::string> entries = messagesOf("transParamsToSettings");
  EXPECT_NE(std::find(entries.begin(), entries.end(), "Save inspect settings json to out failed."),
            entries.end());
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir() / "out")) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names.size(), 2u) << "a temporary file was left";
  ::SetFileAttributesA("out/PCBOnlineSettings.json", FILE_ATTRIBUTE_NORMAL);
}
