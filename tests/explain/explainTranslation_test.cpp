// The --explain report: every reason a user-config item goes unused, the version, the settings
// documents, the changes, and that the explained run is the run transParamsToSettings makes.
#include "explain/explainTranslation.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "explain/tables/variantTables.h"
#include "paramtrans/paramtrans.h"
#include "settings/inspect/InspectSettings.h"
#include "store/settingsStore.h"
#include "testSupport.h"

using nlohmann::json;
using testing_support::examplesPath;
using testing_support::readJson;
using testing_support::TempDirTest;
using testing_support::writeFile;
using testing_support::writeJson;

namespace {

// Explains a user config against the folder "in" and holds the explanation against a real run of
// the library that writes to "out". The names are relative, so the tests rely on the test's folder
// being the working folder.
class ExplainTest : public TempDirTest {
 protected:
  // "in" is left empty, so unless a test writes documents there, both settings documents are
  // missing and the defaults are used.
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directories(dir() / "in");
    std::filesystem::create_directories(dir() / "out");
  }

  // Replaces user.json on each call and leaves it in place, because expectSameAsTheLibrary
  // translates that same file afterwards.
  paramtrans::explain::Explanation explainText(const std::string& userConfig) {
    writeFile(path("user.json"), userConfig);
    return paramtrans::explain::explainTranslation("user.json", "in");
  }

  // Takes the readable "line" of each item in the report's order, so tests that compare the whole
  // vector check the order as well.
  static std::vector<std::string> lines(const json& items) {
    std::vector<std::string> out;
    for (const json& item : items) out.push_back(item["line"]);
    return out;
  }

  // Document 0 is PCBOnlineSettings.json, the inspect settings, and document 1 is
  // PCBLearnSettings.json.
  static std::vector<std::string> changeLines(const json& report, size_t document) {
    return lines(report["changes"][document]["changes"]);
  }

  // The explained documents are the ones the library writes from the same inputs, and the
  // dry run wrote nothing and logged nothing.
  void expectSameAsTheLibrary(const paramtrans::explain::Explanation& ex) {
    // This has to come before the library run, which may log into that folder itself. A test that
    // calls this helper more than once therefore has to clear the log in between, or the next call
    // fails here.
    EXPECT_FALSE(std::filesystem::exists(dir() / "DebugMessage"));
    // Translates the user.json that the last explainText wrote, with the same "in" folder.
    // Changing either of them between the two calls would compare different runs.
    ASSERT_TRUE(transParamsToSettings("user.json", "in", "out"));
    EXPECT_EQ(readJson(path("out/PCBOnlineSettings.json")), ex.inspectDocument);
    EXPECT_EQ(readJson(path("out/PCBLearnSettings.json")), ex.learnDocument);
  }
};

// The change line of a document that is not in the folder. It stands first, before the changes
// that the user config makes over the defaults.
const char* const kFromTheDefaults =
    "(the document): absent -> written from the defaults, with the changes below";

// One user config with a defect, and the finding it must give. The line is compared whole, so
// rewording a message in the report means changing it here too.
struct DefectCase {
  const char* name;
  const char* userConfig;
  const char* reason;
  const char* line;
};

// Rows differ in what decides the outcome. In "a later child of the same rank", the first child
// has no rank and so counts as "default", and the second says "DEFAULT", which is the same rank
// with letter case aside; the second wins and the first is reported as overwritten. In "a range of
// three numbers", [1, 2, 3] has the right kind but 3 elements where 2 are needed, so it is
// no-value and not wrong-kind. The findings-only test below runs these configs again.
const DefectCase kDefects[] = {
    {"misspelled key, with the nearest known key",
     R"({"Version": "Copper", "DRC": {"Dishdown": {"Enable": true,
         "Sensitivity": {"ValueType": "ENUM", "Value": "high"}}}})",
     "unknown-key",
     R"("DRC" / "Dishdown" / "Sensitivity": unknown key, not in the Copper tree; nearest known key: "Senstivety")"},
    {"key nothing is near", R"({"Version": "Paper", "Comments": {}})", "unknown-key",
     R"("Comments": unknown key, not in the Paper tree)"},
    {"a section's own parameter inside a sub-section",
     R"({"Version": "Copper", "P&G": {"LowFreq": {"Enable": true,
         "LowFreqWHRatio": {"Value": 3}}}})",
     "unknown-key",
     R"("P&G" / "LowFreq" / "LowFreqWHRatio": unknown key, not in the Copper tree; the tree has it at "P&G" / "LowFreqWHRatio")"},
    {"misspelled member of a node",
     R"({"Version": "Copper", "General": {"MergeDistance": {"ValueType": "DOUBLE", "Vaule": 1}}})",
     "unknown-key",
     R"("General" / "MergeDistance" / "Vaule": unknown key, not read from a DOUBLE node; nearest known key: "Value")"},
    {"the same key twice in another letter case",
     R"({"Version": "Copper", "General": {}, "general": {"MergeDistance": {"Value": 1}}})",
     "shadowed",
     R"("general": not read: "General" has the same name ignoring letter case and is read instead)"},
    {"DOUBLE where a range is needed",
     R"({"Version": "Copper", "Drill": {"DetectDrillSizeRange": {"ValueType": "DOUBLE", "Value": 5}}})",
     "wrong-kind", R"("Drill" / "DetectDrillSizeRange": a DOUBLE node, needs a DOUBLE_RANGE)"},
    {"a kind name with a blank",
     R"({"Version": "Copper", "Drill": {"DetectDrillSizeRange":
         {"ValueType": "DOUBLE RANGE", "Value": [1, 2]}}})",
     "wrong-kind",
     R"("Drill" / "DetectDrillSizeRange": "ValueType" "DOUBLE RANGE" names no kind (nearest: "DOUBLE_RANGE"), so it is a DOUBLE node, needs a DOUBLE_RANGE)"},
    {"a single value where a ranked list is needed",
     R"({"Version": "Paper", "DRC": {"Island": {"Enable": true, "Size": {"Value": 10}}}})",
     "wrong-kind",
     R"("DRC" / "Island" / "Size": no "ValueType", so it is a DOUBLE node, needs an ARRAY)"},
    {"a number written as a string",
     R"({"Version": "Paper", "General": {"MergeDistance": {"ValueType": "DOUBLE", "Value": "150"}}})",
     "no-value",
     R"("General" / "MergeDistance": a DOUBLE node that holds no value: "Value" is a string, not a number)"},
    {"a node without its value",
     R"({"Version": "Paper", "General": {"MergeDistance": {"ValueType": "DOUBLE"}}})", "no-value",
     R"("General" / "MergeDistance": a DOUBLE node that holds no value: "Value" is absent)"},
    {"a null value, which is no value",
     R"({"Version": "Paper", "General": {"MergeDistance": {"ValueType": "DOUBLE", "value": null}}})",
     "no-value",
     R"("General" / "MergeDistance": a DOUBLE node that holds no value: "Value" is null)"},
    {"a range of three numbers",
     R"({"Version": "Copper", "Drill": {"Size": {"Enable": true,
         "SizeRatioRange": {"ValueType": "DOUBLE_RANGE", "Value": [1, 2, 3]}}}})",
     "no-value",
     R"("Drill" / "Size" / "SizeRatioRange": a DOUBLE_RANGE node that holds no value: "Value" has 3 elements, needs 2)"},
    {"a disabled sub-section",
     R"({"Version": "Copper", "DRC": {"Space": {"Enable": false,
         "MinimumSpace": {"Value": 75}}}})",
     "disabled",
     R"("DRC" / "Space": sub-section disabled ("Enable" is false); not applied: "MinimumSpace")"},
    {"\"Enable\" as a string",
     R"({"Version": "Copper", "DRC": {"Space": {"Enable": "true",
         "MinimumSpace": {"Value": 75}}}})",
     "enable-not-boolean",
     R"("DRC" / "Space": "Enable" is a string "true", not a JSON boolean, so it counts as disabled: SpacingDetector.enable written false; not applied: "MinimumSpace")"},
    {"no \"Enable\"",
     R"({"Version": "Paper", "Line": {"MaxWidth": {"Ratio": {"ValueType": "ARRAY", "Array": []}}}})",
     "enable-not-boolean",
     R"("Line" / "MaxWidth": has no "Enable", so it counts as disabled: LineDetector.maxSizeEnable written false; not applied: "Ratio")"},
    {"a rank RankOptions does not know",
     R"({"Version": "Paper", "DRC": {"Island": {"Enable": true, "Size": {"ValueType": "ARRAY",
         "Array": [{"Value": 10, "Rank": "critical"}, {"Value": 20, "Rank": "Critcal"}]}}}})",
     "unknown-rank",
     R"("DRC" / "Island" / "Size" / "Array"[1]: rank "Critcal" is not in RankOptions (known: "cosmetic", "critical", "default"))"},
    {"a later child of the same rank",
     R"({"Version": "Paper", "DRC": {"Space": {"Enable": true, "Minimum": {"ValueType": "ARRAY",
         "Array": [{"Value": 10}, {"Value": 20, "Rank": "DEFAULT"}]}}}})",
     "overwritten",
     R"("DRC" / "Space" / "Minimum" / "Array"[0]: overwritten by "Array"[1], a later child of the same rank)"},
    {"a list child that is no value",
     R"({"Version": "Paper", "DRC": {"Space": {"Enable": true, "Minimum": {"ValueType": "ARRAY",
         "Array": [{"ValueType": "BOOL", "Value": true}]}}}})",
     "wrong-kind", R"("DRC" / "Space" / "Minimum" / "Array"[0]: a BOOL node, needs a DOUBLE)"},
    {"a range-list child that is not a SECTION",
     R"({"Version": "Copper", "Pad": {"Radius": {"Enable": true, "Radius": {"ValueType": "ARRAY",
         "Array": [{"ValueType": "DOUBLE_RANGE", "Value": [0, 1]}]}}}})",
     "wrong-kind",
     R"("Pad" / "Radius" / "Radius" / "Array"[0]: a DOUBLE_RANGE node, needs a SECTION; the child is skipped)"},
    {"a range-list child whose value is no range",
     R"({"Version": "Copper", "Pad": {"Radius": {"Enable": true, "Radius": {"ValueType": "ARRAY",
         "Array": [{"ValueType": "SECTION", "Range": {"ValueType": "DOUBLE_RANGE", "Value": [0, 1]},
                    "Value": {"ValueType": "DOUBLE_RANGE", "Value": [0.8]}}]}}}})",
     "no-value",
     R"("Pad" / "Radius" / "Radius" / "Array"[0] / "Value": a DOUBLE_RANGE node that holds no value: "Value" has 1 elements, needs 2; the child is skipped)"},
    {"an enum text with a blank",
     R"({"Version": "Paper", "General": {"MergeType": {"ValueType": "ENUM", "Value": "same type"}}})",
     "unknown-word",
     R"("General" / "MergeType": "same type" matches none of the words "none", "sametype", "priority" (letter case aside))"},
    {"a sensitivity word that a named step looks up",
     R"({"Version": "Copper", "DRC": {"Dishdown": {"Enable": true,
         "Senstivety": {"ValueType": "ENUM", "Value": "very high"}}}})",
     "unknown-word",
     R"("DRC" / "Dishdown" / "Senstivety": "very high" matches none of the words "low", "high", "veryhigh" (letter case aside))"},
    {"a parameter the variant reads but never uses",
     R"({"Version": "Copper", "General": {"Thinkness": {"Value": 1.6}}})", "never-used",
     R"("General" / "Thinkness": read but never used by the Copper variant)"},
    {"a sub-section switch the variant never uses",
     R"({"Version": "Paper", "SMT": {"MinSize": {"Enable": true}}})", "never-used",
     R"("SMT" / "MinSize" / "Enable": read but never used by the Paper variant)"},
};

}  // namespace

TEST_F(ExplainTest, EachDefectGetsItsReasonAndLine) {
  for (const DefectCase& c : kDefects) {
    SCOPED_TRACE(c.name);
    const paramtrans::explain::Explanation ex = explainText(c.userConfig);
    // None of these defects may stop the translation; a value that does has a test of its own
    // below.
    ASSERT_FALSE(ex.stopped) << ex.error;
    const json& notUsed = ex.report["notUsed"];
    bool found = false;
    for (const json& item : notUsed) {
      // The finding is looked up by its line and its reason is checked afterwards. Other findings
      // of the same config are allowed, so a row does not have to list them.
      if (item["line"] == c.line) {
        found = true;
        EXPECT_EQ(item["reason"], c.reason);
      }
    }
    EXPECT_TRUE(found) << notUsed.dump(2);
    // A defect must not only be explained: the explained documents also have to match what the
    // library makes of the same config.
    expectSameAsTheLibrary(ex);
    // The library run may have logged, and the next round begins by checking that no log folder
    // exists.
    clearLog();
  }
}

// The findings-only run, which the driver's warnings and --check use, finds what the full
// report finds: the same version, document states, unused items and written documents.
TEST_F(ExplainTest, TheFindingsAloneAreThoseOfTheFullReport) {
  std::vector<std::pair<std::string, std::string>> configs;  // name, user config path
  for (const DefectCase& c : kDefects) {
    // The number is the count of configs so far, which gives defect0.json, defect1.json and so on,
    // so that no file replaces another before the loop below reads them.
    const std::string file = "defect" + std::to_string(configs.size()) + ".json";
    writeFile(path(file), c.userConfig);
    configs.emplace_back(c.name, file);
  }
  // The example configs and the complete ones add the ordinary case, in which many parameters are
  // used, to the defects above.
  for (const char* name : {"userconfig/copper.json", "userconfig/paper.json"}) {
    configs.emplace_back(name, examplesPath(name));
  }
  for (const char* name : {"copper_complete.json", "paper_complete.json"}) {
    configs.emplace_back(name, testing_support::testDataPath(name));
  }
  for (const auto& [name, userConfig] : configs) {
    SCOPED_TRACE(name);
    // Each config runs against the empty folder, where both documents are missing, and against the
    // example settings, where they are loaded, since the "documents" part differs between the two.
    for (const std::string& settings : {std::string("in"), examplesPath("settings")}) {
      const paramtrans::explain::Explanation full =
          paramtrans::explain::explainTranslation(userConfig, settings);
      // Same inputs as the full run; just the level of detail differs.
      const paramtrans::explain::Explanation findings = paramtrans::explain::explainTranslation(
          userConfig, settings, paramtrans::explain::Detail::kFindings);
      // These parts have to be equal in both runs, so a warning never says something else than the
      // full report.
      for (const char* part : {"version", "documents", "notUsed", "translation"}) {
        SCOPED_TRACE(part);
        EXPECT_EQ(findings.report[part], full.report[part]);
      }
      // The documents written are made only for the reports that show them.
      EXPECT_TRUE(findings.inspectDocument.is_null());
      EXPECT_TRUE(findings.learnDocument.is_null());
      // A stop must be noticed without the details too, as --check would otherwise pass a config
      // that the translation cannot finish.
      EXPECT_EQ(findings.stopped, full.stopped);
      // Both lists are still present but empty, so code that reads the report does not have to ask
      // which detail it was made with.
      EXPECT_TRUE(findings.report["used"].empty());
      EXPECT_TRUE(findings.report["changes"].empty());
    }
  }
}

TEST_F(ExplainTest, AnEditorsSchemaMemberIsNoFinding) {
  // The member is tried first and last in the text, and as a string and as an object: neither its
  // place nor its value may matter.
  for (const char* userConfig :
       {R"({"$schema": "copper.schema.json", "Version": "Copper"})",
        R"({"Version": "Paper", "$schema": {"any": "value"}, "General": {}})"}) {
    SCOPED_TRACE(userConfig);
    const paramtrans::explain::Explanation ex = explainText(userConfig);
    ASSERT_FALSE(ex.stopped) << ex.error;
    // Compared with an empty array and not just tested for being empty, because a missing member
    // would read as null and also count as empty.
    EXPECT_EQ(ex.report["notUsed"], json::array()) << ex.report["notUsed"].dump(2);
    EXPECT_EQ(ex.report["used"], json::array());
    expectSameAsTheLibrary(ex);
    // Removes the log of the library run, as the next round checks that the explanation itself
    // creates none.
    std::filesystem::remove_all(path("DebugMessage"));
  }
}

TEST_F(ExplainTest, AValueTheLookupCannotSearchIsWhereTheTranslationStops) {
  // The sub-section is disabled, yet the plain 75 still stops the run: the members are looked up
  // whether or not "Enable" is true.
  const paramtrans::explain::Explanation ex = explainText(
      R"({"Version": "Copper", "DRC": {"Space": {"Enable": false, "MinimumSpace": 75}}})");
  EXPECT_TRUE(ex.stopped);
  // The error text comes from the JSON library, so just its stable identifier is searched for and
  // not the whole wording.
  EXPECT_NE(ex.error.find("[json.exception.invalid_iterator.207]"), std::string::npos);
  // The disabled sub-section is not listed as well, since the run ended before anything was
  // decided about it.
  ASSERT_EQ(ex.report["notUsed"].size(), 1u) << ex.report["notUsed"].dump(2);  // no outcome
  EXPECT_EQ(ex.report["notUsed"][0]["line"],
            "\"DRC\" / \"Space\" / \"MinimumSpace\": is a number, not an object; the member "
            "lookup cannot search it and the translation stops with the JSON library's error 207");
  EXPECT_TRUE(ex.report["used"].empty());
  EXPECT_EQ(ex.report["translation"]["line"],
            "the translation stops with an error and writes nothing: " + ex.error);
  // The explanation returns the error as data, whereas the real entry throws for the same config.
  EXPECT_THROW(transParamsToSettings("user.json", "in", "out"), std::exception);
}

TEST_F(ExplainTest, VersionRecognisedOrWhyNot) {
  // The first row shows that letter case is ignored in the key and in the name. The second shows
  // that a trailing blank is not: "Copper " names no variant and gets "Copper" as the nearest one.
  const struct {
    const char* userConfig;
    bool recognised;
    const char* line;
  } cases[] = {
      {R"({"version": "PAPER"})", true,
       R"("Version" "PAPER" is the Paper variant; the inspect settings' Version is written as "paper")"},
      {R"({"Version": "Copper "})", false,
       R"("Version" "Copper " names no variant (known: "Copper", "Paper", letter case aside); nearest: "Copper": "User config version is invalid." is logged and the user config changes nothing)"},
      {R"({"Version": 1})", false,
       R"("Version" is a number 1, not a string: "User config version is invalid." is logged and the user config changes nothing)"},
      {R"({})", false,
       R"("Version" is absent: "User config version is invalid." is logged and the user config changes nothing)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.userConfig);
    const paramtrans::explain::Explanation ex = explainText(c.userConfig);
    EXPECT_EQ(ex.report["version"]["recognised"], c.recognised);
    EXPECT_EQ(ex.report["version"]["line"], c.line);
    // An unknown version is no error. Both documents are still made, from the defaults here, and
    // the user config has no share in them.
    if (!c.recognised) {
      // The folder holds no document: written from the defaults, nothing else changed.
      EXPECT_EQ(changeLines(ex.report, 0), std::vector<std::string>{kFromTheDefaults});
      EXPECT_TRUE(ex.report["used"].empty());
    }
  }
}

TEST_F(ExplainTest, ChangesAreKeyPathsOldToNewInFieldOrder) {
  // Over the defaults: the rank-0 line entry holds two elements and spacing 0.53.
  const paramtrans::explain::Explanation ex = explainText(R"({"Version": "Copper",
    "DRC": {"Space": {"Enable": true, "MinimumSpace": {"Value": 75}}},
    "Line": {"Nick&Prot": {"Enable": true, "Nick&Prot": {"ValueType": "ARRAY", "Array": [
      {"ValueType": "SECTION", "Range": {"ValueType": "DOUBLE_RANGE", "Value": [0, 100]},
       "Value": {"ValueType": "DOUBLE_RANGE", "Value": [0.8, 1.2]}}]}}},
    "General": {"ContourizeMiddleThreshold": {"Value": 0.1}}})");
  // Just some of the changes are listed below; others may stand between them, but these have to
  // appear in this order.
  const std::vector<std::string> inspect = changeLines(ex.report, 0);
  const std::vector<std::string> expectedInOrder = {
      "Binarization.relativeLowThresh: 40.0 -> 0.10000000149011612",
      "ClearanceDetector.enable: true -> false",
      "LineDetector.criterions.default.nick: list rebuilt, 2 elements -> 1 element",
      "LineDetector.criterions.default.nick[0].disRatio: 0.25 -> 0.2",
      "SpacingDetector.criterions.default.distance: 0.53 -> 0.075",
      "Version: absent -> \"copper\"",
  };
  // The position after the last match. Each search starts there, so a line that exists but stands
  // too early is not found and the test fails.
  size_t at = 0;
  for (const std::string& expected : expectedInOrder) {
    const auto it = std::find(inspect.begin() + at, inspect.end(), expected);
    ASSERT_NE(it, inspect.end()) << expected << "\n" << ex.report["changes"].dump(2);
    // One past the match, so that the same line cannot serve for two expected ones.
    at = static_cast<size_t>(it - inspect.begin()) + 1;
  }
  // The learn document is compared whole: one setting differs from the defaults, and it reads
  // "absent" on the left because the folder holds no such document.
  EXPECT_EQ(
      changeLines(ex.report, 1),
      (std::vector<std::string>{kFromTheDefaults,
                                "Binarization.relativeLowThresh: absent -> 0.10000000149011612"}));
  expectSameAsTheLibrary(ex);
}

// A Copper config whose line "Nick&Prot" list has n children, each its own range.
std::string lineNickChildren(int n) {
  // Child i covers [10i, 10i + 10], so child 2 has the range [20, 30]. The ranges follow on from
  // each other without overlapping, and the value range is the same for all of them.
  std::string children;
  for (int i = 0; i < n; ++i) {
    // The comma goes in front of each child but the first, which keeps the text valid JSON for any
    // n, zero included.
    children += std::string(i == 0 ? "" : ",") +
                R"({"ValueType": "SECTION", "Range": {"ValueType": "DOUBLE_RANGE", "Value": [)" +
                std::to_string(i * 10) + "," + std::to_string(i * 10 + 10) +
                R"(]}, "Value": {"ValueType": "DOUBLE_RANGE", "Value": [0.8, 1.2]}})";
  }
  return R"({"Version": "Copper", "Line": {"Nick&Prot": {"Enable": true, "Nick&Prot": {
    "ValueType": "ARRAY", "Array": [)" +
         children + "]}}}}";
}

// Up to three elements of a list have their changes listed one by one; the rest are counted in a
// single summary, so that a long list does not bury the other changes.
TEST_F(ExplainTest, ChangesPastThreeElementsOfAListAreCounted) {
  const std::string list = "LineDetector.criterions.default.nick";
  // Against the defaults (no documents in the folder) and against the example files: the
  // defaults hold two elements, the examples' entry others; every element given changes.
  const struct {
    // "in" is the empty folder; "examples" stands for the folder of the example settings, which is
    // looked up in the loop. An element has four members that change, so 5 children leave out 2
    // elements with 8 changes, 40 leave out 37 with 148, and 7 leave out 4 with 16.
    const char* folder;
    int children;
    std::vector<std::size_t> listedElements;  // the elements whose changes are listed
    std::size_t leftOut;                      // changes counted, in the elements past those
  } cases[] = {
      {"in", 3, {0, 1, 2}, 0},           {"in", 5, {0, 1, 2}, 8},
      {"in", 40, {0, 1, 2}, 37 * 4},     {"examples", 3, {0, 1, 2}, 0},
      {"examples", 7, {0, 1, 2}, 4 * 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + ", " + std::to_string(c.children) + " children");
    writeFile(path("user.json"), lineNickChildren(c.children));
    const std::string folder =
        std::string(c.folder) == "in" ? std::string("in") : examplesPath("settings");
    const paramtrans::explain::Explanation ex =
        paramtrans::explain::explainTranslation("user.json", folder);
    std::vector<std::size_t> listed;
    std::vector<json> summaries;
    // Set once the summary has been seen, to make sure that it comes after the listed elements and
    // not between them.
    bool pastSummary = false;
    for (const json& change : ex.report["changes"][0]["changes"]) {
      const std::string key = change["key"];
      // The summary has the list's own key, without an index. The "list rebuilt" change has that
      // key as well, so the kind is needed to tell them apart.
      if (change["kind"] == "summary" && key == list) {
        summaries.push_back(change);
        pastSummary = true;
        continue;
      }
      // Skips changes of other settings, and also the change of the list as a whole, since its key
      // has no bracket after the name.
      if (key.rfind(list + "[", 0) != 0) continue;
      EXPECT_FALSE(pastSummary) << "listed after the summary: " << key;
      // stoul stops at the first character that is no digit, so "[2].begin" gives 2.
      const std::size_t element = std::stoul(key.substr(list.size() + 1));
      // An element has several changes in a row; they are noted as one element. If the report came
      // back to an element later, its number would show up twice and the comparison below would
      // fail.
      if (listed.empty() || listed.back() != element) listed.push_back(element);
    }
    EXPECT_EQ(listed, c.listedElements);
    // With three children nothing is left out, so a summary saying "0 more changes" must not
    // appear either.
    if (c.leftOut == 0) {
      EXPECT_TRUE(summaries.empty());
      continue;
    }
    ASSERT_EQ(summaries.size(), 1u);
    const std::size_t elements = static_cast<std::size_t>(c.children) - 3;
    EXPECT_EQ(summaries[0]["key"], list);
    // The numbers are checked as data and again inside the line, as the JSON report and the text
    // report serve different readers.
    EXPECT_EQ(summaries[0]["leftOut"], c.leftOut);
    EXPECT_EQ(summaries[0]["leftOutElements"], elements);
    EXPECT_EQ(summaries[0]["line"], list + ": " + std::to_string(c.leftOut) + " more changes in " +
                                        std::to_string(elements) + " more elements, not listed");
    // The text report must show the summary as a line of its own, indented by four spaces like a
    // change; the newlines around it rule out a match inside a longer line.
    EXPECT_NE(paramtrans::explain::reportText(ex.model).find(
                  "\n    " + summaries[0]["line"].get<std::string>() + "\n"),
              std::string::npos);
  }
}

TEST_F(ExplainTest, CountedChangesAreComparedWithTheFileAsTheListedOnesAre) {
  // The file holds the list as written but for every element's disRatio, and a member no
  // record knows in element 6: past the three elements listed, both kinds are counted, and the
  // members the written elements match are no change.
  const std::string list = "LineDetector.criterions.default.nick";
  // Eight elements: three are listed and five are counted.
  writeFile(path("user.json"), lineNickChildren(8));
  // The document that the first run would write becomes the file of the second run, so the two
  // agree in everything except what is altered below.
  json file = paramtrans::explain::explainTranslation("user.json", "in").inspectDocument;
  json& nick = file["LineDetector"]["criterions"]["default"]["nick"];
  // The loop and the index 6 below rely on eight elements. If the conversion merged or dropped
  // children, the numbers at the end would no longer hold.
  ASSERT_EQ(nick.size(), 8u);
  // Each of the eight elements now differs from the written 0.2 in just this member.
  for (json& element : nick) element["disRatio"] = 0.9;
  // Would be lost on writing, as no record holds it, and is therefore one change more, in an
  // element past the three that are listed.
  nick[6]["extra"] = 1;
  writeJson(path("in/PCBOnlineSettings.json"), file);
  const paramtrans::explain::Explanation ex =
      paramtrans::explain::explainTranslation("user.json", "in");
  // The user.json of the first run is still in place, so the same list is written again and the
  // differences are those of the file alone.
  std::vector<std::string> inList;  // the changes of the list and its elements
  for (const json& change : ex.report["changes"][0]["changes"]) {
    const std::string key = change["key"];
    if (key == list || key.rfind(list + "[", 0) == 0) inList.push_back(change["line"]);
  }
  // Elements 3 to 7 give five changes of disRatio and element 6 one more for "extra", which makes
  // 6 changes in 5 elements. Their other members are equal in the file and are not counted.
  EXPECT_EQ(inList, (std::vector<std::string>{
                        list + "[0].disRatio: 0.9 -> 0.2",
                        list + "[1].disRatio: 0.9 -> 0.2",
                        list + "[2].disRatio: 0.9 -> 0.2",
                        list + ": 6 more changes in 5 more elements, not listed",
                    }))
      << ex.report["changes"][0].dump(2);
}

TEST_F(ExplainTest, CriterionEntriesAreNamedByTheLoadedRankTable) {
  // A rank of its own: its entry is inserted, and its fields are compared with the new-entry
  // defaults rather than shown as new.
  writeJson(path("in/PCBOnlineSettings.json"),
            {{"RankOptions", {{"critical", 1}, {"default", 0}, {"extra", 5}}}});
  {
    // "EXTRA" finds the rank "extra": ranks of the user config are matched with letter case aside,
    // and the report shows the name as RankOptions has it.
    const paramtrans::explain::Explanation ex = explainText(R"({"Version": "Paper",
      "DRC": {"Island": {"Enable": true, "Size": {"ValueType": "ARRAY",
        "Array": [{"Value": 50, "Rank": "EXTRA"}]}}}})");
    const std::vector<std::string> inspect = changeLines(ex.report, 0);
    const auto inserted = std::find(inspect.begin(), inspect.end(),
                                    "TopologyDetector.criterions.extra: entry inserted with the "
                                    "new-entry defaults");
    ASSERT_NE(inserted, inspect.end()) << ex.report["changes"].dump(2);
    // The checks below read the line after this one, so it has to exist.
    ASSERT_NE(inserted + 1, inspect.end());
    // The field's change directly follows the insertion of its entry.
    EXPECT_EQ(inserted[1].rfind("TopologyDetector.criterions.extra.island.size: ", 0), 0u);
    // 50 divided by 1000 is 0.05, and " -> 0.05" is eight characters long. The old value in front
    // of the arrow is left open.
    EXPECT_EQ(inserted[1].substr(inserted[1].size() - 8), " -> 0.05");
    // The new entry starts from defaults, so there is an old value to show and "absent" would be
    // wrong.
    EXPECT_EQ(inserted[1].find("absent"), std::string::npos) << inserted[1];
    expectSameAsTheLibrary(ex);
    // The second half calls expectSameAsTheLibrary again, which needs the log folder to be gone.
    clearLog();
  }
  // No name for rank 0: what the Copper conversion writes there never reaches the document.
  writeJson(path("in/PCBOnlineSettings.json"), {{"RankOptions", {{"critical", 1}}}});
  // MinimumSpace has no rank of its own and goes to the rank-0 entry, which this table cannot
  // name, because it holds "critical" alone.
  const paramtrans::explain::Explanation ex = explainText(
      R"({"Version": "Copper", "DRC": {"Space": {"Enable": true, "MinimumSpace": {"Value": 75}}}})");
  const std::vector<std::string> inspect = changeLines(ex.report, 0);
  // One line for the whole entry says that the change is lost. It has to appear once, not once per
  // changed field.
  EXPECT_EQ(std::count(inspect.begin(), inspect.end(),
                       "SpacingDetector.criterions[rank 0]: changed, but RankOptions has no name "
                       "for its rank, so the change is not written"),
            1)
      << ex.report["changes"].dump(2);
  // No single field of that entry may be listed, since such a line would claim a change that the
  // written document does not hold.
  for (const std::string& line : inspect) {
    EXPECT_EQ(line.find("SpacingDetector.criterions[rank 0]."), std::string::npos) << line;
  }
  expectSameAsTheLibrary(ex);
}

// Each number as the shortest text that reads back to the value held, in the documents' own
// form; a number that a setting holds only as a float, both as given and as held.
TEST_F(ExplainTest, NumbersAreShownAsTheDocumentsWriteThem) {
  // The numbers are chosen for how they round. 42.3 has no exact float, so a double setting that
  // took it through a float holds 42.29999923706055. 1250 is exact in both. 0.123456789 divided by
  // 1000 is held as a float, whose shortest text is 0.00012345679.
  const paramtrans::explain::Explanation ex = explainText(R"({"Version": "Copper",
    "General": {"ContourizeMiddleThreshold": {"Value": 42.3},
                "ContourizeHighThreshold": {"Value": 1250}},
    "DRC": {"Dishdown": {"Enable": true, "Senstivety": {"ValueType": "ENUM", "Value": "High"}},
            "Space": {"Enable": true, "MinimumSpace": {"Value": 0.123456789}}}})");
  const std::string text = paramtrans::explain::reportText(ex.model);
  // Each text is searched for in the whole report, in the used and in the changed part. The
  // newline after 0.00012345679 makes sure that nothing follows it, such as a second form of the
  // number.
  for (const char* shown : {
           // 32-bit float settings: 70, not "7e+01".
           "PostProcessing.OxideFilter.circleNick: 90.0 -> 70.0",
           "PostProcessing.OxideFilter.circleNick = 70.0",
           "Binarization.multiHighThresh = 1250.0",
           // A double setting that takes the number rounded to a float.
           "Binarization.relativeLowThresh = 42.3 -> 42.29999923706055 (as float)",
           "Binarization.relativeLowThresh: 40.0 -> 42.29999923706055",
           // A float setting given a number in µm: the float's shortest text, no exponent.
           "SpacingDetector.criterions.default.distance = 0.00012345679\n",
       }) {
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
  }
  // These would appear if a number were printed with too few digits, or as an integer where the
  // document writes 1250.0.
  for (const char* notShown :
       {"e+01", "e+03", "(DOUBLE 1250): Binarization.multiHighThresh = 1250 "}) {
    EXPECT_EQ(text.find(notShown), std::string::npos) << notShown << "\n" << text;
  }
  expectSameAsTheLibrary(ex);
}

TEST_F(ExplainTest, UsedTellsWhatEachGivenParameterSet) {
  // "General" is given before "DRC" here, and "MergeType" before "ContourizeMiddleThreshold". The
  // report lists them the other way round, so the expected order is not that of the text.
  const paramtrans::explain::Explanation ex = explainText(R"({"Version": "Paper",
    "General": {"MergeType": {"ValueType": "ENUM", "Value": "SameType"},
                "ContourizeMiddleThreshold": {"Value": 0.1}},
    "DRC": {"Island": {"Enable": true, "Size": {"ValueType": "ARRAY",
      "Array": [{"Value": 10, "Rank": "critical"}, {"Value": 20}]}}}})");
  const std::vector<std::string> used = lines(ex.report["used"]);
  // A ranked list names one setting per child. 10 with rank "critical" becomes 0.01, and 20
  // without a rank goes to "default" as 0.02. A setting of the learn document carries the file
  // name in front, while one of the inspect settings does not.
  EXPECT_EQ(
      used,
      (std::vector<std::string>{
          R"("DRC" / "Island" / "Enable" (true): TopologyDetector.islandEnable = true)",
          R"("DRC" / "Island" / "Size" (ARRAY of 2): TopologyDetector.criterions.critical.island.size = 0.01, TopologyDetector.criterions.default.island.size = 0.02)",
          R"("General" / "ContourizeMiddleThreshold" (DOUBLE 0.1): PCBLearnSettings.json Binarization.relativeLowThresh = 0.1 -> 0.10000000149011612 (as float))",
          R"("General" / "MergeType" (ENUM "SameType"): Summerize.mode = 1)",
      }));
}

// A node's value is shown as the text gave it (an integer as one), and a list's settings as
// they are held: a list has no number of its own that a float could round.
TEST_F(ExplainTest, UsedShowsTheValuesAsGiven) {
  // The null in the list is no child, so the report counts an "ARRAY of 1" where the text has two
  // elements. The ratio 1 ends as a sizeRatio of 0.0.
  const paramtrans::explain::Explanation ex = explainText(R"({"Version": "Paper",
    "General": {"ContourizeMiddleThreshold": {"Value": 1}},
    "Line": {"MinWidth": {"Enable": true, "Ratio": {"ValueType": "ARRAY",
      "Array": [null, {"Value": 1, "Rank": "default"}]}}}})");
  // The threshold is shown twice in two forms: "DOUBLE 1" as the text gave it, and 1.0 as the
  // document writes it. No "(as float)" follows, because 1 is the same number as a float.
  EXPECT_EQ(
      lines(ex.report["used"]),
      (std::vector<std::string>{
          R"("General" / "ContourizeMiddleThreshold" (DOUBLE 1): PCBLearnSettings.json Binarization.relativeLowThresh = 1.0)",
          R"("Line" / "MinWidth" / "Enable" (true): LineDetector.minSizeEnable = true)",
          R"("Line" / "MinWidth" / "Ratio" (ARRAY of 1): LineDetector.criterions.default.minSize[0].sizeRatio = 0.0)",
      }));
}

TEST_F(ExplainTest, SettingsDocumentsSayWhereALoadStoppedAndWhatIsNotCarried) {
  // Has both kinds of trouble in one document: the string "0.1" where a number is read stops the
  // load, and the other members are ones that would not be carried over even if the load went
  // through.
  writeJson(path("in/PCBOnlineSettings.json"),
            {{"OnlineAlign", {{"errorFactor", {1, 2}}, {"highThersh", 0.5}}},
             {"POnlinePanelInfo", {{"conductorThresh", 1}}},
             {"LineDetector",
              {{"criterions",
                {{"critical", {{"nick", {{{"begin", 0}}, {{"begin", "0.1"}}}}}},
                 {"Critical", json::object()}}}}}});
  writeJson(path("in/PCBLearnSettings.json"), {{"Stretching", {{"mode", 1}}}});
  const paramtrans::explain::Explanation ex = explainText(R"({"Version": "Paper"})");
  const json& inspect = ex.report["documents"][0];
  EXPECT_EQ(inspect["state"], "stopped");
  // The path has the list index: element 0 was read, and the stop is in element 1.
  EXPECT_EQ(inspect["stoppedAt"], "LineDetector.criterions.critical.nick[1].begin");
  EXPECT_EQ(inspect["error"], "[json.exception.type_error.302] type must be number, but is string");
  // These findings do not depend on the stop: they also cover members that the load did not reach.
  // Rank names in a document are matched exactly, unlike those in a user config, so "Critical"
  // beside "critical" names no rank.
  EXPECT_EQ(
      lines(inspect["notCarried"]),
      (std::vector<std::string>{
          R"(PCBOnlineSettings.json: "LineDetector.criterions.Critical" names no rank of RankOptions; it is not read and not carried)",
          R"(PCBOnlineSettings.json: "OnlineAlign.errorFactor" is written but never read; the loaded value is not carried)",
          R"(PCBOnlineSettings.json: "OnlineAlign.highThersh" is not a member the record knows; it is not carried into the written document)",
          R"(PCBOnlineSettings.json: "POnlinePanelInfo" is the name it is written under, and its values are not read: they are read from "OnlinePanelInfo", which this document lacks (a folder translated in place before?))",
      }));
  const json& learn = ex.report["documents"][1];
  // Each document is loaded on its own, so both can be stopped in the same run, and each one gives
  // its own place.
  EXPECT_EQ(learn["state"], "stopped");
  EXPECT_EQ(learn["stoppedAt"], "Stretching.mode");
  EXPECT_TRUE(learn["notCarried"].empty());
  // A stopped load does not stop the translation. The library has to write the same documents from
  // what was read up to that point.
  expectSameAsTheLibrary(ex);
}

// The old value in a change is what the file holds, not what was loaded from it. A value that the
// load itself converts, skips or drops therefore shows up as a change, with the cause in brackets.
TEST_F(ExplainTest, ChangesAreFromTheDocumentsAsTheyStandInTheFolder) {
  // A user config that changes nothing: every change is the load's.
  const char* const kNoVariant = R"({"Version": "none"})";
  // The rows go from no change to total loss. A number that reads back to the same setting, such
  // as 41 for 41.0, is no change. Values that are converted show both forms: 7.9 is cut to 7, 2.5
  // to 2, true becomes 1, and 1e300 becomes the largest float. The later rows stop the load
  // part-way, move a value to another name, or hold members that are not carried into the written
  // document.
  const struct {
    const char* name;
    json inspect;
    json learn;
    std::vector<std::string> lines;      // each among the changes
    std::vector<std::string> unchanged;  // key paths that no change names
    const char* documentLine = nullptr;  // how the inspect settings loaded, when it matters
  } cases[] = {
      {"a float written as its widened double, a number written in another form",
       {{"DrillDetector",
         {{"nickAbsolute", 0.07},
          {"protAbsolute", 0.0500000001},
          {"islandSizeAbsolute", 18014399583223809}}},
        {"Binarization", {{"relativeLowThresh", 41}}},
        {"GlobalSettings", {{"winBorder", 16.0}}}},
       {{"Etch", {{"thinLength", 0.05}}}},
       {},
       {"DrillDetector.nickAbsolute", "DrillDetector.protAbsolute",
        "DrillDetector.islandSizeAbsolute", "Binarization.relativeLowThresh",
        "GlobalSettings.winBorder", "Etch.thinLength"}},
      {"values the reading rules convert",
       {{"GlobalSettings", {{"winBorder", 7.9}, {"border", true}}},
        {"LineDetector", {{"maxSizeEnable", 0}}},
        // A double cannot hold this integer; a float cannot hold 1e300.
        {"Binarization", {{"relativeLowThresh", 18014399583223809}}},
        {"DrillDetector", {{"nickAbsolute", 1e300}}}},
       {{"GlobalSettings", {{"winBorder", 2.5}}}},
       {"GlobalSettings.winBorder: 7.9 -> 7 (as read)",
        "GlobalSettings.border: true -> 1 (as read)",
        "LineDetector.maxSizeEnable: 0 -> false (as read)",
        "Binarization.relativeLowThresh: 18014399583223809 -> 1.8014399583223808e+16 (as read)",
        "DrillDetector.nickAbsolute: 1e+300 -> 3.4028235e+38 (as read)",
        "GlobalSettings.winBorder: 2.5 -> 2 (as read)"},
       {}},
      {"a load that stops part-way",
       {{"GlobalSettings", {{"winBorder", "16"}, {"border", 20}}},
        {"DrillDetector", {{"nickAbsolute", 0.07}}},
        {"TopologyDetector", {{"criterions", {{"critical", {{"island", {{"size", 0.5}}}}}}}}},
        {"LineDetector",
         {{"criterions",
           {{"default", {{"nick", {{{"begin", 0.0}}, {{"begin", 0.2}}, {{"begin", 0.6}}}}}}}}}}},
       {{"Etch", {{"thinLength", "thin"}}}, {"Stretching", {{"mode", "auto"}}}},
       {R"(GlobalSettings.winBorder: "16" -> 16 (the load stopped here; takes its default))",
        "GlobalSettings.border: 20 -> 32 (not read; takes its default)",
        "DrillDetector.nickAbsolute: 0.07 -> 0.05 (not read; takes its default)",
        "LineDetector.criterions.default.nick: 3 elements -> 2 elements (not read; keeps its "
        "default elements)",
        "LineDetector.criterions.default.nick[1].begin: 0.2 -> 0.1 (not read; "
        "takes its default)",
        R"(TopologyDetector.criterions.critical: {"island":{"size":0.5}} -> absent (not read: the load stopped before it))",
        R"(Etch.thinLength: "thin" -> absent (the load stopped here))",
        R"(Stretching.mode: "auto" -> absent (not read))"},
       {"LineDetector.criterions.default.nick[0].begin"},
       "PCBOnlineSettings.json: load stopped at \"GlobalSettings.winBorder\": "
       "[json.exception.type_error.302] type must be number, but is string; what was read before "
       "it is kept, every member after it is not read and takes its default"},
      {"the panel info, read under one name and written under another",
       {{"OnlinePanelInfo", {{"conductorThresh", 12.5}}}},
       json::object(),
       {"OnlinePanelInfo.conductorThresh: 12.5 -> written as POnlinePanelInfo.conductorThresh = "
        "12.5"},
       {"POnlinePanelInfo.conductorThresh", "OnlinePanelInfo.laminateThresh"}},
      {"a folder translated in place before: the panel info under its written name only",
       {{"POnlinePanelInfo", {{"conductorThresh", 12.5}, {"laminateThresh", 3}}}},
       json::object(),
       {"POnlinePanelInfo.conductorThresh: 12.5 -> absent (not read: the value is read from "
        "OnlinePanelInfo.conductorThresh)",
        "POnlinePanelInfo.laminateThresh: 3 -> absent (not read: the value is read from "
        "OnlinePanelInfo.laminateThresh)"},
       {}},
      {"the panel info under both names",
       {{"OnlinePanelInfo", {{"conductorThresh", 12.5}}},
        {"POnlinePanelInfo", {{"conductorThresh", 3}}}},
       json::object(),
       {"OnlinePanelInfo.conductorThresh: 12.5 -> written as POnlinePanelInfo.conductorThresh = "
        "12.5",
        "POnlinePanelInfo.conductorThresh: 3 -> 12.5 (replaced by "
        "OnlinePanelInfo.conductorThresh)"},
       {}},
      {"members that are not carried",
       {{"Comment", "by hand"},
        {"OnlineAlign", {{"errorFactor", {1, 2}}}},
        {"RankOptions", {{"cosmetic", 0}, {"default", 0}, {"critical", 1}}},
        {"TopologyDetector",
         {{"criterions",
           {{"default", {{"island", {{"size", 0.5}}}}}, {"Critical", {{"island", 1}}}}}}},
        {"SpacingDetector", 5},
        {"LineDetector", {{"criterions", {{"cosmetic", {{"nick", {5, {{"begin", 0.2}}}}}}}}}},
        {"PolygonDetector", {{"criterions", {{"critical", nullptr}}}}}},
       {{"Stretching", {{"initGrayWeight", 5}}}},
       {R"(Comment: "by hand" -> absent (not carried: not a member the record knows))",
        "OnlineAlign.errorFactor: [1,2] -> absent (never read)",
        R"(TopologyDetector.criterions.default: {"island":{"size":0.5}} -> absent (not carried: read into an entry written under another name))",
        R"(TopologyDetector.criterions.Critical: {"island":1} -> absent (not carried: it names no rank of RankOptions))",
        "SpacingDetector: 5 -> an object of 2 members (not carried: not an object)",
        "Stretching.initGrayWeight: 5 -> absent (not carried: not an object)",
        "LineDetector.criterions.cosmetic.nick[0]: 5 -> an object of 4 members (not carried: not "
        "an object)",
        "PolygonDetector.criterions.critical: null -> an object of 5 members (not carried: not an "
        "object)"},
       {"LineDetector.criterions.cosmetic.nick[1].begin", "PolygonDetector.criterions.critical."}},
      {"documents that are no objects",
       json::array({1, 2}),
       "text",
       {"(the document): [1,2] -> an object of 19 members (not carried: not an object)",
        R"((the document): "text" -> null (not carried: not an object))"},
       {}},
  };
  // Both documents are written anew in each round, so nothing of the row before stays in the
  // folder.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeJson(path("in/PCBOnlineSettings.json"), c.inspect);
    writeJson(path("in/PCBLearnSettings.json"), c.learn);
    const paramtrans::explain::Explanation ex = explainText(kNoVariant);
    // The changes of both documents go into one list, since a row may expect lines from either. A
    // key that both documents have, such as GlobalSettings.winBorder, may then appear twice with
    // different values.
    std::vector<std::string> changes = changeLines(ex.report, 0);
    const std::vector<std::string> learn = changeLines(ex.report, 1);
    changes.insert(changes.end(), learn.begin(), learn.end());
    // A row names the lines it is about, and others are allowed: a document that lacks most
    // members has changes for those as well.
    for (const std::string& line : c.lines) {
      EXPECT_NE(std::find(changes.begin(), changes.end(), line), changes.end())
          << line << "\n"
          << ex.report["changes"].dump(2);
    }
    // The prefix is looked for at the start of the line and ends with the colon, so a change of a
    // longer key path is not taken for one of this key. A key is searched for in the changes of
    // both documents.
    for (const std::string& key : c.unchanged) {
      for (const std::string& line : changes) {
        EXPECT_NE(line.rfind(key + ":", 0), 0u) << line;
      }
    }
    // Just the row whose load stops part-way gives this text; for the others the changes say
    // enough.
    if (c.documentLine != nullptr) {
      EXPECT_EQ(ex.report["documents"][0]["line"], c.documentLine);
    }
    // Even for documents that stop, or are no objects at all, the explanation has to end with what
    // the library writes.
    expectSameAsTheLibrary(ex);
    // The library run may have left a log, and the check at the start of the next round needs it
    // gone.
    std::filesystem::remove_all(path("DebugMessage"));
  }
}

TEST_F(ExplainTest, MissingAndInvalidDocuments) {
  // The learn document exists but is no JSON, and the inspect document is not written at all, so
  // one run shows both states side by side.
  writeFile(path("in/PCBLearnSettings.json"), "{ not json");
  const paramtrans::explain::Explanation ex = explainText(R"({"Version": "Copper"})");
  EXPECT_EQ(ex.report["documents"][0]["state"], "missing");
  // The path the system was given: on Windows the built path as it stands.
#if defined(_WIN32)
  const std::string shown = "in\\\\PCBOnlineSettings.json";
#else
  const std::string shown = "in/PCBOnlineSettings.json";
#endif
  // The line gives the path that was tried, so that a wrong folder name can be told from a file
  // that is really missing.
  EXPECT_EQ(ex.report["documents"][0]["line"],
            "PCBOnlineSettings.json: not found at " + shown + "; the defaults are used");
  EXPECT_EQ(ex.report["documents"][1]["state"], "invalid");
  // The real run may log such documents, but the explanation reports them in its result and must
  // leave the folder as it was.
  EXPECT_FALSE(std::filesystem::exists(dir() / "DebugMessage"));
}

TEST_F(ExplainTest, AUserConfigThatCannotBeOpenedTranslatesNothing) {
  // No test file of this name is written. A user config that cannot be opened is a result with its
  // own flag and line, not an exception.
  const paramtrans::explain::Explanation ex =
      paramtrans::explain::explainTranslation("missing.json", "in");
  EXPECT_FALSE(ex.userConfigOpened);
  EXPECT_EQ(ex.report["version"]["line"],
            "the user config missing.json cannot be opened: nothing is translated and nothing "
            "written");
  // A config that opens but breaks off in the middle is treated differently: there is no document
  // to explain, so the parse error is thrown to the caller.
  writeFile(path("bad.json"), "{ \"Version\": ");
  EXPECT_THROW(paramtrans::explain::explainTranslation("bad.json", "in"), std::exception);
}

// The library is called directly here, because expectSameAsTheLibrary translates user.json against
// "in" and these runs use the example files instead.
TEST_F(ExplainTest, ExampleConfigsExplainTheRunTheLibraryMakes) {
  for (const char* name : {"copper.json", "paper.json"}) {
    SCOPED_TRACE(name);
    const paramtrans::explain::Explanation ex = paramtrans::explain::explainTranslation(
        examplesPath(std::string("userconfig/") + name), examplesPath("settings"));
    ASSERT_FALSE(ex.stopped) << ex.error;
    // Shows that the example settings load to the end, so that the changes below come from the
    // user config and not from a stopped load.
    EXPECT_EQ(ex.report["documents"][0]["state"], "loaded");
    EXPECT_FALSE(changeLines(ex.report, 0).empty());
    EXPECT_EQ(changeLines(ex.report, 1).size(), 1u);  // Binarization.relativeLowThresh
    // Runs after the explanation and writes to "out", so the example settings themselves stay
    // unchanged for the second config.
    ASSERT_TRUE(transParamsToSettings(examplesPath(std::string("userconfig/") + name).c_str(),
                                      examplesPath("settings").c_str(), "out"));
    EXPECT_EQ(readJson(path("out/PCBOnlineSettings.json")), ex.inspectDocument);
    EXPECT_EQ(readJson(path("out/PCBLearnSettings.json")), ex.learnDocument);
  }
}
