// The explanation's model, as the driver reads it: each finding's reason, key path, place,
// severity and what was found where an object must be; how each settings document loaded; and
// the JSON report, which is the model rendered.
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "explain/explainTranslation.h"
#include "testSupport.h"

using paramtrans::explain::Explanation;
using paramtrans::explain::Finding;
using paramtrans::explain::KeyPath;
using paramtrans::explain::LoadState;
using paramtrans::explain::Reason;
using paramtrans::explain::Severity;
using testing_support::TempDirTest;
using testing_support::writeFile;

namespace {

// Runs the explanation on small user configs in a temporary folder and checks the model it
// returns, with the JSON report held equal to that model's rendering after each run and after each
// later note. The fixture makes an empty settings folder, so a test that needs a settings document
// writes it before it calls the helper. The tests then go through findings, a root of the wrong
// type, load states and the output notes.
class ReportModelTest : public TempDirTest {
 protected:
  void SetUp() override {
    // The base must run first: dir() and path() name the folder that it prepares.
    TempDirTest::SetUp();
    std::filesystem::create_directories(dir() / "in");
  }

  Explanation explain(const std::string& userConfig) {
    writeFile(path("user.json"), userConfig);
    // The names are relative while the files are written through path(), so this works only while
    // the temporary folder is the working folder.
    Explanation ex = paramtrans::explain::explainTranslation("user.json", "in");
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_EQ(ex.report, paramtrans::explain::toJson(ex.model));
    return ex;
  }
};

struct FindingCase {
  const char* name;
  const char* userConfig;
  Reason reason;
  KeyPath parameter;
  // Both count from 1. The place is the value for a bad value, the key for an unknown key and the
  // root for a missing version: in the first case 75 starts at column 53 of the second line.
  std::size_t line, column;  // 0: no place
  Severity severity;
  const char* found;  // what is where an object must be, or nullptr
  const char* nearest;
};

TEST_F(ReportModelTest, EachFindingCarriesWhatTheDriverReads) {
  const FindingCase cases[] = {
      {"a value the lookup cannot search",
       "{\"Version\": \"Copper\",\n \"DRC\": {\"Space\": {\"Enable\": false, \"MinimumSpace\": "
       "75}}}",
       Reason::kNotSearchable, KeyPath{"DRC", "Space", "MinimumSpace"}, 2, 53, Severity::kError,
       "a number", nullptr},
      {"an unknown key", "{\"Version\": \"Copper\",\n \"Genral\": {}}", Reason::kUnknownKey,
       KeyPath{"Genral"}, 2, 2, Severity::kError, nullptr, "General"},
      {"a version that names no variant", "{\"Version\": \"Coper\"}", Reason::kUnknownVersion,
       KeyPath{"Version"}, 1, 13, Severity::kError, nullptr, "Copper"},
      {"no version", "{}", Reason::kNoVersion, KeyPath{}, 1, 1, Severity::kError, nullptr, nullptr},
  };
  for (const FindingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Explanation ex = explain(c.userConfig);
    // Exactly one finding also shows that the missing settings documents are not listed here;
    // stopping on a failure keeps front() off an empty list.
    ASSERT_EQ(ex.model.notUsed.size(), 1u) << ex.report["notUsed"].dump(2);
    const Finding& finding = ex.model.notUsed.front();
    EXPECT_EQ(finding.reason, c.reason);
    EXPECT_EQ(finding.parameter, c.parameter);
    ASSERT_TRUE(finding.at.has_value());
    EXPECT_EQ(finding.at->line, c.line);
    EXPECT_EQ(finding.at->column, c.column);
    EXPECT_EQ(finding.severity, c.severity);
    // Compared as strings, because two char pointers would compare by address; null counts as
    // empty text.
    EXPECT_EQ(finding.found == nullptr ? std::string() : finding.found,
              c.found == nullptr ? std::string() : c.found);
    EXPECT_EQ(finding.nearest,
              c.nearest == nullptr ? std::nullopt : std::optional<std::string>(c.nearest));
    EXPECT_EQ(finding.aboutVersion(),
              c.reason == Reason::kNoVersion || c.reason == Reason::kUnknownVersion);
  }
}

TEST_F(ReportModelTest, ARootThatIsNoObjectSaysWhatItIs) {
  const Explanation ex = explain("[1, 2]");
  EXPECT_TRUE(ex.stopped);
  ASSERT_TRUE(ex.model.version.has_value());
  // Fatal, as building a std::string from a null pointer is undefined.
  ASSERT_NE(ex.model.version->rootIs, nullptr);
  EXPECT_EQ(std::string(ex.model.version->rootIs), "an array");
  ASSERT_TRUE(ex.model.translation.has_value());
  EXPECT_TRUE(ex.model.translation->stopped);
}

TEST_F(ReportModelTest, EachDocumentLoadsWithItsStateAndError) {
  // The text ends where a value is due, so it is present but cannot be parsed; the second document
  // is never written and so has a state but no error.
  writeFile(path("in/PCBOnlineSettings.json"), "{\"a\":");
  const Explanation ex = explain("{\"Version\": \"Paper\"}");
  ASSERT_EQ(ex.model.documents.size(), 2u);
  EXPECT_EQ(ex.model.documents[0].state, LoadState::kInvalid);
  ASSERT_TRUE(ex.model.documents[0].error.has_value());
  EXPECT_NE(ex.model.documents[0].error->find("parse_error"), std::string::npos);
  EXPECT_EQ(ex.model.documents[1].state, LoadState::kMissing);
  EXPECT_FALSE(ex.model.documents[1].error.has_value());
}

TEST_F(ReportModelTest, TheOutputNotedIsInTheModelAndTheReport) {
  Explanation ex = explain("{\"Version\": \"Paper\"}");
  paramtrans::explain::noteOutput(ex, "nowhere", false);
  ASSERT_TRUE(ex.model.output.has_value());
  EXPECT_FALSE(ex.model.output->written);
  EXPECT_EQ(ex.report, paramtrans::explain::toJson(ex.model));
  // A second note on the same explanation: the report must be rendered anew each time, or it would
  // still show the state before the error.
  paramtrans::explain::noteOutputError(ex, "nowhere", "it broke");
  EXPECT_EQ(ex.model.output->error, std::optional<std::string>("it broke"));
  EXPECT_EQ(ex.report, paramtrans::explain::toJson(ex.model));
}

}  // namespace
