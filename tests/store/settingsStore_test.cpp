// Where the two documents live in a folder, and how they are loaded and saved there.
#include "store/settingsStore.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <filesystem>

#include "settings/inspect/InspectSettings.h"
#include "settings/learn/LearnSettings.h"
#include "testSupport.h"

using paramtrans::Json;
using paramtrans::settings::InspectSettings;
using paramtrans::settings::LearnSettings;
using paramtrans::settings::learnSettingsToJson;
using paramtrans::store::inspectSettingsPath;
using paramtrans::store::learnSettingsPath;
using paramtrans::store::loadInspectSettings;
using paramtrans::store::loadLearnSettings;
using paramtrans::store::readInspectSettingsFile;
using paramtrans::store::readLearnSettingsFile;
using paramtrans::store::saveInspectSettings;
using paramtrans::store::saveLearnSettings;
using paramtrans::store::toBackslashPath;

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::readJson;
using testing_support::TempDirTest;
using testing_support::writeFile;

// Checks how a folder text becomes the paths of the two settings documents, and what loading and
// saving through those paths returns, logs and leaves in the record. The path table needs no disk.
// The fixture tests run inside a temporary folder, where the built path text is what the log and
// the load record show, while the test reaches the same file through a native path. The expected
// logs are compared as whole lists, so an added, missing or reordered line fails a test.
TEST(SettingsStorePaths, SeparatorsAreRewrittenAndTheFileNameAppended) {
  struct Case {
    const char* directory;
    const char* folder;  // toBackslashPath
    const char* inspect;
    const char* learn;
  };
  // Each "/" becomes two backslashes, a backslash already there stays single, and two more
  // backslashes plus the file name are appended without looking at how the folder ends. So
  // "D:/cfg/in/" has four before the name, and "a\b/c//d" keeps one after a, gets two after b and
  // four after c.
  const Case cases[] = {
      {"D:/cfg/in", R"(D:\\cfg\\in)", R"(D:\\cfg\\in\\PCBOnlineSettings.json)",
       R"(D:\\cfg\\in\\PCBLearnSettings.json)"},
      {"D:/cfg/in/", R"(D:\\cfg\\in\\)", R"(D:\\cfg\\in\\\\PCBOnlineSettings.json)",
       R"(D:\\cfg\\in\\\\PCBLearnSettings.json)"},
      {R"(D:\cfg\in)", R"(D:\cfg\in)", R"(D:\cfg\in\\PCBOnlineSettings.json)",
       R"(D:\cfg\in\\PCBLearnSettings.json)"},
      {"", "", R"(\\PCBOnlineSettings.json)", R"(\\PCBLearnSettings.json)"},
      {"/", R"(\\)", R"(\\\\PCBOnlineSettings.json)", R"(\\\\PCBLearnSettings.json)"},
      {R"(a\b/c//d)", R"(a\b\\c\\\\d)", R"(a\b\\c\\\\d\\PCBOnlineSettings.json)",
       R"(a\b\\c\\\\d\\PCBLearnSettings.json)"},
      {"Prüfung/ä b", "Prüfung\\\\ä b", "Prüfung\\\\ä b\\\\PCBOnlineSettings.json",
       "Prüfung\\\\ä b\\\\PCBLearnSettings.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    EXPECT_EQ(toBackslashPath(c.directory), c.folder);
    EXPECT_EQ(inspectSettingsPath(c.directory), c.inspect);
    EXPECT_EQ(learnSettingsPath(c.directory), c.learn);
  }
}

namespace {

class SettingsStoreTest : public TempDirTest {
 protected:
  // The folder as a host writes it, with forward slashes.
  std::string folder() const { return dir().string(); }
  // The native path, for touching the file from the test; loggedLearnPath() is the text the store
  // builds for the same file, which is what log lines and loadRecord.path are compared with.
  std::string learnFile() const { return (dir() / "PCBLearnSettings.json").string(); }
  std::string loggedLearnPath() const { return learnSettingsPath(folder().c_str()); }
};

}  // namespace

TEST_F(SettingsStoreTest, LoadingLearnSettingsLogsAndFailsWithoutChangingTheRecord) {
  struct Case {
    const char* name;
    const char* content;  // nullptr: no file; "/": a folder in its place
    bool result;
    // These follow the "start load" line, which is the same for every case and is put in front by
    // the loop.
    std::vector<std::string> messagesAfterStart;  // "{path}" stands for the built path
    const char* written;                          // the record afterwards
  };
  // The unfinished text is 19 characters long, so the parser reports its end at column 20. In the
  // wrong-type case the members read before the failure stay in the record: Binarization is kept,
  // ColorWidth stops the load, and DrillThickness after it is not taken over.
  const Case cases[] = {
      {"missing", nullptr, false, {"warning: file is not exist"}, "null"},
      {"a folder", "/", false, {"load {path} failed!", "load failed"}, "null"},
      {"not JSON",
       "{\"DrillThickness\": ",
       false,
       {"[json.exception.parse_error.101] parse error at line 1, column 20: syntax error while "
        "parsing value - unexpected end of input; expected '[', '{', or a literal",
        "load failed"},
       "null"},
      {"wrong type part-way",
       R"({"Binarization": {"histThresh": 0.5}, "ColorWidth": {"red": "x"}, "DrillThickness": 1})",
       false,
       {"[json.exception.type_error.302] type must be number, but is string", "load failed"},
       R"({"Binarization": {"histThresh": 0.5}})"},
      {"complete",
       R"({"DrillThickness": 0.5, "Unknown": 1})",
       true,
       {"load success"},
       R"({"DrillThickness": 0.5})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier case may have left a folder under this name, which remove_all deletes as readily
    // as a file; it also accepts that nothing is there.
    fs::remove_all(learnFile());
    clearLog();
    if (c.content != nullptr && std::string(c.content) == "/") {
      fs::create_directory(learnFile());
    } else if (c.content != nullptr) {
      writeFile(learnFile(), c.content);
    }

    // A new record for each case, since a loaded one remembers its document and would carry fields
    // over into the next case.
    LearnSettings settings;
    EXPECT_EQ(loadLearnSettings(settings, folder().c_str()), c.result);
    EXPECT_EQ(settings.loadRecord.loaded, c.result);
    // The path is recorded on success only; a failed load leaves it empty, even when some members
    // were already read.
    EXPECT_EQ(settings.loadRecord.path, c.result ? loggedLearnPath() : "");

    std::vector<std::string> expected = {"start load " + loggedLearnPath()};
    // Taken by value because the placeholder is replaced in the copy; the 6 below is the length of
    // "{path}".
    for (std::string message : c.messagesAfterStart) {
      const size_t at = message.find("{path}");
      if (at != std::string::npos) message.replace(at, 6, loggedLearnPath());
      expected.push_back(message);
    }
    EXPECT_EQ(logMessages(), expected);

    // Writing the record back shows which fields are present: with none set, the value stays null.
    // Parsing and dumping the expected text evens out its spacing before the comparison.
    Json written;
    learnSettingsToJson(settings, written);
    EXPECT_EQ(written.dump(), Json::parse(c.written).dump());
  }
}

TEST_F(SettingsStoreTest, UnchangedDocumentIsNotReadTwiceThroughOneRecord) {
  writeFile(learnFile(), R"({"DrillThickness": 0.5})");
  LearnSettings settings;
  ASSERT_TRUE(loadLearnSettings(settings, folder().c_str()));
  // Differs from the 0.5 on disk, so a second real read would show by putting 0.5 back. The second
  // load still returns true, because the record already holds this document.
  settings.drillThickness = 2.0f;
  EXPECT_TRUE(loadLearnSettings(settings, folder().c_str()));
  EXPECT_EQ(settings.drillThickness, 2.0f);
  EXPECT_EQ(logMessages().back(), "file is alerady loaded");
}

TEST_F(SettingsStoreTest, ReadOperationLeavesTheRecordUntouchedWhenTheFileCannotBeOpened) {
  LearnSettings learn;
  learn.drillThickness = 3.0f;
  // Calls the read step directly with a full file path, so the log holds the "failed!" line
  // without the "start load" line that the folder-based load writes first.
  EXPECT_FALSE(readLearnSettingsFile(path("nowhere.json"), learn));
  EXPECT_EQ(learn.drillThickness, 3.0f);

  InspectSettings inspect;
  inspect.version = "kept";
  EXPECT_FALSE(readInspectSettingsFile(path("nowhere.json"), inspect));
  EXPECT_EQ(inspect.version, std::string("kept"));
  EXPECT_EQ(logMessages(), (std::vector<std::string>{"load " + path("nowhere.json") + " failed!",
                                                     "load " + path("nowhere.json") + " failed!"}));
}

TEST_F(SettingsStoreTest, MissingInspectDocumentIsLoggedUnderItsBuiltPath) {
  InspectSettings settings;
  // The inspect document goes through the same steps as the learn document: the start line with
  // the built path, then the warning, and false as the result.
  EXPECT_FALSE(loadInspectSettings(settings, folder().c_str()));
  EXPECT_EQ(logMessages(),
            (std::vector<std::string>{"start load " + inspectSettingsPath(folder().c_str()),
                                      "warning: file is not exist"}));
}

TEST_F(SettingsStoreTest, SavingWritesOnlyThePresentFieldsWithOneFinalLineBreak) {
  LearnSettings settings;
  // A record with no field set is still saved successfully, as the JSON value null and a line
  // break.
  ASSERT_TRUE(saveLearnSettings(settings, folder().c_str()));
  EXPECT_EQ(readFile(learnFile()), testing_support::asWritten("null\n"));

  settings.globalSettings.border = -3;
  // The float nearest to 0.05 is written with the digits of its double value, hence
  // 0.05000000074505806 below. Etch comes before GlobalSettings in the file although it was set
  // later, so the order does not follow the assignments.
  settings.etch.thinLength = 0.05f;
  ASSERT_TRUE(saveLearnSettings(settings, folder().c_str()));
  EXPECT_EQ(readFile(learnFile()),
            testing_support::asWritten("{\n"
                                       "    \"Etch\": {\n"
                                       "        \"thinLength\": 0.05000000074505806\n"
                                       "    },\n"
                                       "    \"GlobalSettings\": {\n"
                                       "        \"border\": -3\n"
                                       "    }\n"
                                       "}\n"));
  // Successful saves add no log line of their own.
  EXPECT_TRUE(logMessages().empty());
}

TEST_F(SettingsStoreTest, RelativeFolderIsTakenFromTheWorkingDirectory) {
  // SetUp has made dir() the working directory, so the relative "out" used below names this
  // folder.
  fs::create_directory(dir() / "out");
  LearnSettings learn;
  learn.drillThickness = 1.5f;
  ASSERT_TRUE(saveLearnSettings(learn, "out"));
  // The trailing "/" gives a run of four backslashes before the file name, which must still lead
  // to the same folder as plain "out".
  ASSERT_TRUE(saveInspectSettings(InspectSettings(), "out/"));
  EXPECT_EQ(readJson(path("out/PCBLearnSettings.json")), Json::parse(R"({"DrillThickness": 1.5})"));
  EXPECT_TRUE(fs::exists(dir() / "out/PCBOnlineSettings.json"));

  LearnSettings again;
  // The single backslash is kept and two are appended, so the recorded path has three in a row.
  // File access treats the run as one separator, while loadRecord.path keeps the text as built.
  ASSERT_TRUE(loadLearnSettings(again, R"(out\)"));
  EXPECT_EQ(again.drillThickness, 1.5f);
  EXPECT_EQ(again.loadRecord.path, R"(out\\\PCBLearnSettings.json)");
}

TEST_F(SettingsStoreTest, SavingIntoAMissingFolderFailsAndIsLogged) {
  // The folder is not created here, and the check further down shows that a failing save does not
  // create it either.
  const std::string missing = folder() + "/missing";
  EXPECT_FALSE(saveLearnSettings(LearnSettings(), missing.c_str()));
  EXPECT_FALSE(saveInspectSettings(InspectSettings(), missing.c_str()));
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(logMessages(), (std::vector<std::string>{
                               "save " + learnSettingsPath(missing.c_str()) + " failed!",
                               "save " + inspectSettingsPath(missing.c_str()) + " failed!"}));
}

// Loading and saving in the same folder rewrites the document in place with the known
// members only.
TEST_F(SettingsStoreTest, SameFolderIsReadCompletelyThenReplaced) {
  // searchSize is given as the integer 6 and comes back as 6.0, since the record holds it as a
  // floating-point number. legacyWeight and Obsolete have no field to go to, so the saved document
  // lacks them.
  writeFile(learnFile(), R"({"POA": {"searchSize": 6, "legacyWeight": 2}, "Obsolete": true})");
  LearnSettings settings;
  ASSERT_TRUE(loadLearnSettings(settings, folder().c_str()));
  ASSERT_TRUE(saveLearnSettings(settings, folder().c_str()));
  EXPECT_EQ(
      readFile(learnFile()),
      testing_support::asWritten("{\n    \"POA\": {\n        \"searchSize\": 6.0\n    }\n}\n"));
}
