// The command-line driver run as a process: its exit status, what it says on standard error,
// and that it writes nothing where nothing may be written.
#if !defined(_WIN32)
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fcntl.h>
#endif
#include <cstdlib>
#include <cstring>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driverRun.h"
#include "paramtrans/paramtrans.h"
#include "testSupport.h"

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::documentPath;
using testing_support::examplesPath;
using testing_support::FileError;
using testing_support::readFile;
using testing_support::systemReason;
using testing_support::TempDirTest;
using testing_support::writeFile;
using testing_support::writeJson;

namespace {

using testing_support::Lines;

// One mistake of each kind the count takes in (an unknown key, a shadowed key, an unknown
// rank, a list child of the wrong kind, a node without a value, an unknown word, an "Enable"
// that is not a boolean), and two harmless findings it leaves out (a parameter never used, a
// child overwritten by a later one of the same rank).
const char kSevenMistakes[] = R"({"Version": "Paper",
 "Comments": {},
 "General": {"MergeDistance": {"ValueType": "DOUBLE", "Value": "150"},
             "MergeType": {"ValueType": "ENUM", "Value": "same type"},
             "Thinkness": {"Value": 1.6}},
 "general": {},
 "DRC": {"Island": {"Enable": true, "Size": {"ValueType": "ARRAY",
           "Array": [{"Value": 10, "Rank": "critical"}, {"Value": 20, "Rank": "Critcal"}]}},
         "Space": {"Enable": true, "Minimum": {"ValueType": "ARRAY",
           "Array": [{"Value": 10}, {"Value": 20, "Rank": "DEFAULT"},
                     {"ValueType": "BOOL", "Value": true}]}}},
 "Line": {"MaxWidth": {"Enable": "true", "Ratio": {"ValueType": "ARRAY", "Array": []}}}})";

const char kNotJson[] = "{\n \"Version\": ";
const char kNotJsonError[] =
    "paramtrans: error: [json.exception.parse_error.101] parse error at line 2, column 13: syntax "
    "error while parsing value - unexpected end of input; expected '[', '{', or a literal";
// This is well-formed JSON, so parsing succeeds and it is the translation that stops, on finding 5
// where it looks for an object's members.
const char kIslandIsANumber[] = R"({"Version": "Paper", "DRC": {"Island": 5}})";
// The library gives this same text whichever value has the wrong type, and it names no place. The
// cases that expect it therefore also expect a note with the path to the value.
const char kNotSearchableError[] =
    "paramtrans: error: [json.exception.invalid_iterator.207] cannot use key() for non-object "
    "iterators";

class DriverTest : public testing_support::DriverRunTest {
 protected:
  // Beside in/ and out/, paper.json is the Paper example.
  void SetUp() override {
    // The base goes first because it creates the temporary folder that the copy goes into.
    DriverRunTest::SetUp();
    fs::copy_file(examplesPath("userconfig/paper.json"), dir() / "paper.json");
  }

  // Empty output gives no lines, so an expected {} means that nothing at all was said. A last line
  // without its line break carries a mark and so fails the comparison.
  Lines errLines() { return linesOf(err()); }

  std::string whereTheLogIs() const {
    return "paramtrans: the log is " + (dir() / "DebugMessage" / "Quarvel.log").string();
  }
  bool logged() const { return fs::exists(dir() / "DebugMessage"); }
  std::set<std::string> entries(const std::string& folder) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir() / folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  // The settings documents of a folder, byte for byte.
  std::string documents(const std::string& folder) const {
    return readFile(path(folder + "/PCBOnlineSettings.json")) + "\n--\n" +
           readFile(path(folder + "/PCBLearnSettings.json"));
  }
  // The example settings with one member of the wrong type.
  // The example settings, the inspect document with a first member of arrays that take it to
  // levels deep.
  void writeDeepSettings(const std::string& folder, int levels) {
    fs::create_directories(dir() / folder);
    const int arrays = levels - 1;
    writeFile(path(folder + "/PCBOnlineSettings.json"),
              "{\"Deep\": " + std::string(arrays, '[') + std::string(arrays, ']') + "," +
                  readFile(examplesPath("settings/PCBOnlineSettings.json")).substr(1));
    fs::copy_file(examplesPath("settings/PCBLearnSettings.json"),
                  dir() / folder / "PCBLearnSettings.json");
  }

  void writeStoppedSettings(const std::string& folder) {
    fs::create_directories(dir() / folder);
    json online = testing_support::readJson(examplesPath("settings/PCBOnlineSettings.json"));
    online["CirclePadDetector"]["maxSizeEnable"] = "yes";
    writeJson(path(folder + "/PCBOnlineSettings.json"), online);
    fs::copy_file(examplesPath("settings/PCBLearnSettings.json"),
                  dir() / folder / "PCBLearnSettings.json");
  }
};

const std::set<std::string> kBothDocuments = {"PCBLearnSettings.json", "PCBOnlineSettings.json"};

#if !defined(_WIN32)
// A socket's node at a relative path, left when the socket is closed.
void makeSocket(const std::string& name) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, name.c_str(), sizeof address.sun_path - 1);
  EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(fd);
}
#endif

}  // namespace

// Wrong usage: the reason, then the synopsis (not the whole help); an unknown option in one
// line.
TEST_F(DriverTest, UsageErrors) {
  const std::string translation =
      "a translation takes 3 operands (USER_CONFIG SETTINGS_DIR "
      "OUTPUT_DIR), got ";
  const std::string explain =
      "--explain takes 2 or 3 operands (USER_CONFIG SETTINGS_DIR "
      "[OUTPUT_DIR]), got ";
  const std::string alone = "--help, --version, --check, --explain, --diff and --schema go alone";
  const struct {
    const char* arguments;
    std::string error;  // the whole of standard error, or the reason before the synopsis
    bool oneLine;
  } cases[] = {
      {"--frob paper.json in out", "paramtrans: unknown option '--frob'; see 'paramtrans --help'\n",
       true},
      {"paper.json in out -x", "paramtrans: unknown option '-x'; see 'paramtrans --help'\n", true},
      {"--check --frob paper.json in",
       "paramtrans: unknown option '--frob'; see 'paramtrans --help'\n", true},
      {"--schema steel", "paramtrans: --schema takes copper or paper, not \"steel\"\n", true},
      {"", translation + "0 operands", false},
      {"a", translation + "1 operand", false},
      {"a b", translation + "2 operands", false},
      {"a b c d", translation + "4 operands", false},
      {"--check paper.json", "--check takes 2 operands (USER_CONFIG SETTINGS_DIR), got 1 operand",
       false},
      {"--check paper.json in out",
       "--check takes 2 operands (USER_CONFIG SETTINGS_DIR), got 3 operands", false},
      {"--check --explain paper.json in", alone, false},
      {"--json paper.json in out", "--json goes with --explain, --check or --diff", false},
      {"--sarif paper.json in out", "--sarif goes with --check, without --json", false},
      {"--check --json --sarif paper.json in", "--sarif goes with --check, without --json", false},
      {"--strict --explain paper.json in", "--strict goes with a translation or --check", false},
      {"--version 1", "--version takes no operand, got 1 operand", false},
      {"--explain", explain + "0 operands", false},
      {"--explain a b c d", explain + "4 operands", false},
      {"--schema copper paper",
       "--schema takes at most one operand (copper or paper), got 2 operands", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(run(c.arguments), 64);
    if (c.oneLine) {
      EXPECT_EQ(err(), c.error);
    } else {
      const Lines lines = errLines();
      ASSERT_EQ(lines.size(), 9u) << err();
      EXPECT_EQ(lines.front(), "paramtrans: " + c.error);
      EXPECT_EQ(lines[1], "usage: paramtrans [--strict] USER_CONFIG SETTINGS_DIR OUTPUT_DIR");
      EXPECT_EQ(lines.back(), "see 'paramtrans --help'");
    }
    EXPECT_EQ(out(), "");
    EXPECT_FALSE(logged());
    EXPECT_TRUE(entries("out").empty());
  }
}

TEST_F(DriverTest, VersionIsTheProjectVersion) {
  // The public header and the build each state the version, and this holds them together.
  EXPECT_EQ(std::string(PARAMTRANS_VERSION_STRING), PARAMTRANS_PROJECT_VERSION);
  // The three numbers are joined again, so that 1, 2 and 3 must go with "1.2.3"; raising the
  // string without its parts fails here.
  EXPECT_EQ(std::to_string(PARAMTRANS_VERSION_MAJOR) + "." +
                std::to_string(PARAMTRANS_VERSION_MINOR) + "." +
                std::to_string(PARAMTRANS_VERSION_PATCH),
            PARAMTRANS_VERSION_STRING);
  EXPECT_EQ(run("--version"), 0);
  EXPECT_EQ(out(), std::string("paramtrans ") + PARAMTRANS_PROJECT_VERSION + "\n");
  EXPECT_EQ(err(), "");
}

TEST_F(DriverTest, HelpNamesEveryModeAndExitStatus) {
  EXPECT_EQ(run("--help"), 0);
  const std::string help = out();
  EXPECT_EQ(help.rfind("usage: paramtrans [--strict] USER_CONFIG SETTINGS_DIR OUTPUT_DIR\n", 0),
            0u);
  for (const char* text :
       {"paramtrans --check [--strict] [--json | --sarif] USER_CONFIG SETTINGS_DIR\n",
        "paramtrans --explain [--json] USER_CONFIG SETTINGS_DIR [OUTPUT_DIR]\n",
        "paramtrans --diff [--json] BEFORE_DIR AFTER_DIR\n", "paramtrans --schema copper|paper\n",
        "paramtrans --version | --help\n",
        "a SETTINGS_DIR that does not exist or\nis no folder is refused", "exit status: 0 ",
        "\n             1 ", "\n             2 ", "\n             3 ", "\n             4 ",
        "\n             64 "}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(err(), "");
  EXPECT_FALSE(logged());
}

// An output document as the driver names it: as the library's "save ... failed!" line does,
// then, where the system was given another spelling (POSIX), that one.
std::string savedName(const std::string& folder, const std::string& name) {
#if defined(_WIN32)
  return documentPath(folder, name);
#else
  return folder + "\\\\" + name + " (" + documentPath(folder, name) + ")";
#endif
}

// Exit 1: a line for each cause, naming the file and the system's reason, then the log; when
// one document was saved and the other not, which.
TEST_F(DriverTest, NotWrittenNamesEachCauseThenTheLog) {
  const struct {
    const char* name;
    std::function<void()> prepare;
    const char* arguments;
    Lines causes;
    const char* folder;                 // the output folder afterwards
    std::set<std::string> folderHolds;  // its entries
    const char* printed;                // the library's own lines on standard output
  } cases[] = {
      {"missing user config",
       [] {},
       "missing.json in out",
       {"paramtrans: missing.json: " + systemReason(FileError::kNotFound)},
       "out",
       {},
       ""},
      {"a user config that is a folder",
       [this] { fs::create_directory(dir() / "folder.json"); },
       "folder.json in out",
       {"paramtrans: folder.json: " + systemReason(FileError::kIsAFolder)},
       "out",
       {},
       ""},
      {"a path after --",
       [] {},
       "-- -paper.json in out",
       {"paramtrans: -paper.json: " + systemReason(FileError::kNotFound)},
       "out",
       {},
       ""},
      {"missing output folder",
       [] {},
       "paper.json in nothere",
       {"paramtrans: the output folder nothere does not exist"},
       "out",
       {},
       "save nothere\\\\PCBOnlineSettings.json failed!\n"
       "save nothere\\\\PCBLearnSettings.json failed!\n"},
      {"an output folder that is a file",
       [this] { writeFile(path("afile"), "kept"); },
       "paper.json in afile",
       {"paramtrans: the output folder afile is a file, not a folder"},
       "out",
       {},
       "save afile\\\\PCBOnlineSettings.json failed!\nsave afile\\\\PCBLearnSettings.json "
       "failed!\n"},
      {"one of two documents",
       [this] { fs::create_directory(dir() / "out/PCBOnlineSettings.json"); },
       "paper.json in out",
       {"paramtrans: " + savedName("out", "PCBOnlineSettings.json") + ": " +
            systemReason(FileError::kIsAFolder),
        "paramtrans: note: PCBLearnSettings.json was written to out; PCBOnlineSettings.json was "
        "not"},
       "out",
       kBothDocuments,
       "save out\\\\PCBOnlineSettings.json failed!\n"},
      {"the other of two documents",
       [this] {
         fs::remove_all(dir() / "out");
         fs::create_directories(dir() / "out/PCBLearnSettings.json");
       },
       "paper.json in out",
       {"paramtrans: " + savedName("out", "PCBLearnSettings.json") + ": " +
            systemReason(FileError::kIsAFolder),
        "paramtrans: note: PCBOnlineSettings.json was written to out; PCBLearnSettings.json was "
        "not"},
       "out",
       kBothDocuments,
       "save out\\\\PCBLearnSettings.json failed!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearLog();
    c.prepare();
    EXPECT_EQ(run(c.arguments), 1);
    Lines expected = c.causes;
    expected.push_back(whereTheLogIs());
    EXPECT_EQ(errLines(), expected);
    EXPECT_EQ(out(), c.printed);
    EXPECT_EQ(entries(c.folder), c.folderHolds);
    EXPECT_TRUE(logged());
  }
  EXPECT_FALSE(fs::exists(dir() / "nothere"));  // an output folder is never created
  EXPECT_TRUE(fs::is_directory(dir() / "out/PCBLearnSettings.json"));
  EXPECT_EQ(readFile(path("afile")), "kept");
}

#if !defined(_WIN32)
// Outputs that are neither files nor folders are named by what they are, not by the system's
// reason for a failed open ("No such device or address", "Not a directory"); they stay.
TEST_F(DriverTest, OutputsThatAreNoFilesAreNamedByWhatTheyAre) {
  const struct {
    const char* name;
    std::function<void()> prepare;
    const char* outputDir;
    Lines causes;
    const char* printed;
  } cases[] = {
      {"a FIFO as the output folder",
       [this] { ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0); },
       "fifo",
       {"paramtrans: the output folder fifo is a FIFO, not a folder"},
       "save fifo\\\\PCBOnlineSettings.json failed!\nsave fifo\\\\PCBLearnSettings.json failed!\n"},
      {"a socket as the output folder",
       [] { makeSocket("sock"); },
       "sock",
       {"paramtrans: the output folder sock is a socket, not a folder"},
       "save sock\\\\PCBOnlineSettings.json failed!\nsave sock\\\\PCBLearnSettings.json failed!\n"},
      {"a FIFO as a document",
       [this] { ASSERT_EQ(mkfifo(path("fifos/PCBOnlineSettings.json").c_str(), 0600), 0); },
       "fifos",
       {"paramtrans: " + savedName("fifos", "PCBOnlineSettings.json") +
            " is a FIFO, not a file: it is left as it is",
        "paramtrans: note: PCBLearnSettings.json was written to fifos; PCBOnlineSettings.json "
        "was not"},
       "save fifos\\\\PCBOnlineSettings.json failed!\n"},
      {"a socket as a document",
       [] { makeSocket("socks/PCBLearnSettings.json"); },
       "socks",
       {"paramtrans: " + savedName("socks", "PCBLearnSettings.json") +
            " is a socket, not a file: it is left as it is",
        "paramtrans: note: PCBOnlineSettings.json was written to socks; PCBLearnSettings.json "
        "was not"},
       "save socks\\\\PCBLearnSettings.json failed!\n"},
  };
  fs::create_directory(dir() / "fifos");
  fs::create_directory(dir() / "socks");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearLog();
    c.prepare();
    EXPECT_EQ(run(std::string("paper.json in ") + c.outputDir), 1);
    Lines expected = c.causes;
    expected.push_back(whereTheLogIs());
    EXPECT_EQ(errLines(), expected);
    EXPECT_EQ(out(), c.printed);
  }
  EXPECT_TRUE(fs::is_fifo(dir() / "fifo"));
  EXPECT_TRUE(fs::is_socket(dir() / "sock"));
  EXPECT_TRUE(fs::is_fifo(dir() / "fifos/PCBOnlineSettings.json"));
  EXPECT_TRUE(fs::is_socket(dir() / "socks/PCBLearnSettings.json"));
}
#endif

// A settings folder that does not exist or is no folder is refused in every mode: the library
// would give both documents their defaults and the run would write those over the output's
// own. Nothing is read, written or logged. A folder that the library reaches under another
// spelling is a folder.
TEST_F(DriverTest, ASettingsFolderThatIsNoFolderIsRefused) {
  writeFile(path("afile"), "{}");
  fs::create_directory(dir() / "typo");
#if !defined(_WIN32)
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  makeSocket("sock");
#endif
  // Tuned documents in the output folder, which a run from defaults would replace.
  writeStoppedSettings("out");
  const std::string tuned = documents("out");
  const struct {
    const char* settingsDir;
    const char* line;
  } cases[] = {
    {"typo/setings", "paramtrans: the settings folder typo/setings does not exist"},
    {"afile", "paramtrans: the settings folder afile is a file, not a folder"},
#if !defined(_WIN32)
    {"fifo", "paramtrans: the settings folder fifo is a FIFO, not a folder"},
    {"sock", "paramtrans: the settings folder sock is a socket, not a folder"},
#endif
  };
  for (const auto& c : cases) {
    for (const std::string mode : {"", "--check ", "--explain ", "--explain --json "}) {
      SCOPED_TRACE(mode + c.settingsDir);
      EXPECT_EQ(run(mode + "paper.json " + c.settingsDir + (mode == "--check " ? "" : " out")), 1);
      EXPECT_EQ(errLines(), Lines{c.line});
      if (mode == "--explain --json ") {
        json report;
        ASSERT_NO_THROW(report = json::parse(out()));
        EXPECT_EQ(report["translation"]["error"], std::string(c.line).substr(12));
      } else {
        EXPECT_EQ(out(), "");
      }
      EXPECT_EQ(documents("out"), tuned);
      EXPECT_EQ(entries("out"), kBothDocuments);
      EXPECT_FALSE(logged());
    }
  }
  // The library itself keeps reading a missing folder as one without documents.
  EXPECT_TRUE(transParamsToSettings("paper.json", "typo/setings", "typo"));
  EXPECT_EQ(entries("typo"), kBothDocuments);
  clearLog();

  // The folder as the library reads its name: backslashes are separators.
#if defined(_WIN32)
  const std::string folder = "in\\\\";  // cmd.exe passes backslashes as they are
#else
  const std::string folder = "'in\\\\'";
#endif
  EXPECT_EQ(run("paper.json " + folder + " out"), 0);
  EXPECT_EQ(err(), "");
  EXPECT_EQ(run("--check paper.json " + folder), 0);
  EXPECT_EQ(err(), "");
#if !defined(_WIN32)
  // The library looks for a settings document under the path as given only: a folder that
  // only the GB2312 spelling of a UTF-8 name (设置) reaches gives it no documents, so it is
  // refused as one that does not exist, and the line names the spelling that exists.
  fs::create_directory(dir() / "\xC9\xE8\xD6\xC3");
  for (const char* name : {"PCBOnlineSettings.json", "PCBLearnSettings.json"}) {
    fs::copy_file(dir() / "in" / name, dir() / "\xC9\xE8\xD6\xC3" / name);
  }
  EXPECT_EQ(run("paper.json \xE8\xAE\xBE\xE7\xBD\xAE out"), 1);
  EXPECT_EQ(err(),
            "paramtrans: the settings folder \xE8\xAE\xBE\xE7\xBD\xAE does not exist (settings "
            "documents are looked for under the path as given only, not under its GB2312 "
            "spelling \xC9\xE8\xD6\xC3, which exists)\n");
#endif
}

// A log that cannot be written is one warning, in every run that calls the library, and no
// line then names a log; the run's documents and status are what they would be with the log.
TEST_F(DriverTest, ALogThatCannotBeWrittenIsOneWarning) {
  const std::string log = (dir() / "DebugMessage" / "Quarvel.log").string();
  const struct {
    const char* name;
    std::function<void()> prepare;
    const char* why;
  } cases[] = {
      {"DebugMessage is a file", [this] { writeFile(path("DebugMessage"), "kept"); },
       " (DebugMessage is a file, not a folder)"},
      {"the log is a folder",
       [this] { fs::create_directories(dir() / "DebugMessage" / "Quarvel.log"); },
       " (DebugMessage/Quarvel.log is a folder)"},
  };
  const struct {
    const char* arguments;
    int status;
    Lines causes;
  } runs[] = {
      {"paper.json in out", 0, {}},
      {"--explain paper.json in out", 0, {}},
      {"paper.json in nothere", 1, {"paramtrans: the output folder nothere does not exist"}},
      {"island.json in out",
       2,
       {kNotSearchableError,
        "paramtrans: note: in the user config island.json, \"DRC\" / \"Island\" is a number "
        "where an object must be (at line 1, column 40)",
        "paramtrans: note: nothing was written"}},
  };
  writeFile(path("island.json"), kIslandIsANumber);
  for (const auto& c : cases) {
    c.prepare();
    for (const auto& r : runs) {
      SCOPED_TRACE(std::string(c.name) + ": " + r.arguments);
      for (const std::string& name : entries("out")) fs::remove(dir() / "out" / name);
      EXPECT_EQ(run(r.arguments), r.status);
      Lines expected = r.causes;
      expected.push_back("paramtrans: warning: the log " + log + " could not be written" + c.why);
      EXPECT_EQ(errLines(), expected);
      EXPECT_EQ(entries("out"), r.status == 0 ? kBothDocuments : std::set<std::string>());
    }
    fs::remove_all(dir() / "DebugMessage");
  }
}

#if !defined(_WIN32)
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PARAMTRANS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PARAMTRANS_SANITIZED 1
#endif
#endif
// Memory that runs out, at any point of a run, is exit 2 with "out of memory": never an abort
// (the JSON library's destructors allocate inside noexcept, and a document destroyed for want
// of memory would end the process). The driver runs under address-space limits from one at
// which it translates down to one at which it cannot start, with a user config large enough
// that the limits fall in the middle of its parse, its translation and its explanation.
TEST_F(DriverTest, OutOfMemoryIsExitTwoNeverAnAbort) {
#if defined(PARAMTRANS_SANITIZED)
  GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#else
  json config = testing_support::readJson(examplesPath("userconfig/paper.json"));
  std::function<void(json&)> widen = [&widen](json& value) {
    for (auto& [key, member] : value.items()) {
      if (key == "Array" && member.is_array() && !member.empty()) {
        member = json(std::vector<json>(500, member[0]));
      } else if (member.is_structured()) {
        widen(member);
      }
    }
  };
  widen(config);
  writeJson(path("wide.json"), config);
  config["DRC"]["Island"] = 5;  // stops the translation: the error is explained after it
  writeJson(path("stuck.json"), config);

  const struct {
    const char* arguments;
    int status;  // with room enough
  } cases[] = {
      {"stuck.json in out", 2},
      {"wide.json in out", 0},
      {"--explain --json stuck.json in", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto runWithin = [&](long kilobytes) {
      return testing_support::runCommand("ulimit -v " + std::to_string(kilobytes) + " && exec " +
                                         PARAMTRANS_DRIVER_PATH + " " + c.arguments +
                                         " >stdout.txt 2>stderr.txt");
    };
    // The least limit found, doubling, at which the run has all the room it needs.
    long enough = 16 * 1024;
    while (enough < 16 * 1024 * 1024 &&
           (runWithin(enough) != c.status || err().find("out of memory") != std::string::npos)) {
      enough *= 2;
    }
    ASSERT_LT(enough, 16 * 1024 * 1024) << err();
    size_t outOfMemory = 0;
    for (long step = 1; step <= 16; ++step) {
      const long limit = enough * (16 - step) / 16 + 4 * 1024;
      SCOPED_TRACE(limit);
      const int status = runWithin(limit);
      const std::string error = err();
      if (status == 127 &&
          error.find("error while loading shared libraries") != std::string::npos) {
        continue;  // too little to start: the system's loader says so
      }
      EXPECT_TRUE(status == c.status || status == 2) << status << "\n" << error;
      if (error.find("out of memory explaining the run") != std::string::npos) {
        EXPECT_EQ(status, 0) << error;  // written, without all its warnings
      } else if (error.find("out of memory") != std::string::npos) {
        ++outOfMemory;
        EXPECT_EQ(status, 2) << error;
        // One error line, the first.
        EXPECT_EQ(error.rfind("paramtrans: error: ", 0), 0u) << error;
        EXPECT_EQ(error.find("paramtrans: error: ", 1), std::string::npos) << error;
      }
      // A document written before memory ran out is whole; no temporary file is left.
      for (const std::string& name : entries("out")) {
        EXPECT_TRUE(kBothDocuments.count(name)) << name;
        EXPECT_NO_THROW(json::parse(readFile(path("out/" + name)))) << name;
      }
      // With too little room kept for a report, the error line is all.
      if (std::string(c.arguments).rfind("--explain --json", 0) == 0 &&
          error != "paramtrans: error: out of memory\n") {
        EXPECT_NO_THROW(json::parse(out())) << error;
      }
      for (const std::string& name : entries("out")) fs::remove(dir() / "out" / name);
    }
    EXPECT_GT(outOfMemory, 0u);
  }
#endif
}
#endif

// POSIX permission bits, made with chmod: Windows has none (a read-only document of its own is
// in the Windows table).
#if !defined(_WIN32)
// Permission bits stop neither reads nor writes of the superuser: there, this is skipped.
TEST_F(DriverTest, NotWrittenForWantOfPermission) {
  writeFile(path("probe"), "");
  chmod(path("probe").c_str(), 0);
  const int probe = open(path("probe").c_str(), O_RDONLY);
  if (probe >= 0) {
    close(probe);
    GTEST_SKIP() << "permission bits do not stop this user (the superuser): nothing to test";
  }
  fs::copy_file(dir() / "paper.json", dir() / "secret.json");
  chmod(path("secret.json").c_str(), 0);
  fs::create_directory(dir() / "locked");
  chmod(path("locked").c_str(), 0555);
  const struct {
    const char* arguments;
    Lines causes;
  } cases[] = {
      {"secret.json in out", {"paramtrans: secret.json: Permission denied"}},
      {"paper.json in locked",
       {"paramtrans: locked/PCBOnlineSettings.json: Permission denied",
        "paramtrans: locked/PCBLearnSettings.json: Permission denied"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(run(c.arguments), 1);
    Lines expected = c.causes;
    expected.push_back(whereTheLogIs());
    EXPECT_EQ(errLines(), expected);
    EXPECT_TRUE(entries("out").empty());
    EXPECT_TRUE(entries("locked").empty());
  }

  // A working folder that may not be written holds no log: one warning, no log line. What the
  // driver prints goes to files made before.
  clearLog();
  chmod(dir().c_str(), 0555);
  EXPECT_EQ(run("paper.json in out"), 0);
  EXPECT_EQ(run("paper.json in nothere"), 1);
  chmod(dir().c_str(), 0755);
  EXPECT_EQ(errLines(), (Lines{"paramtrans: the output folder nothere does not exist",
                               "paramtrans: warning: the log " +
                                   (dir() / "DebugMessage" / "Quarvel.log").string() +
                                   " could not be written"}));
  EXPECT_FALSE(logged());
}
#endif

// Exit 0: a warning for each settings document that fell back to defaults, and one line that
// counts the user config's mistakes; the run writes and logs exactly what the library's own
// call does.
TEST_F(DriverTest, WrittenWithWarningsOfEachFallback) {
  const std::string explain = testing_support::commandPath(PARAMTRANS_DRIVER_PATH) + " --explain ";
  // The paths that need quoting, as the system's shell quotes them in the suggested command.
#if defined(_WIN32)
  const std::string quotedPaths = "\"my user's.json\" \"the settings\"";
#else
  const std::string quotedPaths = "'my user'\\''s.json' 'the settings'";
#endif
  const struct {
    const char* name;
    std::function<void()> prepare;
    std::string userConfig;
    std::string settingsDir;
    std::string arguments;  // as given to the shell
    Lines warnings;
  } cases[] = {
      {"the examples: only harmless findings", [] {}, "paper.json", "in", "paper.json in out", {}},
      {"an empty settings folder",
       [this] { fs::create_directory(dir() / "empty"); },
       "paper.json",
       "empty",
       "paper.json empty out",
       {"paramtrans: warning: " + documentPath("empty", "PCBOnlineSettings.json") +
            " was not found; its defaults are used",
        "paramtrans: warning: " + documentPath("empty", "PCBLearnSettings.json") +
            " was not found; its defaults are used"}},
      {"a document that is not JSON",
       [this] {
         fs::create_directory(dir() / "broken");
         fs::copy_file(dir() / "in/PCBOnlineSettings.json",
                       dir() / "broken/PCBOnlineSettings.json");
         writeFile(path("broken/PCBLearnSettings.json"), "{\n  \"a\": [1,\n  }");
       },
       "paper.json",
       "broken",
       "paper.json broken out",
       {"paramtrans: warning: " + documentPath("broken", "PCBLearnSettings.json") +
        " is not valid JSON (at line 3, column 3); its defaults are used"}},
      {"a document in UTF-16, as a user config is told",
       [this] {
         fs::create_directory(dir() / "utf16");
         fs::copy_file(dir() / "in/PCBLearnSettings.json", dir() / "utf16/PCBLearnSettings.json");
         writeFile(path("utf16/PCBOnlineSettings.json"), std::string("\xFF\xFE{\0}\0", 6));
       },
       "paper.json",
       "utf16",
       "paper.json utf16 out",
       {"paramtrans: warning: " + documentPath("utf16", "PCBOnlineSettings.json") +
        " is UTF-16 text, which is not read: save it as UTF-8; its defaults are used"}},
      {"a document nested to the limit",
       [this] { writeDeepSettings("limit", 10000); },
       "paper.json",
       "limit",
       "paper.json limit out",
       {}},
      {"a document nested deeper",
       [this] { writeDeepSettings("deeper", 10001); },
       "paper.json",
       "deeper",
       "paper.json deeper out",
       {"paramtrans: warning: " + documentPath("deeper", "PCBOnlineSettings.json") +
        " nests arrays and objects deeper than 10000 levels (at line 1, column 10009); its defaults "
        "are used"}},
      {"a document that stops part-way",
       [this] { writeStoppedSettings("stopped"); },
       "paper.json",
       "stopped",
       "paper.json stopped out",
       {"paramtrans: warning: " + documentPath("stopped", "PCBOnlineSettings.json") +
        ": reading stopped at "
        "\"CirclePadDetector.maxSizeEnable\": [json.exception.type_error.302] type must be number, "
        "but is string; the members after it take their defaults"}},
      {"a document that is a folder",
       [this] {
         fs::create_directories(dir() / "odd/PCBOnlineSettings.json");
         fs::copy_file(dir() / "in/PCBLearnSettings.json", dir() / "odd/PCBLearnSettings.json");
       },
       "paper.json",
       "odd",
       "paper.json odd out",
       {"paramtrans: warning: " + documentPath("odd", "PCBOnlineSettings.json") + ": " +
        systemReason(FileError::kIsAFolder) + "; its defaults are used"}},
      {"a \"$schema\" member for an editor is no mistake",
       [this] {
         writeFile(path("schema.json"),
                   R"({"$schema": "./paper.schema.json", "Version": "Paper"})");
       },
       "schema.json",
       "in",
       "schema.json in out",
       {}},
      {"seven mistakes",
       [this] { writeFile(path("mistakes.json"), kSevenMistakes); },
       "mistakes.json",
       "in",
       "mistakes.json in out",
       {"paramtrans: warning: the user config mistakes.json has 7 mistakes that the translation "
        "skipped; to see them: " +
        explain + "mistakes.json in"}},
      {"one mistake, in paths the shell must quote",
       [this] {
         writeFile(path("my user's.json"), R"({"Version": "Paper", "Comments": {}})");
         fs::create_directory(dir() / "the settings");
       },
       "my user's.json",
       "the settings",
       "\"my user's.json\" \"the settings\" out",
       {"paramtrans: warning: " + documentPath("the settings", "PCBOnlineSettings.json") +
            " was not found; its defaults are used",
        "paramtrans: warning: " + documentPath("the settings", "PCBLearnSettings.json") +
            " was not found; its defaults are used",
        "paramtrans: warning: the user config my user's.json has 1 mistake that the translation "
        "skipped; to see it: " +
            explain + quotedPaths}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    clearLog();
    for (const std::string& name : entries("out")) fs::remove(dir() / "out" / name);
    EXPECT_EQ(run(c.arguments), 0);
    EXPECT_EQ(errLines(), c.warnings);
    EXPECT_EQ(out(), "");
    ASSERT_EQ(entries("out"), kBothDocuments);
    // The same call made directly: the same documents and the same log.
    const std::string written = documents("out");
    const Lines log = logMessages();
    clearLog();
    for (const std::string& name : entries("out")) fs::remove(dir() / "out" / name);
    EXPECT_TRUE(transParamsToSettings(c.userConfig.c_str(), c.settingsDir.c_str(), "out"));
    EXPECT_EQ(documents("out"), written);
    EXPECT_EQ(logMessages(), log);
  }
}

// Translating in place over a document that could not be read whole: a note naming the copy
// that keeps the old document, as it is made, then the document's warning.
TEST_F(DriverTest, InPlaceOverAnUnreadDocumentNamesTheCopyKept) {
  // Here in/ is both the settings folder and the output folder, so the unreadable document is the
  // very file that the run replaces.
  writeFile(path("in/PCBLearnSettings.json"), "{\n  \"a\": [1,\n  }");
  EXPECT_EQ(run("paper.json in in"), 0);
  // The two lines about the learn document lead; the in-place warning about the panel info of
  // the inspect document follows them.
  const Lines lines = errLines();
  // Stops the test if lines are missing, because they are indexed below.
  ASSERT_EQ(lines.size(), 3u) << err();
  // Only the start of this warning is compared; the rest of its wording is left open.
  EXPECT_EQ(lines[2].rfind("paramtrans: warning: " + documentPath("in", "PCBOnlineSettings.json") +
                               ": \"OnlinePanelInfo\" was read",
                           0),
            0u)
      << lines[2];
  EXPECT_EQ(lines[1], "paramtrans: warning: " + documentPath("in", "PCBLearnSettings.json") +
                          " is not valid JSON (at line 3, column 3); its defaults are used");
  const std::string note = "paramtrans: note: " + documentPath("in", "PCBLearnSettings.json") +
                           " could not be read whole; the old document is kept as " +
                           documentPath("in", "PCBLearnSettings.json");
  // The copy's name begins with the document's own path, so the note is compared up to there and
  // the remainder is checked separately.
  ASSERT_EQ(lines[0].compare(0, note.size(), note), 0) << lines[0];
  // The digits differ from run to run, so a pattern stands in for them: ".unread-", eight digits,
  // a hyphen, six digits. regex_match has to cover the whole remainder, so nothing may follow the
  // name.
  EXPECT_TRUE(std::regex_match(lines[0].substr(note.size()), std::regex(R"(\.unread-\d{8}-\d{6})")))
      << lines[0];
  // " is kept as " is 12 characters long; skipping it leaves the copy's path up to the end of the
  // line.
  const std::string copy = lines[0].substr(lines[0].find(" is kept as ") + 12);
  // The copy holds the broken text unchanged, not a repaired or translated version of it.
  EXPECT_EQ(readFile(copy), "{\n  \"a\": [1,\n  }");
}

// Exit 2: the error line as it always was, then notes naming the file and the place.
TEST_F(DriverTest, StoppedKeepsTheErrorLineAndAddsNotes) {
  writeFile(path("bad.json"), kNotJson);
  writeFile(path("deep.json"), std::string(10100, '['));
  writeFile(path("island.json"), kIslandIsANumber);
  writeFile(path("node.json"),
            R"({"Version": "Paper", "DRC": {"Island": {"Enable": true, "Size": "7"}}})");
  writeFile(path("root.json"), "[1, 2]");
  const struct {
    const char* userConfig;
    Lines lines;
  } cases[] = {
      {"bad.json",
       {kNotJsonError,
        "paramtrans: note: the user config bad.json is not valid JSON (at line 2, "
        "column 13); nothing was written"}},
      {"deep.json",
       {"paramtrans: error: [json.exception.parse_error.101] parse error at line 1, column 10001: "
        "syntax error while parsing value - nested deeper than 10000 levels",
        "paramtrans: note: the user config deep.json nests arrays and objects deeper than 10000 "
        "levels (at line 1, column 10001); nothing was written"}},
      {"island.json",
       {kNotSearchableError,
        "paramtrans: note: in the user config island.json, \"DRC\" / \"Island\" is a number where "
        "an object must be (at line 1, column 40)",
        "paramtrans: note: nothing was written"}},
      {"node.json",
       {kNotSearchableError,
        "paramtrans: note: in the user config node.json, \"DRC\" / \"Island\" / \"Size\" is a "
        "string where an object must be (at line 1, column 65)",
        "paramtrans: note: nothing was written"}},
      {"root.json",
       {kNotSearchableError,
        "paramtrans: note: in the user config root.json, the root is an array where an object "
        "must be (at line 1, column 1)",
        "paramtrans: note: nothing was written"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.userConfig);
    EXPECT_EQ(run(std::string(c.userConfig) + " in out"), 2);
    EXPECT_EQ(errLines(), c.lines);
    EXPECT_EQ(out(), "");
    EXPECT_TRUE(entries("out").empty());
  }
}

// --check: translates in memory only; prints the mistakes and says by its status whether
// there are any.
TEST_F(DriverTest, CheckWritesNothingAndCountsByItsStatus) {
  writeFile(path("mistakes.json"), kSevenMistakes);
  writeFile(path("bad.json"), kNotJson);
  writeFile(path("island.json"), kIslandIsANumber);
  fs::create_directory(dir() / "folder.json");
  writeStoppedSettings("stopped");
  fs::create_directories(dir() / "odd/PCBOnlineSettings.json");
  const struct {
    const char* arguments;
    int status;
    size_t mistakes;  // error lines on standard output, "<user config>:L:C: error: <finding>"
    Lines errors;
  } cases[] = {
      {"paper.json in", 0, 0, {}},
      {"mistakes.json in", 3, 7, {}},
      {"missing.json in",
       1,
       0,
       {"paramtrans: missing.json: " + systemReason(FileError::kNotFound)}},
      {"folder.json in", 1, 0, {"paramtrans: folder.json: " + systemReason(FileError::kIsAFolder)}},
      {"bad.json in",
       2,
       0,
       {kNotJsonError,
        "paramtrans: note: the user config bad.json is not valid JSON (at line 2, "
        "column 13); nothing was written"}},
      {"island.json in",
       2,
       0,
       {kNotSearchableError,
        "paramtrans: note: in the user config island.json, \"DRC\" / \"Island\" is a number where "
        "an object must be (at line 1, column 40)",
        "paramtrans: note: nothing was written"}},
      {"mistakes.json stopped",
       3,
       7,
       {"paramtrans: warning: " + documentPath("stopped", "PCBOnlineSettings.json") +
        ": reading stopped at "
        "\"CirclePadDetector.maxSizeEnable\": [json.exception.type_error.302] type must be number, "
        "but is string; the members after it take their defaults"}},
      {"paper.json odd",
       0,
       0,
       {"paramtrans: warning: " + documentPath("odd", "PCBOnlineSettings.json") + ": " +
            systemReason(FileError::kIsAFolder) + "; its defaults are used",
        "paramtrans: warning: " + documentPath("odd", "PCBLearnSettings.json") +
            " was not found; its defaults are used"}},
  };
  const std::string settings = documents("in");
  std::set<std::string> before = entries(".");
  before.insert({"stdout.txt", "stderr.txt"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(run(std::string("--check ") + c.arguments), c.status);
    EXPECT_EQ(errLines(), c.errors);
    const Lines printed = linesOf(out());
    const std::string userConfig =
        std::string(c.arguments).substr(0, std::string(c.arguments).find(' '));
    size_t errors = 0;
    for (const std::string& line : printed) {
      // Harmless findings are warnings, the mistakes errors; each at its line and column.
      std::smatch match;
      ASSERT_TRUE(std::regex_match(
          line, match, std::regex(userConfig + ":[0-9]+:[0-9]+: (error|warning): \".*")))
          << line;
      errors += match[1] == "error";
    }
    EXPECT_EQ(errors, c.mistakes);
    EXPECT_FALSE(logged());
    EXPECT_EQ(entries("."), before);
    EXPECT_TRUE(entries("out").empty());
    EXPECT_EQ(documents("in"), settings);
  }
}

// --explain --json prints one JSON document whatever happens; the library's own lines go to
// standard error in this mode.
TEST_F(DriverTest, ExplainJsonAlwaysPrintsOneDocument) {
  writeFile(path("bad.json"), kNotJson);
  writeFile(path("island.json"), kIslandIsANumber);
  fs::create_directory(dir() / "folder.json");
  fs::create_directories(dir() / "odd/PCBOnlineSettings.json");
  const struct {
    const char* arguments;
    int status;
    bool logs;  // the library was called
    Lines errors;
  } cases[] = {
      {"paper.json in", 0, false, {}},
      {"paper.json in out", 0, true, {}},
      {"paper.json odd", 0, false, {}},
      {"bad.json in",
       2,
       false,
       {kNotJsonError,
        "paramtrans: note: the user config bad.json is not valid JSON (at line 2, "
        "column 13); nothing was written"}},
      {"bad.json in out",
       2,
       false,
       {kNotJsonError,
        "paramtrans: note: the user config bad.json is not valid JSON (at line 2, "
        "column 13); nothing was written"}},
      {"missing.json in",
       1,
       false,
       {"paramtrans: missing.json: " + systemReason(FileError::kNotFound)}},
      {"folder.json odd",
       1,
       false,
       {"paramtrans: folder.json: " + systemReason(FileError::kIsAFolder)}},
      {"island.json in out",
       2,
       true,
       {kNotSearchableError,
        "paramtrans: note: in the user config island.json, \"DRC\" / \"Island\" is a number where "
        "an object must be (at line 1, column 40)",
        "paramtrans: note: nothing was written"}},
      {"paper.json in nothere",
       1,
       true,
       {"save nothere\\\\PCBOnlineSettings.json failed!",
        "save nothere\\\\PCBLearnSettings.json failed!",
        "paramtrans: the output folder nothere does not exist", whereTheLogIs()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    clearLog();
    for (const std::string& name : entries("out")) fs::remove(dir() / "out" / name);
    EXPECT_EQ(run(std::string("--explain --json ") + c.arguments), c.status);
    EXPECT_EQ(errLines(), c.errors);
    json report;
    ASSERT_NO_THROW(report = json::parse(out()));
    EXPECT_TRUE(report.is_object());
    EXPECT_EQ(report["documents"].size(), 2u);
    // Without the library's call nothing is logged, also for files that cannot be read.
    EXPECT_EQ(logged(), c.logs);
    if (!c.logs) {
      EXPECT_TRUE(entries("out").empty());
    }
  }
  run("--explain --json bad.json in");
  const json report = json::parse(out());
  EXPECT_EQ(report["translation"]["at"], json({{"line", 2}, {"column", 13}}));
  EXPECT_EQ(report["translation"]["stopped"], true);
}

// --strict fails a run that exits 0 otherwise but took defaults for a settings document,
// translated nothing or clamped a number; without it each is a warning, the clamped numbers
// among the findings of --check too. The documents are written either way.
TEST_F(DriverTest, StrictFailsARunThatTookDefaultsOrClampedANumber) {
  writeFile(path("float.json"), R"({"Version": "Copper",
    "General": {"ContourizeMiddleThreshold": {"Value": 1e300}}})");
  writeFile(path("int.json"), R"({"Version": "Paper",
    "DRC": {"AnomalyColorOnConductor": {"Enable": true, "Threshold": {"ValueType": "ARRAY",
      "Array": [{"Value": 99999999999, "Rank": "default"}]}}}})");
  writeFile(path("version.json"), R"({"Version": "Coper"})");
  fs::create_directories(dir() / "empty");
  fs::create_directories(dir() / "invalid");
  writeFile(path("invalid/PCBOnlineSettings.json"), "{");
  writeStoppedSettings("stopped");
  const std::string floatWarning =
      "float.json:2:56: warning: \"General\" / \"ContourizeMiddleThreshold\": 1e+300 is out of "
      "the range of a 32-bit float, so the setting holds the nearest end of that range";
  const std::string intWarning =
      "int.json:3:27: warning: \"DRC\" / \"AnomalyColorOnConductor\" / \"Threshold\" / "
      "\"Array\"[0]: 99999999999 is out of the range of a 32-bit integer, so the setting holds "
      "the nearest end of that range";
  const struct {
    const char* name;
    std::string userConfig;
    std::string settingsDir;
    std::string warning;  // a line of standard error of the normal run
    int checkStatus;      // of --check, without and with --strict
    int strictCheckStatus;
  } cases[] = {
      {"a float setting clamped", "float.json", "in",
       "paramtrans: float.json: warning: "
       "\"General\" / \"ContourizeMiddleThreshold\": 1e+300 is out of the range of a 32-bit "
       "float, so the setting holds the nearest end of that range",
       0, 4},
      {"a 32-bit integer clamped", "int.json", "in",
       "paramtrans: int.json: warning: \"DRC\" / "
       "\"AnomalyColorOnConductor\" / \"Threshold\" / \"Array\"[0]: 99999999999 is out of the "
       "range of a 32-bit integer, so the setting holds the nearest end of that range",
       0, 4},
      {"settings documents missing", "paper.json", "empty",
       "paramtrans: warning: " + documentPath("empty", "PCBOnlineSettings.json") +
           " was not found; its defaults are used",
       0, 4},
      {"a settings document that is not JSON", "paper.json", "invalid",
       "paramtrans: warning: " + documentPath("invalid", "PCBOnlineSettings.json") +
           " is not valid JSON (at line 1, column 2); its defaults are used",
       0, 4},
      {"a settings document that stops part-way", "paper.json", "stopped",
       "paramtrans: warning: " + documentPath("stopped", "PCBOnlineSettings.json") +
           ": reading stopped",
       0, 4},
      // --check counts a version that names no variant as a mistake already.
      {"a version that names no variant", "version.json", "in",
       "paramtrans: version.json:1:13: warning: \"Version\" \"Coper\" names no variant", 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string operands = c.userConfig + " " + c.settingsDir;
    EXPECT_EQ(run(operands + " out"), 0);
    EXPECT_NE(err().find(c.warning), std::string::npos) << err();
    EXPECT_EQ(entries("out"), kBothDocuments);
    fs::remove_all(dir() / "out");
    fs::create_directories(dir() / "out");
    EXPECT_EQ(run("--strict " + operands + " out"), 4);
    EXPECT_NE(err().find(c.warning), std::string::npos) << err();
    EXPECT_EQ(errLines().back().rfind("paramtrans: error: --strict: ", 0), 0u) << err();
    EXPECT_NE(errLines().back().find("; both documents were written"), std::string::npos);
    EXPECT_EQ(entries("out"), kBothDocuments);
    EXPECT_EQ(run("--check " + operands), c.checkStatus);
    EXPECT_EQ(run("--check --strict " + operands), c.strictCheckStatus) << err();
  }
  // The clamped numbers among the findings of --check, at their places.
  EXPECT_EQ(run("--check float.json in"), 0);
  EXPECT_EQ(linesOf(out()), Lines({floatWarning}));
  EXPECT_EQ(run("--check int.json in"), 0);
  EXPECT_EQ(linesOf(out()), Lines({intWarning}));
  // A clean run passes --strict.
  EXPECT_EQ(run("--strict paper.json in out"), 0);
  EXPECT_EQ(err(), "");
  EXPECT_EQ(run("--check --strict paper.json in"), 0);
  EXPECT_EQ(run("--strict --explain paper.json in"), 64);
}
