// The file seam on Windows: text-mode line breaks and Ctrl-Z, each step of a replace failing
// in turn, what a replace keeps (attributes, access list) and refuses (a read-only document,
// one another handle keeps from being replaced), status queries and the code page 936
// spelling, and the lock of a folder under its spellings.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <sddl.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "files/fileFaults.h"
#include "files/fileSystem.h"
#include "files/temporaryName.h"
#include "jsonio/jsonFile.h"
#include "testSupport.h"

using paramtrans::Json;
using paramtrans::jsonio::loadJsonFile;

namespace fs = std::filesystem;
using paramtrans::files::FileFailureCollector;
using paramtrans::files::FileStep;
using paramtrans::files::FolderLock;
using paramtrans::files::InjectedFileFault;
using testing_support::hex;
using testing_support::readFile;
using testing_support::TempDirTest;
using testing_support::writeFile;

namespace {

// The access list of a file as text (SDDL), or the error that kept it from being read.
std::string accessList(const std::string& path) {
  DWORD needed = 0;
  ::GetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
  std::vector<unsigned char> descriptor(needed);
  if (needed == 0 || !::GetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(),
                                         needed, &needed)) {
    return "error " + std::to_string(::GetLastError());
  }
  LPSTR text = nullptr;
  ::ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor.data(), SDDL_REVISION_1,
                                                         DACL_SECURITY_INFORMATION, &text, nullptr);
  std::string result = text != nullptr ? text : "";
  ::LocalFree(text);
  return result;
}

// Gives a file an access list written as SDDL; true when the system took it.
bool setAccessList(const std::string& path, const char* sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor,
                                                              nullptr)) {
    return false;
  }
  const bool set = ::SetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, descriptor) != 0;
  ::LocalFree(descriptor);
  return set;
}

class WindowsFileTest : public TempDirTest {
 protected:
  // Names in the working folder, so that a stray temporary file shows.
  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir())) {
      names.insert(entry.path().filename().string());
    }
    names.erase("DebugMessage");
    return names;
  }

  std::string save(const std::string& path, const Json& value, bool& saved) {
    testing::internal::CaptureStdout();
    saved = saveJsonFile(path.c_str(), value);
    return testing::internal::GetCapturedStdout();
  }
};

const std::string kOld = "{\r\n    \"old\": 1\r\n}\r\n";

}  // namespace

// A text-mode stream writes each line break as CR LF and reads a file up to its first Ctrl-Z.
TEST_F(WindowsFileTest, DocumentsAreWrittenWithCrLfAndReadUpToCtrlZ) {
  ASSERT_TRUE(saveJsonFile("doc.json", {{"a", {1, 2}}, {"b", "x\ny"}}));
  EXPECT_EQ(
      readFile("doc.json"),
      "{\r\n    \"a\": [\r\n        1,\r\n        2\r\n    ],\r\n    \"b\": \"x\\ny\"\r\n}\r\n");

  struct Case {
    const char* name;
    std::string content;
    Json expected;
  };
  const Case cases[] = {
      {"CR LF", "{\r\n  \"a\": 1,\r\n  \"b\": [\r\n 2\r\n ]\r\n}\r\n", {{"a", 1}, {"b", {2}}}},
      {"Ctrl-Z after the value", "{\"a\": 1}\x1A garbage {", {{"a", 1}}},
      {"Ctrl-Z ends a value", "[1, 2]\x1A", {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("doc.json", c.content);
    Json value;
    EXPECT_TRUE(loadJsonFile("doc.json", value));
    EXPECT_EQ(value, c.expected);
  }
  // What a Ctrl-Z cuts off is gone: the value before it is incomplete.
  writeFile("doc.json", "{\"a\": \x1A 1}");
  Json value;
  EXPECT_THROW(loadJsonFile("doc.json", value), Json::parse_error);
}

// Each step of a replace failing in turn, for a new and for an existing document: the save is
// reported failed, the old document stays byte for byte, no temporary file is left, and the
// step is told with the GetLastError code and the system's text for it.
TEST_F(WindowsFileTest, EachFailingStepOfAReplaceLeavesTheOldDocument) {
  struct Case {
    FileStep step;
    DWORD code;
    bool onlyExisting;  // a new document has nothing to carry over
  };
  const Case cases[] = {
      {FileStep::kOpen, ERROR_ACCESS_DENIED, true},
      {FileStep::kCreate, ERROR_DISK_FULL,
       false},  // a folder refusing it takes the document in place
      {FileStep::kWrite, ERROR_DISK_FULL, false},
      {FileStep::kFlush, ERROR_WRITE_FAULT, false},
      {FileStep::kClose, ERROR_WRITE_FAULT, false},
      {FileStep::kSetSecurity, ERROR_ACCESS_DENIED, true},
      {FileStep::kSetAttributes, ERROR_ACCESS_DENIED, true},
      {FileStep::kReplace, ERROR_SHARING_VIOLATION, false},
  };
  for (const bool exists : {true, false}) {
    for (const Case& c : cases) {
      if (!exists && c.onlyExisting) continue;
      SCOPED_TRACE(std::string(nameOf(c.step)) +
                   (exists ? ", existing document" : ", new document"));
      ::SetFileAttributesA("doc.json", FILE_ATTRIBUTE_NORMAL);
      fs::remove("doc.json");
      if (exists) {
        writeFile("doc.json", kOld);
        ASSERT_TRUE(::SetFileAttributesA("doc.json", FILE_ATTRIBUTE_HIDDEN));  // to carry over
      }
      FileFailureCollector collector;
      bool saved = true;
      std::string out;
      int hits = 0;
      {
        InjectedFileFault fault(c.step, static_cast<int>(c.code));
        out = save("doc.json", {{"new", 2}}, saved);
        hits = fault.hits();
      }
      EXPECT_EQ(hits, 1);
      EXPECT_FALSE(saved);
      EXPECT_EQ(out, "save doc.json failed!\n");
      if (exists) {
        EXPECT_EQ(readFile("doc.json"), kOld);
        EXPECT_EQ(entries(), std::set<std::string>{"doc.json"});
      } else {
        EXPECT_EQ(entries(), std::set<std::string>{});
      }
      ASSERT_FALSE(collector.failures().empty());
      EXPECT_EQ(collector.failures().back().step, c.step);
      EXPECT_EQ(collector.failures().back().code, static_cast<int>(c.code));
      const std::string& reason = collector.failures().back().reason;
      EXPECT_FALSE(reason.empty());
      EXPECT_EQ(reason.find_first_of("\r\n"), std::string::npos) << reason;
    }
  }
}

// A replace keeps what the document had: its attributes and its access list.
TEST_F(WindowsFileTest, AReplacedDocumentKeepsItsAttributesAndAccessList) {
  writeFile("doc.json", kOld);
  // What a new file gets, less its last entry.
  const std::string fresh = accessList("doc.json");
  ASSERT_EQ(fresh.rfind("D:", 0), 0u) << fresh;
  const std::string fewer = fresh.substr(0, fresh.rfind('('));
  ASSERT_TRUE(setAccessList("doc.json", fewer.c_str())) << fewer;
  const std::string before = accessList("doc.json");
  ASSERT_NE(before, fresh) << "a new file's list would pass unnoticed";
  const DWORD attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
  ASSERT_TRUE(::SetFileAttributesA("doc.json", attributes));

  ASSERT_TRUE(saveJsonFile("doc.json", {{"new", 2}}));
  EXPECT_EQ(readFile("doc.json"), "{\r\n    \"new\": 2\r\n}\r\n");
  EXPECT_EQ(::GetFileAttributesA("doc.json") & (attributes | FILE_ATTRIBUTE_READONLY), attributes);
  EXPECT_EQ(accessList("doc.json"), before);
  EXPECT_EQ(entries(), std::set<std::string>{"doc.json"});
}

// A read-only document is not replaced, as a text-mode stream could not open it for writing:
// the save fails, the document stays as it was and read-only. So does a folder in its place.
TEST_F(WindowsFileTest, AReadOnlyDocumentOrAFolderIsNotReplaced) {
  writeFile("doc.json", kOld);
  ASSERT_TRUE(::SetFileAttributesA("doc.json", FILE_ATTRIBUTE_READONLY));
  fs::create_directories("folder.json");
  for (const char* target : {"doc.json", "folder.json"}) {
    SCOPED_TRACE(target);
    FileFailureCollector collector;
    bool saved = true;
    EXPECT_EQ(save(target, {{"new", 2}}, saved), std::string("save ") + target + " failed!\n");
    EXPECT_FALSE(saved);
    ASSERT_FALSE(collector.failures().empty());
    EXPECT_EQ(collector.failures().back().step, FileStep::kOpen);
    EXPECT_EQ(collector.failures().back().code, static_cast<int>(ERROR_ACCESS_DENIED));
  }
  EXPECT_EQ(readFile("doc.json"), kOld);
  EXPECT_NE(::GetFileAttributesA("doc.json") & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(entries(), (std::set<std::string>{"doc.json", "folder.json"}));
  ::SetFileAttributesA("doc.json", FILE_ATTRIBUTE_NORMAL);
}

// Another program holding the document open keeps it from being replaced: Windows replaces no
// file that is open, whether its handle shares deleting or not (tried again for a while); one
// that does not share writing keeps it from being opened. Either way the save is reported
// failed and the old document stays, and no temporary file is left.
TEST_F(WindowsFileTest, ADocumentHeldOpenByAnotherHandle) {
  struct Case {
    const char* name;
    DWORD share;
    FileStep step;
  };
  const Case cases[] = {
      {"shared for everything", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
       FileStep::kReplace},
      {"shared for reading and writing", FILE_SHARE_READ | FILE_SHARE_WRITE, FileStep::kReplace},
      {"shared for reading", FILE_SHARE_READ, FileStep::kOpen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("doc.json", kOld);
    const HANDLE held = ::CreateFileA("doc.json", GENERIC_READ, c.share, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    FileFailureCollector collector;
    bool saved = true;
    const std::string out = save("doc.json", {{"new", 2}}, saved);
    ::CloseHandle(held);
    EXPECT_FALSE(saved);
    EXPECT_EQ(out, "save doc.json failed!\n");
    EXPECT_EQ(readFile("doc.json"), kOld);
    ASSERT_FALSE(collector.failures().empty());
    EXPECT_EQ(collector.failures().back().step, c.step);
    EXPECT_EQ(entries(), std::set<std::string>{"doc.json"});
  }
  // Once it is closed, the document is replaced.
  EXPECT_TRUE(saveJsonFile("doc.json", {{"new", 2}}));
  EXPECT_EQ(readFile("doc.json"), "{\r\n    \"new\": 2\r\n}\r\n");
}

// Last-write times in seconds since the epoch, rounded down as POSIX gives them; what is not
// there in any of the ways Windows says so is no error; anything else is.
TEST_F(WindowsFileTest, StatusQueries) {
  writeFile("doc.json", "{}");
  const HANDLE file = ::CreateFileA("doc.json", FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // 1700000000.9 s after the epoch, in 100-ns units since 1601.
  const ULONGLONG ticks = 116444736000000000ULL + 17000000009ULL * 1000000ULL;
  FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  ASSERT_TRUE(::SetFileTime(file, nullptr, nullptr, &time));
  ::CloseHandle(file);
  EXPECT_EQ(paramtrans::files::pathStatus("doc.json").lastWriteTime, 1700000000);

  for (const char* path : {"missing.json", "nofolder\\doc.json", "doc.json\\below", "",
                           "bad<name>.json", "Q:\\nodrive\\doc.json"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(paramtrans::files::pathStatus(path).exists);
  }
  // A device that is no file: its status cannot be told, which is no "not found".
  EXPECT_THROW(paramtrans::files::pathStatus("\\\\.\\PhysicalDrive0"), fs::filesystem_error);
}

// UTF-8 to code page 936 through UTF-16, whatever the process's own code page, with no best
// fit and no default character: a text with anything that 936 lacks or that is not UTF-8 has
// no spelling there.
TEST(Utf8PathToCodePage936, ConvertsWholeOrGivesNothing) {
  struct Case {
    std::string utf8;
    std::string cp936;
  };
  const Case cases[] = {
      {"dir/\xE6\xB5\x8B\xE8\xAF\x95/a.json", "dir/\xB2\xE2\xCA\xD4/a.json"},
      {"plain\\\\ascii.json", "plain\\\\ascii.json"},
      {"caf\xC3\xA9", "caf\xA8\xA6"},
      {"a\xFF"
       "b",
       ""},  // not UTF-8
      {"a\xC0\xAF"
       "b",
       ""},  // an overlong "/"
      {"a\xED\xA0\x80"
       "b",
       ""},                 // a surrogate
      {"abc\xE6\xB5", ""},  // cut short
      {"a\xF0\x9F\x98\x80"
       "b",
       ""},                      // beyond code page 936
      {"\xE2\x82\xAC", "\x80"},  // the euro sign, which 936 has and GB2312 lacks
      {"\xC3\xA0", "\xA8\xA4"},
      {"\xC5\x93", ""},                                               // no best fit to "oe"
      {"r\xC3\xA9sum\xC3\xA9-\xC3\xB8\xE8\xAE\xBE\xE7\xBD\xAE", ""},  // résumé-ø设置: no ø in 936
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(c.utf8));
    EXPECT_EQ(hex(paramtrans::files::utf8PathToGb2312(c.utf8)), hex(c.cp936));
  }
}

// Device names as documents: nothing is read from them and nothing is saved over them. NUL
// opens as the device it is and is refused as such; CON and COM1 may not open at all here.
TEST_F(WindowsFileTest, ADeviceNameIsNoDocument) {
  for (const char* name : {"NUL", "CON", "COM1"}) {
    SCOPED_TRACE(name);
    FileFailureCollector collector;
    std::string text = "kept";
    EXPECT_FALSE(paramtrans::files::readWholeFile(name, text));
    EXPECT_EQ(text, "kept");
    EXPECT_NE(paramtrans::files::replaceFileDurably(name, "{}"),
              paramtrans::files::ReplaceOutcome::kReplaced);
    ASSERT_FALSE(collector.failures().empty());
    if (std::string(name) == "NUL") {
      EXPECT_EQ(collector.failures()[0].reason, "is a device");
    }
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
    EXPECT_EQ(entry.path().filename().string(), "DebugMessage") << "left behind";
  }
}

// The temporary file is flushed before it is moved over the document (the move is written
// through, folder entry and all): reporting the flush done without making it fails here.
TEST_F(WindowsFileTest, TheTemporaryFileIsFlushedBeforeTheMove) {
  for (const bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "existing document" : "new document");
    if (exists) writeFile("doc.json", "{}");
    paramtrans::files::FileCallRecorder recorder;
    ASSERT_EQ(paramtrans::files::replaceFileDurably("doc.json", "{}"),
              paramtrans::files::ReplaceOutcome::kReplaced);
    const std::vector<paramtrans::files::FileCall>& calls = recorder.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].step, FileStep::kFlush);
    EXPECT_TRUE(paramtrans::files::isTemporaryNameOf(calls[0].path, "doc.json")) << calls[0].path;
    EXPECT_EQ(calls[1].step, FileStep::kReplace);
    EXPECT_EQ(calls[1].path, "doc.json");
    fs::remove("doc.json");
  }
}

namespace {

// Whether a FolderLock of other is taken on another thread within patience while this thread
// holds one of held. Either way the other one gets its lock once this one lets go.
bool takenWhileHeld(const std::string& held, const std::string& other,
                    std::chrono::milliseconds patience) {
  std::optional<FolderLock> first;
  first.emplace(held);
  EXPECT_TRUE(first->held()) << held;
  std::atomic<bool> taken{false};
  std::thread second([&] {
    const FolderLock lock(other);
    taken = lock.held();
  });
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!taken && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const bool whileHeld = taken;
  first.reset();
  second.join();
  EXPECT_TRUE(taken) << other << " was never locked";
  return whileHeld;
}

// The full path of a folder under another drive letter, for as long as it lives. Windows gets a
// subst drive for it (DefineDosDevice), the first free letter from Z: down. Wine keeps such
// drives out of file names, but its Z: is the Unix root, under which every folder is too.
class OtherDrive {
 public:
  explicit OtherDrive(const std::string& folder) : target_(fs::absolute(folder).wstring()) {
    using UnixName = char*(CDECL*)(LPCWSTR);
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unixName != nullptr) {
      char* name = unixName(target_.c_str());
      if (name == nullptr) return;
      path_ = "Z:";
      for (const char* c = name; *c != '\0'; ++c) path_ += *c == '/' ? '\\' : *c;
      ::HeapFree(::GetProcessHeap(), 0, name);
      return;
    }
    for (wchar_t letter = L'Z'; letter >= L'M'; --letter) {
      const wchar_t root[] = {letter, L':', L'\\', L'\0'};
      if (::GetDriveTypeW(root) != DRIVE_NO_ROOT_DIR) continue;
      drive_ = std::wstring(root, 2);
      if (!::DefineDosDeviceW(0, drive_.c_str(), target_.c_str())) {
        drive_.clear();
        return;
      }
      path_ = std::string(1, static_cast<char>(letter)) + ":\\";
      return;
    }
  }
  ~OtherDrive() {
    if (!drive_.empty()) {
      ::DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, drive_.c_str(),
                         target_.c_str());
    }
  }
  OtherDrive(const OtherDrive&) = delete;
  OtherDrive& operator=(const OtherDrive&) = delete;

  const std::string& path() const { return path_; }  // empty when none could be had

 private:
  std::wstring target_;
  std::wstring drive_;  // the subst drive made, "Y:"
  std::string path_;
};

}  // namespace

// Two saves into one folder under two spellings of it take turns: the folder's lock is the
// folder's, not its spelling's. A folder that cannot be opened is locked by its path, in any
// letter case; another folder is not locked by it.
TEST_F(WindowsFileTest, EverySpellingOfAFolderTakesItsOneLock) {
  fs::create_directories("Out");
  fs::create_directories("Other");
  fs::create_directories("a folder with a long name");
  char shortName[MAX_PATH] = {};
  const DWORD shortLength =
      ::GetShortPathNameA("a folder with a long name", shortName, sizeof shortName);
  ASSERT_GT(shortLength, 0u) << ::GetLastError();
  ASSERT_LT(shortLength, sizeof shortName);
  ASSERT_NE(std::string(shortName), "a folder with a long name") << "no short name";
  const OtherDrive otherDrive("Out");
  ASSERT_FALSE(otherDrive.path().empty()) << "no other drive letter for the folder";
  struct Case {
    const char* name;
    std::string held;
    std::string other;
    bool oneFolder;
  };
  const Case cases[] = {
      {"another letter case", "Out", "OUT", true},
      {"the full path, closed by a separator", "Out", fs::absolute("Out").string() + "\\", true},
      {"the short name", "a folder with a long name", shortName, true},
      {"another drive letter", "Out", otherDrive.path(), true},
      {"a missing folder in another letter case", "Gone", "GONE", true},
      {"another folder", "Out", "Other", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.held + " and " + c.other);
    if (c.oneFolder) {
      EXPECT_FALSE(takenWhileHeld(c.held, c.other, std::chrono::milliseconds(300)));
    } else {
      EXPECT_TRUE(takenWhileHeld(c.held, c.other, std::chrono::seconds(5)));
    }
  }
}
