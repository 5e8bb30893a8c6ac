// One call of the exported entry: which documents it reads and writes, and what it logs.
#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <csignal>
#include <exception>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <filesystem>

#include "paramtrans/paramtrans.h"
#include "testSupport.h"

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::examplesPath;
using testing_support::readFile;
using testing_support::readJson;
using testing_support::TempDirTest;
using testing_support::testDataPath;
using testing_support::writeFile;
using testing_support::writeJson;

namespace {

using Log = std::vector<std::string>;

// What the import reports for a user config whose version names no variant, logged between
// the user config's line and the first save. Empty while the import is not called yet.
const Log kImportOfUnknownVersion = {
    "[importUserConfigToSettings] User config version is invalid.",
};

// Flattens the parts in the order given, so a whole run can be written as one expected log and
// compared in a single step. An empty part adds nothing, which lets a group of lines drop out
// without touching its callers.
Log concat(std::initializer_list<Log> parts) {
  Log all;
  for (const Log& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Puts the prefix of the exported entry before a message. The tests compare whole log lines, so
// the prefix and its single space have to match the log exactly.
std::string entry(const std::string& message) {
  return "[transParamsToSettings] " + message;
}

// Does for the settings loader what entry() does for the exported call.
std::string loader(const std::string& message) {
  return "[loadWithLastWriteTimeChecking] " + message;
}

// Both loads of a run whose documents exist and read completely; the path texts are those
// built from the folder.
Log loadedBoth(const std::string& folder, const std::string& inspectPath,
               const std::string& learnPath) {
  // The inspect document is loaded before the learn document, and each load ends with a line of
  // the caller that names the folder rather than the path. The two paths are parameters because
  // their spelling is not simply folder plus name: "in" is logged as a folder, but its documents
  // appear with two backslashes.
  return {loader("start load " + inspectPath),
          loader("load success"),
          entry("From " + folder + " load inspect settings json success."),
          loader("start load " + learnPath),
          loader("load success"),
          entry("From " + folder + " load learn settings json success.")};
}

Log missingBoth(const std::string& folder, const std::string& inspectPath,
                const std::string& learnPath) {
  // A document that does not exist costs a warning from the loader and a "failed" line from the
  // caller. The second load is still expected after the first one failed.
  return {loader("start load " + inspectPath),
          loader("warning: file is not exist"),
          entry("From " + folder + " load inspect settings json failed."),
          loader("start load " + learnPath),
          loader("warning: file is not exist"),
          entry("From " + folder + " load learn settings json failed.")};
}

// Inspect is saved before learn. The folder appears as it was passed, so "out/" keeps its slash in
// these lines.
Log savedBoth(const std::string& folder) {
  return {entry("Save inspect settings json to " + folder + " success."),
          entry("Save learn settings json to " + folder + " success.")};
}

// Equal trees whose numbers agree once rounded to float: a float setting is written widened
// (0.05 comes back as 0.05000000074505806), a double setting as read.
::testing::AssertionResult sameValues(const json& expected, const json& actual,
                                      const std::string& where = "") {
  // Numbers are handled before the type check, because the JSON library gives 8 and 8.0 different
  // types although they are the same setting.
  if (expected.is_number() && actual.is_number()) {
    const double e = expected.get<double>();
    const double a = actual.get<double>();
    // Both sides are narrowed before comparing: 0.05 and 0.05000000074505806 become the same float
    // and count as equal. The price is that a double setting is compared to float precision too,
    // so tests that care about the exact digits look at the written text.
    if (static_cast<float>(e) == static_cast<float>(a)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << where << ": expected " << expected.dump() << ", got " << actual.dump();
  }
  // Any pair of numbers has returned by now, so a type mismatch here is a real one, such as a
  // string against an object. Past this point both sides have the same type.
  if (expected.type() != actual.type()) {
    return ::testing::AssertionFailure()
           << where << ": expected " << expected.dump() << ", got " << actual.dump();
  }
  if (expected.is_object()) {
    // The first pass finds members that are missing or differ, and extends the path as it
    // descends, so a failure names the exact place in the tree.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
      if (!actual.contains(it.key())) {
        return ::testing::AssertionFailure() << where << "/" << it.key() << " is missing";
      }
      auto result = sameValues(it.value(), actual.at(it.key()), where + "/" + it.key());
      if (!result) return result;
    }
    // The second pass finds members that exist only in the written document. Without it, extra
    // output would go unnoticed.
    for (auto it = actual.begin(); it != actual.end(); ++it) {
      if (!expected.contains(it.key())) {
        return ::testing::AssertionFailure() << where << "/" << it.key() << " is not expected";
      }
    }
    return ::testing::AssertionSuccess();
  }
  if (expected.is_array()) {
    // The sizes must agree before the loop, since indexing a constant JSON array past its end is
    // undefined.
    if (expected.size() != actual.size()) {
      return ::testing::AssertionFailure() << where << ": array sizes differ";
    }
    for (size_t i = 0; i < expected.size(); ++i) {
      auto result = sameValues(expected[i], actual[i], where + "/" + std::to_string(i));
      if (!result) return result;
    }
    return ::testing::AssertionSuccess();
  }
  // What remains is strings, booleans and null, compared exactly.
  if (expected == actual) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << where << ": expected " << expected.dump() << ", got " << actual.dump();
}

// A working folder with a settings folder "in", an output folder "out" and a user config whose
// version names no variant, so that the documents pass through as loaded.
class TranslateTest : public TempDirTest {
 protected:
  // The base set-up runs first, as the folders below are made under dir(). The tests pass relative
  // names such as "in" and "user.json", so they depend on this folder being the working directory.
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directory(dir() / "in");
    fs::create_directory(dir() / "out");
    writeJson(path("user.json"), json{{"Version", "None"}});
  }

  // Copies both example documents under the names the library looks for. copy_file throws when the
  // target exists, so this can run once per folder in a test; a test that wants other content
  // overwrites the copy afterwards.
  void copyExampleSettings(const std::string& folder) {
    fs::copy_file(examplesPath("settings/PCBOnlineSettings.json"),
                  dir() / folder / "PCBOnlineSettings.json");
    fs::copy_file(examplesPath("settings/PCBLearnSettings.json"),
                  dir() / folder / "PCBLearnSettings.json");
  }

  // The inspect document as a run writes it back: the panel info is read from
  // "OnlinePanelInfo" and written under "POnlinePanelInfo".
  static json writtenInspect(json document) {
    // The document is taken by value, so the rename leaves the caller's copy alone. A document
    // without "OnlinePanelInfo" passes through unchanged.
    if (document.contains("OnlinePanelInfo")) {
      document["POnlinePanelInfo"] = document["OnlinePanelInfo"];
      document.erase("OnlinePanelInfo");
    }
    return document;
  }

  // Forwards to the exported function and keeps its three outcomes apart: true, false, or an
  // exception that passes through to the test.
  bool translate(const char* userConfig, const char* settingsDir, const char* outputDir) {
    return transParamsToSettings(userConfig, settingsDir, outputDir);
  }
};

}  // namespace

TEST_F(TranslateTest, CompleteRunCarriesBothDocumentsThroughAndLogsEveryStep) {
  copyExampleSettings("in");
  EXPECT_TRUE(translate("user.json", "in", "out"));

  EXPECT_EQ(
      logEntries(),
      concat({{entry("Start transform")},
              loadedBoth("in", R"(in\\PCBOnlineSettings.json)", R"(in\\PCBLearnSettings.json)"),
              {entry("Load json file user.json success.")},
              kImportOfUnknownVersion,
              savedBoth("out")}));

  const json inspectIn = readJson(examplesPath("settings/PCBOnlineSettings.json"));
  const json learnIn = readJson(examplesPath("settings/PCBLearnSettings.json"));
  EXPECT_TRUE(sameValues(writtenInspect(inspectIn), readJson(path("out/PCBOnlineSettings.json"))));
  EXPECT_TRUE(sameValues(learnIn, readJson(path("out/PCBLearnSettings.json"))));
  // A float setting comes back widened, a double setting as it was written.
  const std::string learnText = readFile(path("out/PCBLearnSettings.json"));
  EXPECT_NE(
      learnText.find(testing_support::asWritten("\"DrillThickness\": 0.30000001192092896,\n")),
      std::string::npos);
  EXPECT_NE(learnText.find(testing_support::asWritten("\"uniqueThresh\": 0.02\n")),
            std::string::npos);
}

TEST_F(TranslateTest, SettingsFolderWithoutEitherDocumentWritesTheDefaults) {
  EXPECT_TRUE(translate("user.json", "in", "out"));
  EXPECT_EQ(
      logEntries(),
      concat({{entry("Start transform")},
              missingBoth("in", R"(in\\PCBOnlineSettings.json)", R"(in\\PCBLearnSettings.json)"),
              {entry("Load json file user.json success.")},
              kImportOfUnknownVersion,
              savedBoth("out")}));
  EXPECT_EQ(readJson(path("out/PCBOnlineSettings.json")),
            readJson(testDataPath("inspect_defaults.json")));
  EXPECT_EQ(readFile(path("out/PCBLearnSettings.json")), testing_support::asWritten("null\n"));
}

TEST_F(TranslateTest, OutputFolderEqualToTheSettingsFolderRewritesInPlace) {
  writeJson(path("in/PCBOnlineSettings.json"),
            json::parse(R"({"GlobalSettings": {"border": 8, "legacy": 1}, "Retired": {}})"));
  writeJson(path("in/PCBLearnSettings.json"),
            json::parse(R"({"Etch": {"thinLength": 0.5, "legacy": 2}, "Retired": []})"));
  EXPECT_TRUE(translate("user.json", "in", "in"));

  EXPECT_EQ(
      logEntries(),
      concat({{entry("Start transform")},
              loadedBoth("in", R"(in\\PCBOnlineSettings.json)", R"(in\\PCBLearnSettings.json)"),
              {entry("Load json file user.json success.")},
              kImportOfUnknownVersion,
              savedBoth("in")}));
  json expectedInspect = readJson(testDataPath("inspect_defaults.json"));
  expectedInspect["GlobalSettings"]["border"] = 8;
  EXPECT_EQ(readJson(path("in/PCBOnlineSettings.json")), expectedInspect);
  EXPECT_EQ(
      readFile(path("in/PCBLearnSettings.json")),
      testing_support::asWritten("{\n    \"Etch\": {\n        \"thinLength\": 0.5\n    }\n}\n"));
}

TEST_F(TranslateTest, MissingOutputFolderFailsBothSavesAndCreatesNothing) {
  copyExampleSettings("in");
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(translate("user.json", "in", "missing"));
  const std::string printed = ::testing::internal::GetCapturedStdout();

  EXPECT_EQ(
      logEntries(),
      concat({{entry("Start transform")},
              loadedBoth("in", R"(in\\PCBOnlineSettings.json)", R"(in\\PCBLearnSettings.json)"),
              {entry("Load json file user.json success.")},
              kImportOfUnknownVersion,
              {R"([saveJsonFile] save missing\\PCBOnlineSettings.json failed!)",
               entry("Save inspect settings json to missing failed."),
               R"([saveJsonFile] save missing\\PCBLearnSettings.json failed!)",
               entry("Save learn settings json to missing failed.")}}));
  EXPECT_EQ(printed,
            "save missing\\\\PCBOnlineSettings.json failed!\n"
            "save missing\\\\PCBLearnSettings.json failed!\n");
  EXPECT_FALSE(fs::exists(dir() / "missing"));
}

// The inspect document is larger than the file size limit of a child process, the learn
// document is not: the inspect save fails while its file is written, the learn save succeeds.
// POSIX only: fork and the file size limit.
#if !defined(_WIN32)
TEST_F(TranslateTest, SaveFailingPartWayKeepsTheOldFileAndFails) {
  copyExampleSettings("in");
  writeFile(path("in/PCBLearnSettings.json"), readFile(testDataPath("learn_full.json")));
  const std::string oldInspect = "{\"old\": \"inspect settings\"}\n";
  writeFile(path("out/PCBOnlineSettings.json"), oldInspect);
  writeFile(path("out/PCBLearnSettings.json"), "{\"old\": \"learn settings\"}\n");
  ASSERT_GT(fs::file_size(examplesPath("settings/PCBOnlineSettings.json")), 8192u);
  ASSERT_LT(fs::file_size(testDataPath("learn_full.json")), 4096u);

  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails instead of killing us
    const rlimit limit{8192, 8192};
    setrlimit(RLIMIT_FSIZE, &limit);
    bool result = true;
    try {
      result = transParamsToSettings("user.json", "in", "out");
    } catch (...) {
      _exit(3);
    }
    _exit(result ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);

  EXPECT_EQ(
      logEntries(),
      concat({{entry("Start transform")},
              loadedBoth("in", R"(in\\PCBOnlineSettings.json)", R"(in\\PCBLearnSettings.json)"),
              {entry("Load json file user.json success.")},
              kImportOfUnknownVersion,
              {R"([saveJsonFile] save out\\PCBOnlineSettings.json failed!)",
               entry("Save inspect settings json to out failed."),
               entry("Save learn settings json to out success.")}}));
  EXPECT_EQ(readFile(path("out/PCBOnlineSettings.json")), oldInspect);
  EXPECT_EQ(readFile(path("out/PCBLearnSettings.json")), readFile(testDataPath("learn_full.json")));
  std::vector<std::string> left;
  for (const auto& file : fs::directory_iterator(dir() / "out")) {
    left.push_back(file.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"PCBLearnSettings.json", "PCBOnlineSettings.json"}));
}
#endif

TEST_F(TranslateTest, BadSettingsDocumentsAreLoggedAndTheRunGoesOnWithWhatWasRead) {
  struct Case {
    const char* name;
    // The document texts are raw strings, not JSON values, because the second case has to be
    // unparsable.
    const char* inspect;
    const char* learn;
    const char* inspectError;  // the loader's line for the error
    const char* learnError;
    json inspectChanges;  // over the defaults
    const char* learnWritten;
  };
  // In the first case reading stops at the first wrong type and keeps what came before: winBorder
  // 8 is written, but matchScale 5 is not, and learn keeps histThresh while ColorWidth and
  // DrillThickness are lost. In the second case nothing is read. Its inspect text has 17
  // characters, so the error is reported at column 18, where the input ends; the empty learn text
  // fails at column 1.
  const Case cases[] = {
      {"type error part-way",
       R"({"GlobalSettings": {"winBorder": 8, "border": "wide"}, "Registration": {"matchScale": 5}})",
       R"({"Binarization": {"histThresh": 0.5}, "ColorWidth": {"red": "x"}, "DrillThickness": 1})",
       "[json.exception.type_error.302] type must be number, but is string",
       "[json.exception.type_error.302] type must be number, but is string",
       json{{"GlobalSettings", {{"winBorder", 8}}}}, R"({"Binarization": {"histThresh": 0.5}})"},
      {"not JSON", "{\"DebugView\": tru", "",
       "[json.exception.parse_error.101] parse error at line 1, column 18: syntax error while "
       "parsing value - invalid literal; last read: '\"DebugView\": tru'",
       "[json.exception.parse_error.101] parse error at line 1, column 1: syntax error while "
       "parsing value - unexpected end of input; expected '[', '{', or a literal",
       json::object(), "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one working folder, so the log is cleared and both inputs are overwritten
    // each round.
    clearLog();
    writeFile(path("in/PCBOnlineSettings.json"), c.inspect);
    writeFile(path("in/PCBLearnSettings.json"), c.learn);
    // Documents that fail to load do not fail the call; the errors show up in the log alone.
    EXPECT_TRUE(translate("user.json", "in", "out"));
    EXPECT_EQ(logEntries(),
              concat({{entry("Start transform"), loader(R"(start load in\\PCBOnlineSettings.json)"),
                       loader(c.inspectError), loader("load failed"),
                       entry("From in load inspect settings json failed."),
                       loader(R"(start load in\\PCBLearnSettings.json)"), loader(c.learnError),
                       loader("load failed"), entry("From in load learn settings json failed."),
                       entry("Load json file user.json success.")},
                      kImportOfUnknownVersion,
                      savedBoth("out")}));
    // merge_patch descends into objects, so the first case replaces winBorder and leaves the other
    // members of GlobalSettings at their defaults. The empty object of the second case changes
    // nothing.
    json expectedInspect = readJson(testDataPath("inspect_defaults.json"));
    expectedInspect.merge_patch(c.inspectChanges);
    EXPECT_EQ(readJson(path("out/PCBOnlineSettings.json")), expectedInspect);
    EXPECT_EQ(readJson(path("out/PCBLearnSettings.json")), json::parse(c.learnWritten));
  }
}

TEST_F(TranslateTest, MissingUserConfigLoadsBothDocumentsFirstAndWritesNothing) {
  copyExampleSettings("in");
  // The user config is looked for after the settings documents, so their load lines come before
  // the failure. The call then returns false without reaching the import or a save.
  EXPECT_FALSE(translate("nowhere.json", "in", "out"));
  EXPECT_EQ(
      logEntries(),
      concat({{entry("Start transform")},
              loadedBoth("in", R"(in\\PCBOnlineSettings.json)", R"(in\\PCBLearnSettings.json)"),
              {"[loadJsonFile] load nowhere.json failed!",
               entry("Load json file nowhere.json faild.")}}));
  EXPECT_TRUE(fs::is_empty(dir() / "out"));
}

TEST_F(TranslateTest, UserConfigThatIsNotJsonLeavesToTheCallerAndWritesNothing) {
  copyExampleSettings("in");
  // The text stops after a comma, so the object is incomplete and the parser raises an error.
  writeFile(path("broken.json"), "{\"Version\": \"Paper\",");
  // Records that the catch block ran. Without it, a call that returned normally would pass
  // unnoticed.
  bool raised = false;
  try {
    translate("broken.json", "in", "out");
  } catch (const std::exception& error) {
    raised = true;
    EXPECT_NE(std::string(error.what()).find("[json.exception.parse_error.101]"), std::string::npos)
        << error.what();
  }
  EXPECT_TRUE(raised);
  // The log ends with the second settings load: the exception leaves before any line about the
  // user config is written.
  EXPECT_EQ(
      logEntries(),
      concat({{entry("Start transform")},
              loadedBoth("in", R"(in\\PCBOnlineSettings.json)", R"(in\\PCBLearnSettings.json)")}));
  EXPECT_TRUE(fs::is_empty(dir() / "out"));
}

// The folder texts are logged as passed; the document paths are built from them.
TEST_F(TranslateTest, FolderSpellingsGiveTheDocumentPathsThatAreLogged) {
  struct Case {
    const char* settingsDir;
    const char* inspectPath;
    const char* learnPath;
    const char* documentsIn;  // where the documents are put, or nullptr for none
  };
  // Each "/" becomes two backslashes, a backslash already present stays single, and two more join
  // the folder to the file name. So "cfg/in/" ends in four backslashes before the name, and a
  // folder ending in one backslash gets three. The empty folder leaves just the two joining ones.
  const Case cases[] = {
      {"cfg/in", R"(cfg\\in\\PCBOnlineSettings.json)", R"(cfg\\in\\PCBLearnSettings.json)",
       "cfg/in"},
      {"cfg/in/", R"(cfg\\in\\\\PCBOnlineSettings.json)", R"(cfg\\in\\\\PCBLearnSettings.json)",
       "cfg/in"},
      {R"(cfg\in)", R"(cfg\in\\PCBOnlineSettings.json)", R"(cfg\in\\PCBLearnSettings.json)",
       "cfg/in"},
      {R"(.\cfg/in\)", R"(.\cfg\\in\\\PCBOnlineSettings.json)",
       R"(.\cfg\\in\\\PCBLearnSettings.json)", "cfg/in"},
      {"", R"(\\PCBOnlineSettings.json)", R"(\\PCBLearnSettings.json)", nullptr},
  };
  // The first four spellings all mean this one folder, so the documents are copied once.
  fs::create_directories(dir() / "cfg/in");
  copyExampleSettings("cfg/in");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("settings folder \"") + c.settingsDir + "\"");
    clearLog();
    // The output folder is made anew each round, so the existence checks below cannot be met by
    // files from an earlier spelling.
    fs::remove_all(dir() / "out");
    fs::create_directory(dir() / "out");
    // The path built from an empty folder can lead to the root folder, where a stray document
    // would turn the expected warning into a load. The skip leaves the whole test, so this case
    // stands last, after the others have been checked.
    if (c.documentsIn == nullptr && fs::exists("/PCBOnlineSettings.json")) {
      GTEST_SKIP() << "a settings document lies in the root folder";
    }
    // The output folder has a trailing slash throughout. It is logged that way, and the files
    // still land in "out".
    EXPECT_TRUE(translate("user.json", c.settingsDir, "out/"));
    const Log loads = c.documentsIn != nullptr
                          ? loadedBoth(c.settingsDir, c.inspectPath, c.learnPath)
                          : missingBoth(c.settingsDir, c.inspectPath, c.learnPath);
    EXPECT_EQ(logEntries(), concat({{entry("Start transform")},
                                    loads,
                                    {entry("Load json file user.json success.")},
                                    kImportOfUnknownVersion,
                                    savedBoth("out/")}));
    EXPECT_TRUE(fs::exists(dir() / "out/PCBOnlineSettings.json"));
    EXPECT_TRUE(fs::exists(dir() / "out/PCBLearnSettings.json"));
  }
}

// An output folder that cannot be written shows the built paths in the save lines.
TEST_F(TranslateTest, OutputFolderSpellingsGiveTheSavedPathsThatAreLogged) {
  struct Case {
    const char* outputDir;
    const char* inspectPath;
    const char* learnPath;
  };
  // The same rules apply as for the settings folder: "no/such/" gives four backslashes before the
  // file name, and the single backslash in the last case is kept.
  const Case cases[] = {
      {"no/such", R"(no\\such\\PCBOnlineSettings.json)", R"(no\\such\\PCBLearnSettings.json)"},
      {"no/such/", R"(no\\such\\\\PCBOnlineSettings.json)", R"(no\\such\\\\PCBLearnSettings.json)"},
      {R"(no\such)", R"(no\such\\PCBOnlineSettings.json)", R"(no\such\\PCBLearnSettings.json)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outputDir);
    clearLog();
    ::testing::internal::CaptureStdout();
    // "in" is empty here, which by itself would not fail the call; the false result comes from the
    // saves.
    EXPECT_FALSE(translate("user.json", "in", c.outputDir));
    ::testing::internal::GetCapturedStdout();
    const Log log = logEntries();
    // The save lines are the last four of the log. The length is asserted first, because stepping
    // back four from the end of a shorter log would be undefined.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(Log(log.end() - 4, log.end()),
              (Log{std::string("[saveJsonFile] save ") + c.inspectPath + " failed!",
                   entry(std::string("Save inspect settings json to ") + c.outputDir + " failed."),
                   std::string("[saveJsonFile] save ") + c.learnPath + " failed!",
                   entry(std::string("Save learn settings json to ") + c.outputDir + " failed.")}));
  }
}

// Documents nested as deep as the readers allow keep their values, read on the caller's own
// thread: a settings document and a user config with an unknown member 10,000 levels deep,
// and a user config whose parameter holds a chain of sections as deep (its node tree is
// destroyed node by node). One level more is refused as nested too deep: the settings
// document takes its defaults, and the user config's error leaves to the caller.
TEST_F(TranslateTest, DocumentsNestedToTheLimitKeepTheirValues) {
  constexpr int kLimit = 10000;
  const std::string tooDeep = "nested deeper than 10000 levels";
  // An object's member of arrays that take the document to levels deep, as its first member.
  const auto withDeepMember = [](std::string text, int levels) {
    const int arrays = levels - 1;  // the document itself is the first level
    return text.insert(text.find('{') + 1,
                       "\"Deep\": " + std::string(arrays, '[') + std::string(arrays, ']') + ",");
  };
  // Sections under General / ContourizeMiddleThreshold, the last at level levels.
  const auto withSections = [](int levels) {
    std::string chain;
    const int sections = levels - 3;  // the document, General, and the innermost node
    for (int i = 0; i < sections; ++i) chain += R"({"ValueType": "SECTION", "Value": )";
    chain += "{\"Value\": 1}" + std::string(sections, '}');
    return R"({"Version": "Paper", "General": {"ContourizeMiddleThreshold": )" + chain + "}}";
  };
  const std::string inspect = readFile(examplesPath("settings/PCBOnlineSettings.json"));
  const std::string user = readFile(examplesPath("userconfig/copper.json"));
  fs::copy_file(examplesPath("settings/PCBLearnSettings.json"), dir() / "in/PCBLearnSettings.json");

  // What the examples give, and the sections' run of a shallow chain.
  writeFile(path("in/PCBOnlineSettings.json"), inspect);
  writeFile(path("user.json"), user);
  ASSERT_TRUE(translate("user.json", "in", "out"));
  const std::string examplesWritten = readFile(path("out/PCBOnlineSettings.json"));
  writeFile(path("sections.json"), withSections(4));
  ASSERT_TRUE(translate("sections.json", "in", "out"));
  const std::string sectionsWritten = readFile(path("out/PCBOnlineSettings.json"));

  writeFile(path("in/PCBOnlineSettings.json"), withDeepMember(inspect, kLimit));
  writeFile(path("user.json"), withDeepMember(user, kLimit));
  clearLog();
  ASSERT_TRUE(translate("user.json", "in", "out"));
  EXPECT_EQ(readFile(path("out/PCBOnlineSettings.json")), examplesWritten);
  for (const std::string& entry : logEntries()) EXPECT_EQ(entry.find("failed"), std::string::npos);
  writeFile(path("sections.json"), withSections(kLimit));
  ASSERT_TRUE(translate("sections.json", "in", "out"));
  EXPECT_EQ(readFile(path("out/PCBOnlineSettings.json")), sectionsWritten);

  // One level more.
  writeFile(path("in/PCBOnlineSettings.json"), withDeepMember(inspect, kLimit + 1));
  clearLog();
  ASSERT_TRUE(translate("sections.json", "in", "out"));
  const Log entries = logEntries();
  EXPECT_NE(std::find_if(entries.begin(), entries.end(),
                         [&](const std::string& e) {
                           return e.rfind(loader("[json.exception.parse_error.101]"), 0) == 0 &&
                                  e.find(tooDeep) != std::string::npos;
                         }),
            entries.end());
  EXPECT_NE(std::find(entries.begin(), entries.end(),
                      entry("From in load inspect settings json failed.")),
            entries.end());
  for (const std::string& config : {withDeepMember(user, kLimit + 1), withSections(kLimit + 1)}) {
    writeFile(path("deep.json"), config);
    fs::remove_all(dir() / "out");
    fs::create_directory(dir() / "out");
    std::string raised;
    try {
      translate("deep.json", "in", "out");
    } catch (const std::exception& error) {
      raised = error.what();
    }
    EXPECT_NE(raised.find(tooDeep), std::string::npos) << raised;
    EXPECT_TRUE(fs::is_empty(dir() / "out"));
  }
}
