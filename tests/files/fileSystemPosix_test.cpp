// The file seam on POSIX: the GB2312 spelling through iconv, the failures of each step with
// errno, and durable saves: each step failing in turn, a process killed while saving, and what
// a replace keeps (links, owner, group, mode).
#include "files/fileSystem.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "files/fileFaults.h"
#include "files/temporaryName.h"
#include "jsonio/jsonFile.h"
#include "testSupport.h"

using paramtrans::Json;
using paramtrans::jsonio::saveJsonText;

namespace fs = std::filesystem;
using paramtrans::files::FileFailure;
using paramtrans::files::FileFailureCollector;
using paramtrans::files::FileStep;
using paramtrans::files::InjectedFileFault;
using testing_support::hex;
using testing_support::readFile;
using testing_support::TempDirTest;
using testing_support::writeFile;

namespace {

class PosixFileFailureTest : public TempDirTest {};

}  // namespace

// What the conversion gave through Boost.Locale before it went through glibc's iconv, byte for
// byte, for each text that is valid UTF-8 whose every character GB2312 holds; any invalid byte
// or character that GB2312 lacks, wherever it stands, leaves nothing.
TEST(Utf8PathToGb2312, GivesTheRecordedBytesForEachInput) {
  struct Case {
    std::string utf8;
    std::string gb2312;
  };
  std::string repeated;
  std::string repeatedGb2312;
  for (int i = 0; i < 100; ++i) {
    repeated += "\xE6\xB5\x8B";
    repeatedGb2312 += "\xB2\xE2";
  }
  const Case cases[] = {
      {"dir/\xE6\xB5\x8B\xE8\xAF\x95/a.json", "dir/\xB2\xE2\xCA\xD4/a.json"},
      {"plain\\\\ascii.json", "plain\\\\ascii.json"},
      {"a\xFF"
       "b.json",
       ""},
      {"a\xF0\x9F\x98\x80"
       "b.json",
       ""},
      {"", ""},
      {"D:/\xE6\x95\xB0\xE6\x8D\xAE\\\\\xE8\xAE\xBE\xE7\xBD\xAE.json",
       "D:/\xCA\xFD\xBE\xDD\\\\\xC9\xE8\xD6\xC3.json"},
      {"abc\xE6\xB5", ""},
      {"a\xE6\xB5"
       "b",
       ""},
      {"a\xC0\xAF"
       "b",
       ""},
      {"a\xED\xA0\x80"
       "b",
       ""},
      {"a\x80"
       "b",
       ""},
      {"\x80\x80\x80", ""},
      {"a\xE9\x95\x95"
       "b",
       ""},
      {"a\xE2\x82\xAC"
       "b",
       ""},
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
      {"\xC3\xA9\xFF\xE6\xB5\x8B", ""},
      {"\xE6\xB5\x8B\xF0\x9F\x98\x80\xE8\xAF\x95", ""},
      {"\xEF\xBB\xBF"
       "a",
       ""},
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
       ""},
      {repeated + "x", repeatedGb2312 + "x"},
      {std::string(5000, 'a') + "\xE4\xB8\x80", std::string(5000, 'a') + "\xD2\xBB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(c.utf8));
    EXPECT_EQ(hex(paramtrans::files::utf8PathToGb2312(c.utf8)), hex(c.gb2312));
  }
}

TEST_F(PosixFileFailureTest, EachFailedStepIsNotedWithItsPathAndTheSystemsReason) {
  fs::create_directories("folder.json");
  FileFailureCollector collector;
  std::string text;
  EXPECT_FALSE(paramtrans::files::readWholeFile("missing.json", text));
  EXPECT_FALSE(paramtrans::files::readWholeFile("folder.json", text));
  ASSERT_EQ(collector.failures().size(), 2u);
  const FileFailure& missing = collector.failures()[0];
  EXPECT_EQ(missing.step, FileStep::kOpen);
  EXPECT_EQ(missing.path, "missing.json");
  EXPECT_EQ(missing.code, ENOENT);
  EXPECT_EQ(missing.reason, "No such file or directory");
  EXPECT_EQ(collector.failures()[1].step, FileStep::kRead);
  EXPECT_EQ(collector.failures()[1].code, EISDIR);
}

// A file is read whole whatever its size, around the sizes a read is asked for; also a file
// that reports no size (procfs), and one that reports more than it holds (sysfs).
TEST_F(PosixFileFailureTest, AFileIsReadWholeAtEverySize) {
  for (const size_t size : {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}, size_t{4097},
                            size_t{65536}, size_t{1} << 20}) {
    SCOPED_TRACE(size);
    std::string content(size, '\0');
    for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>('a' + i % 26);
    writeFile("sized.json", content);
    std::string text = "left over";
    ASSERT_TRUE(paramtrans::files::readWholeFile("sized.json", text));
    EXPECT_EQ(text.size(), size);
    EXPECT_TRUE(text == content);
  }
  std::string status;
  ASSERT_TRUE(paramtrans::files::readWholeFile("/proc/self/status", status));
  EXPECT_NE(status.find("VmRSS"), std::string::npos);  // far into the file
  std::error_code ignored;
  if (fs::exists("/sys/kernel/mm/transparent_hugepage/enabled", ignored)) {
    std::string setting;
    ASSERT_TRUE(
        paramtrans::files::readWholeFile("/sys/kernel/mm/transparent_hugepage/enabled", setting));
    EXPECT_FALSE(setting.empty());
    EXPECT_EQ(setting.back(), '\n');
  }
}

// Any other reason than a missing file leaves as the library's filesystem error.
TEST_F(PosixFileFailureTest, AStatusQueryThatFailsOtherwiseRaises) {
  fs::create_symlink("loop", "loop");
  const std::string paths[] = {"loop", std::string(300, 'n') + ".json"};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_THROW(paramtrans::files::pathStatus(path), fs::filesystem_error);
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
    FileStep step;
    int code;
  };
  const Case cases[] = {
      {FileStep::kOpen, EACCES},       {FileStep::kCreate, ENOSPC}, {FileStep::kSetMode, EPERM},
      {FileStep::kWrite, ENOSPC},      {FileStep::kFlush, EIO},     {FileStep::kClose, EIO},
      {FileStep::kOpenFolder, EMFILE}, {FileStep::kReplace, EXDEV}, {FileStep::kFlushFolder, EIO},
  };
  const std::string old = "{\n    \"old\": 1\n}\n";
  for (const bool exists : {true, false}) {
    for (const Case& c : cases) {
      // Only a replaced document has a mode to carry over.
      if (!exists && c.step == FileStep::kSetMode) continue;
      SCOPED_TRACE(std::string(nameOf(c.step)) +
                   (exists ? ", existing document" : ", new document"));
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
    FileStep step;
    int code;
  };
  const Case cases[] = {{FileStep::kFlushFolder, EINVAL}, {FileStep::kOpenFolder, EACCES}};
  for (const Case& c : cases) {
    SCOPED_TRACE(nameOf(c.step));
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

// A process killed at any moment of a save leaves the document whole: the text of the last
// save that completed, or of the one under way, never an empty or torn one. The child saves in
// a loop and tells each completed save through a pipe; it is killed after two of them, at a
// random moment within the time a save takes. Bounded in kills and in time.
TEST_F(DurableSaveTest, AKilledSaveLeavesTheOldOrTheNewDocument) {
  std::vector<std::string> texts;
  for (int i = 0; i < 4; ++i) {
    texts.push_back(Json({{"round", i}, {"pad", std::string(20000 + 7000 * i, 'a' + i)}}).dump(4));
  }
  std::mt19937 random(20240502);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int kills = 0;
  for (; kills < 40 && std::chrono::steady_clock::now() < deadline; ++kills) {
    SCOPED_TRACE("kill " + std::to_string(kills));
    writeFile("doc.json", texts.back() + "\n");
    int done[2];
    ASSERT_EQ(::pipe(done), 0);
    std::cout.flush();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(done[0]);
      for (size_t n = 0;; ++n) {
        saveJsonText("doc.json", texts[n % texts.size()]);
        if (::write(done[1], "x", 1) != 1) ::_exit(1);
      }
    }
    ::close(done[1]);
    char byte;
    size_t completed = 0;
    auto last = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration oneSave{};
    while (completed < 2 && ::read(done[0], &byte, 1) == 1) {
      const auto now = std::chrono::steady_clock::now();
      oneSave = now - last;
      last = now;
      ++completed;
    }
    std::uniform_int_distribution<long long> pause(0, oneSave.count());
    std::this_thread::sleep_for(std::chrono::steady_clock::duration(pause(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    while (::read(done[0], &byte, 1) == 1) ++completed;
    ::close(done[0]);

    ASSERT_GE(completed, 2u);
    const std::string text = readFile("doc.json");
    const std::string& lastCompleted = texts[(completed - 1) % texts.size()];
    const std::string& underWay = texts[completed % texts.size()];
    ASSERT_TRUE(text == lastCompleted + "\n" || text == underWay + "\n")
        << text.size() << " bytes after " << completed << " saves";
    Json parsed;
    EXPECT_NO_THROW(parsed = Json::parse(text));
  }
}

// ---------------------------------------------------------------------------------------------
// What a replace keeps

namespace {

struct stat statusOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

std::string linkText(const std::string& path) {
  std::error_code error;
  return fs::read_symlink(path, error).string();
}

}  // namespace

// A document reached through symbolic links: the file they name is replaced beside itself
// and keeps its mode, every link stays as it was, and the log names the path as given.
TEST_F(DurableSaveTest, ALinkedDocumentIsReplacedWhereTheLinkPoints) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link, the text it holds
    std::string named;  // the file the chain ends at ("": the save fails)
    bool existed;
  };
  const std::string absoluteOther = path("other/doc.json");
  const Case cases[] = {
      {"a link into another folder",
       {{"out/doc.json", "../other/doc.json"}},
       "other/doc.json",
       true},
      {"a chain of two links",
       {{"out/doc.json", "../mid/link.json"}, {"mid/link.json", absoluteOther}},
       "other/doc.json",
       true},
      {"a dangling link", {{"out/doc.json", "../other/new.json"}}, "other/new.json", false},
      {"a link into a missing folder", {{"out/doc.json", "../missing/doc.json"}}, "", false},
      {"a link to a folder", {{"out/doc.json", "../other"}}, "", false},
      {"a link to itself", {{"out/doc.json", "doc.json"}}, "", false},
      {"a loop of two links",
       {{"out/doc.json", "../mid/link.json"}, {"mid/link.json", "../out/doc.json"}},
       "",
       false},
  };
  const std::string old = "{\n    \"old\": 1\n}\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* folder : {"out", "mid", "other"}) {
      fs::remove_all(folder);
      fs::create_directories(folder);
    }
    writeFile("other/doc.json", old);
    ASSERT_EQ(::chmod("other/doc.json", 0640), 0);
    for (const auto& [link, text] : c.links) fs::create_symlink(text, link);
    const std::set<std::string> before = entries();

    FileFailureCollector collector;
    bool saved = false;
    const std::string out = save("out\\\\doc.json", {{"new", 2}}, saved);
    EXPECT_EQ(saved, !c.named.empty());
    for (const auto& [link, text] : c.links) {
      EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link))) << link;
      EXPECT_EQ(linkText(link), text);
    }
    if (c.named.empty()) {
      EXPECT_EQ(out, "save out\\\\doc.json failed!\n");
      EXPECT_EQ(readFile("other/doc.json"), old);
      EXPECT_EQ(entries(), before);
      ASSERT_FALSE(collector.failures().empty());
    } else {
      EXPECT_EQ(out, "");
      EXPECT_EQ(readFile(c.named), "{\n    \"new\": 2\n}\n");
      if (c.existed) {
        EXPECT_EQ(statusOf(c.named).st_mode & 07777, 0640u);
      }
      std::set<std::string> expected = before;
      expected.insert(c.named);
      EXPECT_EQ(entries(), expected);  // no temporary file in any folder
      EXPECT_TRUE(collector.failures().empty());
    }
  }
  // A loop is refused as such.
  fs::remove_all("out");
  fs::create_directories("out");
  fs::create_symlink("doc.json", "out/doc.json");
  FileFailureCollector collector;
  bool saved = true;
  save("out/doc.json", {{"new", 2}}, saved);
  ASSERT_FALSE(collector.failures().empty());
  EXPECT_EQ(collector.failures().front().step, FileStep::kResolve);
  EXPECT_EQ(collector.failures().front().code, ELOOP);
}

// Owner and group carry over where the process may give them (root may); where it may not
// give the owner, the save still succeeds, the group is given alone (as to a group the
// process belongs to) and the mode is kept all the same.
TEST_F(DurableSaveTest, AReplacedDocumentKeepsItsOwnerGroupAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file another owner needs root";
  struct Case {
    const char* name;
    uid_t owner;
    gid_t group;
    mode_t mode;
    int ownerFault;  // injected into the owner step, 0 for none
    bool ownerKept;
  };
  const Case cases[] = {
      {"another account", 12345, 12346, 0640, 0, true},
      {"another group only", 0, 12346, 0604, 0, true},
      {"the process's own", 0, 0, 0600, 0, true},
      {"an owner the process may not give", 12345, 12346, 0640, EPERM, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("doc.json", "{}");
    ASSERT_EQ(::chown("doc.json", c.owner, c.group), 0);
    ASSERT_EQ(::chmod("doc.json", c.mode), 0);
    bool saved = false;
    {
      std::optional<InjectedFileFault> fault;
      if (c.ownerFault != 0) fault.emplace(FileStep::kSetOwner, c.ownerFault);
      save("doc.json", {{"new", 2}}, saved);
    }
    EXPECT_TRUE(saved);
    EXPECT_EQ(readFile("doc.json"), "{\n    \"new\": 2\n}\n");
    const struct stat status = statusOf("doc.json");
    EXPECT_EQ(status.st_uid, c.ownerKept ? c.owner : ::geteuid());
    EXPECT_EQ(status.st_gid, c.group);
    EXPECT_EQ(status.st_mode & 07777, c.mode);
    EXPECT_EQ(entries(), std::set<std::string>{"doc.json"});
  }
  // Any other refusal to set the owner is a failed save.
  writeFile("doc.json", "{}");
  ASSERT_EQ(::chown("doc.json", 12345, 12346), 0);
  FileFailureCollector collector;
  InjectedFileFault fault(FileStep::kSetOwner, EIO);
  bool saved = true;
  save("doc.json", {{"new", 2}}, saved);
  EXPECT_FALSE(saved);
  EXPECT_EQ(readFile("doc.json"), "{}");
  EXPECT_EQ(entries(), std::set<std::string>{"doc.json"});
  ASSERT_FALSE(collector.failures().empty());
  EXPECT_EQ(collector.failures().back().step, FileStep::kSetOwner);
}

// A temporary name already taken costs the save nothing: a child forked after this thread drew
// its first name draws the same names next, and one such name holds a file of the child's.
// The save creates its temporary file under another name, and the child's file, locked as a
// live save holds its own, stays.
TEST_F(DurableSaveTest, ATakenTemporaryNameIsPassedOver) {
  writeFile("doc.json", "{}");
  ASSERT_TRUE(saveJsonFile("doc.json", {{"first", 1}}));  // the engine is seeded by now
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string name = paramtrans::files::temporaryName("./.doc.json.", false);
    const bool told =
        ::write(pipeEnds[1], name.data(), name.size()) == static_cast<ssize_t>(name.size());
    ::_exit(told ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  char buffer[256];
  const ssize_t length = ::read(pipeEnds[0], buffer, sizeof buffer);
  ::close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_GT(length, 0);
  const std::string taken(buffer, static_cast<size_t>(length));
  writeFile(taken, "the child's");

  // The save writes under another name and leaves the taken file as it is while it writes;
  // having replaced its document it removes that file, which no save under way holds.
  std::set<std::string> whileWriting;
  std::string takenWhileWriting;
  paramtrans::files::FileStepAction look(FileStep::kWrite, [&] {
    whileWriting = entries();
    takenWhileWriting = readFile(taken);
  });
  ASSERT_TRUE(saveJsonFile("./doc.json", {{"new", 2}}));
  EXPECT_EQ(readFile("doc.json"), "{\n    \"new\": 2\n}\n");
  EXPECT_EQ(takenWhileWriting, "the child's");
  EXPECT_EQ(whileWriting.size(), 3u);
  EXPECT_EQ(entries(), (std::set<std::string>{"doc.json"}));
}

// A replace gives the name a new file: another hard link to the old one keeps the old text.
TEST_F(DurableSaveTest, AnotherHardLinkKeepsTheOldText) {
  writeFile("doc.json", "{}");
  fs::create_hard_link("doc.json", "second.json");
  ASSERT_TRUE(saveJsonFile("doc.json", {{"new", 2}}));
  EXPECT_EQ(readFile("doc.json"), "{\n    \"new\": 2\n}\n");
  EXPECT_EQ(readFile("second.json"), "{}");
  EXPECT_EQ(entries(), (std::set<std::string>{"doc.json", "second.json"}));
}

namespace {

// Files that are not regular files, made in the test's folder: a FIFO, a device (the same
// device as /dev/null, as mknod makes it), a socket, and a symbolic link to each. Devices can
// only be made by root; without that right they are left out.
struct OddFile {
  std::string path;
  const char* reason;  // what a failure on it says it is
};

std::vector<OddFile> makeOddFiles() {
  std::vector<OddFile> made;
  fs::create_directories("odd");
  if (::mkfifo("odd/fifo", 0666) == 0) made.push_back({"odd/fifo", "is a FIFO"});
  if (::mknod("odd/device", S_IFCHR | 0666, makedev(1, 3)) == 0) {
    made.push_back({"odd/device", "is a device"});
  }
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", "odd/socket");
  if (listener >= 0 &&
      ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    made.push_back({"odd/socket", "is a socket"});
  }
  if (listener >= 0) ::close(listener);
  const size_t kinds = made.size();
  for (size_t i = 0; i < kinds; ++i) {
    const std::string link = made[i].path + "-link";
    fs::create_symlink(fs::path(made[i].path).filename(), link);
    made.push_back({link, made[i].reason});
  }
  return made;
}

}  // namespace

// A document that is no regular file is opened without waiting and not read, and its failure
// says what it is: a FIFO without a writer does not hang the call, /dev/zero does not fill the
// memory. Regular files behind a link are read as before.
TEST_F(PosixFileFailureTest, OnlyARegularFileIsRead) {
  std::vector<OddFile> odd = makeOddFiles();
  fs::create_symlink("/dev/zero", "odd/zero-link");
  odd.push_back({"odd/zero-link", "is a device"});
  for (const OddFile& file : odd) {
    SCOPED_TRACE(file.path);
    FileFailureCollector collector;
    std::string text = "kept";
    EXPECT_FALSE(paramtrans::files::readWholeFile(file.path, text));
    EXPECT_EQ(text, "kept");
    ASSERT_EQ(collector.failures().size(), 1u);
    EXPECT_EQ(collector.failures()[0].step, FileStep::kOpen);
    EXPECT_EQ(collector.failures()[0].reason, file.reason);
  }
  writeFile("regular.json", "{}");
  fs::create_symlink("regular.json", "regular-link.json");
  std::string text;
  EXPECT_TRUE(paramtrans::files::readWholeFile("regular-link.json", text));
  EXPECT_EQ(text, "{}");
}

// A save over a file that is no regular file, or over a link to one, fails and leaves it as it
// was: the node keeps its kind and (a device) its numbers; no temporary file is left.
TEST_F(DurableSaveTest, ASaveNeverReplacesAFileThatIsNotRegular) {
  const std::vector<OddFile> odd = makeOddFiles();
  ASSERT_FALSE(odd.empty());
  const std::set<std::string> before = entries();
  for (const OddFile& file : odd) {
    SCOPED_TRACE(file.path);
    const struct stat was = statusOf(file.path);
    FileFailureCollector collector;
    bool saved = true;
    EXPECT_EQ(save(file.path, {{"new", 2}}, saved), "save " + file.path + " failed!\n");
    EXPECT_FALSE(saved);
    const struct stat is = statusOf(file.path);
    EXPECT_EQ(is.st_ino, was.st_ino);
    EXPECT_EQ(is.st_mode, was.st_mode);
    EXPECT_EQ(is.st_rdev, was.st_rdev);
    ASSERT_FALSE(collector.failures().empty());
    EXPECT_EQ(collector.failures().back().reason, file.reason);
  }
  EXPECT_EQ(entries(), before);
}

// The calls that make a save durable are made, in order: the temporary file is flushed before
// it is moved over the document, and the folder after that. Reporting the steps done without
// making them fails here.
TEST_F(DurableSaveTest, TheTemporaryFileIsFlushedBeforeTheMoveAndTheFolderAfterIt) {
  for (const bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "existing document" : "new document");
    if (exists) writeFile("doc.json", "{}");
    paramtrans::files::FileCallRecorder recorder;
    ASSERT_TRUE(saveJsonFile("doc.json", {{"new", 2}}));
    const std::vector<paramtrans::files::FileCall>& calls = recorder.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].step, FileStep::kFlush);
    EXPECT_TRUE(paramtrans::files::isTemporaryNameOf(calls[0].path, "doc.json")) << calls[0].path;
    EXPECT_EQ(calls[1].step, FileStep::kReplace);
    EXPECT_EQ(calls[1].path, "doc.json");
    EXPECT_EQ(calls[2].step, FileStep::kFlushFolder);
    EXPECT_EQ(calls[2].path, ".");
    fs::remove("doc.json");
  }
}
