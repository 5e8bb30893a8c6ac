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

// The fixture's folder holds one user config and one settings folder, and the tests reach the code
// under test through the explain helper.
class ReportModelTest : public TempDirTest {
 protected:
  // The base class sets up first, since dir() names the folder it provides. The "in" folder starts
  // empty, so a test that needs a settings document writes it there before it calls explain.
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directories(dir() / "in");
  }

  // Writes the config by its full path but explains it by relative names, so the working directory
  // must be the test's folder. A second call in one test replaces user.json.
  Explanation explain(const std::string& userConfig) {
    writeFile(path("user.json"), userConfig);
    Explanation ex = paramtrans::explain::explainTranslation("user.json", "in");
    // Checked here so that each test that explains a config also checks that its report is the
    // rendered model.
    EXPECT_EQ(ex.report, paramtrans::explain::toJson(ex.model));
    return ex;
  }
};

struct FindingCase {
  const char* name;
  const char* userConfig;
  Reason reason;
  KeyPath parameter;
  std::size_t line, column;  // 0: no place
  Severity severity;
  // A null pointer stands for a finding that names no such value.
  const char* found;  // what is where an object must be, or nullptr
  const char* nearest;
};

TEST_F(ReportModelTest, EachFindingCarriesWhatTheDriverReads) {
  // The places differ by reason. The unknown key is placed at the key itself, 2:2, but the number
  // under "MinimumSpace" at its value, 2:53, and the misspelled version at its opening quote,
  // 1:13. An empty object has no member to point at, so the missing version is placed at the root,
  // 1:1.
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
    // Exactly one finding, so that front() is the one the case describes and a stray second
    // finding fails. A failed ASSERT leaves the whole test, so the cases after it do not run.
    ASSERT_EQ(ex.model.notUsed.size(), 1u) << ex.report["notUsed"].dump(2);
    const Finding& finding = ex.model.notUsed.front();
    EXPECT_EQ(finding.reason, c.reason);
    EXPECT_EQ(finding.parameter, c.parameter);
    ASSERT_TRUE(finding.at.has_value());
    EXPECT_EQ(finding.at->line, c.line);
    EXPECT_EQ(finding.at->column, c.column);
    EXPECT_EQ(finding.severity, c.severity);
    // Building a std::string from a null pointer is undefined, so null on either side becomes an
    // empty string before the comparison.
    EXPECT_EQ(finding.found == nullptr ? std::string() : finding.found,
              c.found == nullptr ? std::string() : c.found);
    // The suggestion is an optional, so a missing one stays distinct from an empty one, unlike the
    // text compared above.
    EXPECT_EQ(finding.nearest,
              c.nearest == nullptr ? std::nullopt : std::optional<std::string>(c.nearest));
    // Must hold for the two version reasons and fail for the other two, so both answers are
    // covered.
    EXPECT_EQ(finding.aboutVersion(),
              c.reason == Reason::kNoVersion || c.reason == Reason::kUnknownVersion);
  }
}

TEST_F(ReportModelTest, ARootThatIsNoObjectSaysWhatItIs) {
  const Explanation ex = explain("[1, 2]");
  EXPECT_TRUE(ex.stopped);
  ASSERT_TRUE(ex.model.version.has_value());
  // A null rootIs must stop the test here, because the next line builds a string from it.
  ASSERT_NE(ex.model.version->rootIs, nullptr);
  EXPECT_EQ(std::string(ex.model.version->rootIs), "an array");
  ASSERT_TRUE(ex.model.translation.has_value());
  // The stop is recorded twice, on the explanation and on the model's translation, and both must
  // agree.
  EXPECT_TRUE(ex.model.translation->stopped);
}

TEST_F(ReportModelTest, EachDocumentLoadsWithItsStateAndError) {
  // The text breaks off after the colon, so the document exists but cannot be parsed. It has to be
  // written before explain runs, which is when the documents are loaded.
  writeFile(path("in/PCBOnlineSettings.json"), "{\"a\":");
  const Explanation ex = explain("{\"Version\": \"Paper\"}");
  ASSERT_EQ(ex.model.documents.size(), 2u);
  EXPECT_EQ(ex.model.documents[0].state, LoadState::kInvalid);
  ASSERT_TRUE(ex.model.documents[0].error.has_value());
  // Only the kind of error is looked for, which leaves the rest of the message free to change.
  EXPECT_NE(ex.model.documents[0].error->find("parse_error"), std::string::npos);
  // A document that is not there is a state of its own and carries no error text, unlike one that
  // fails to parse.
  EXPECT_EQ(ex.model.documents[1].state, LoadState::kMissing);
  EXPECT_FALSE(ex.model.documents[1].error.has_value());
}

TEST_F(ReportModelTest, TheOutputNotedIsInTheModelAndTheReport) {
  Explanation ex = explain("{\"Version\": \"Paper\"}");
  // Changes the explanation after it was built, so the report has to be brought up to date along
  // with the model; the comparison is repeated after each of the two calls to catch one changed
  // without the other.
  paramtrans::explain::noteOutput(ex, "nowhere", false);
  ASSERT_TRUE(ex.model.output.has_value());
  EXPECT_FALSE(ex.model.output->written);
  EXPECT_EQ(ex.report, paramtrans::explain::toJson(ex.model));
  paramtrans::explain::noteOutputError(ex, "nowhere", "it broke");
  EXPECT_EQ(ex.model.output->error, std::optional<std::string>("it broke"));
  EXPECT_EQ(ex.report, paramtrans::explain::toJson(ex.model));
}

}  // namespace

// Many children of one list with the same finding: the first few are listed, the rest are one
// finding with their count, where the first of them stands; other lists and other reasons
// count apart.
TEST_F(ReportModelTest, AlikeFindingsOnTheChildrenOfAListAreCounted) {
  std::string children;
  for (int i = 0; i < 10; ++i) {
    children += std::string(i == 0 ? "" : ", ") + R"({"Value": )" + std::to_string(i) + "}";
  }
  std::string ranks;
  for (int i = 0; i < 5; ++i) {
    ranks += std::string(i == 0 ? "" : ",\n") + R"({"Value": 1, "Rank": "nameless"})";
  }
  const Explanation ex = explain(R"({"Version": "Paper", "DRC": {"Island": {"Enable": true,
    "Size": {"ValueType": "ARRAY", "Array": [)" +
                                 children + R"(]},
    "Area": {"ValueType": "ARRAY", "Array": [)" +
                                 ranks + "]}}}}");
  // Each finding is flattened to one string, with the count and line added only where present, so
  // that one comparison covers all three.
  std::vector<std::string> lines;
  for (const Finding& finding : ex.model.notUsed) {
    std::string shown = finding.line;
    if (finding.leftOut != 0) shown += " (" + std::to_string(finding.leftOut) + " left out)";
    if (finding.at) shown += " @" + std::to_string(finding.at->line);
    lines.push_back(shown);
  }
  const std::string size = R"("DRC" / "Island" / "Size" / "Array")";
  const std::string area = R"("DRC" / "Island" / "Area" / "Array")";
  // Three listed and one counted for each list: 3 + 1 + 3 + 1 = 8.
  ASSERT_EQ(lines.size(), 8u) << testing::PrintToString(lines);
  // Nine of the ten children are overwritten. Three are listed at indexes 0 to 2, and the other
  // six are counted here.
  EXPECT_EQ(lines[3], size + R"(: 6 more children with the finding "overwritten", not listed)" +
                          " (6 left out) @2");
  EXPECT_EQ(lines[7], area + R"(: 2 more children with the finding "unknown-rank", not listed)" +
                          " (2 left out) @6");
  EXPECT_EQ(ex.report["notUsed"][3]["leftOut"], 6);
  // An ordinary finding has no such key at all, rather than a zero.
  EXPECT_FALSE(ex.report["notUsed"][0].contains("leftOut"));
}
