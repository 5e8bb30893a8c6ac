// The driver run as a process on mistaken user configs: each finding at its line and column,
// a version or a kind that names nothing, messages about texts that are not JSON, reports
// that stay printable whatever the bytes, what translating in place loses, and the one schema.
#if !defined(_WIN32)
#include <sys/stat.h>
#endif
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driverRun.h"
#include "testSupport.h"

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::examplesPath;
using testing_support::TempDirTest;
using testing_support::writeFile;

namespace {

using testing_support::Lines;

// Where a finding must be: the marker '^' in a config's text, which the file does not hold.
struct Marked {
  std::string text;
  size_t line = 0;
  size_t column = 0;
};

// Lines end at each line feed; columns count bytes from 1, after a UTF-8 byte-order mark.
Marked unmark(const std::string& marked) {
  Marked out;
  const size_t at = marked.find('^');
  out.text = marked.substr(0, at) + marked.substr(at + 1);
  const size_t bom = out.text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  const std::string before = out.text.substr(bom, at - bom);
  out.line = 1 + static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
  const size_t lineStart = before.rfind('\n');
  out.column = lineStart == std::string::npos ? before.size() + 1 : before.size() - lineStart;
  return out;
}

class DriverFindingsTest : public testing_support::DriverRunTest {
 protected:
  bool nothingWritten() const { return fs::is_empty(dir() / "out"); }
};

struct MistakeCase {
  const char* name;
  const char* text;  // with '^' where the finding is
  const char* reason;
  const char* severity;
  bool schemaRefuses;
};

const MistakeCase kMistakes[] = {
    {"an unknown key", R"({"Version": "Paper", ^"Comments": {}})", "unknown-key", "error", true},
    {"an unknown key written with an escape", R"({"Version": "Paper", ^"\u0043omments": {}})",
     "unknown-key", "error", true},
    {"a key hidden by the same key in another letter case",
     "{\"Version\": \"Paper\",\n \"General\": {},\n ^\"general\": {}}", "shadowed", "error", true},
    {"a kind named where another is needed",
     R"({"Version": "Paper", "DRC": {"Island": {"Enable": true,
  "Size": {"ValueType": ^"DOUBLE", "Value": 1}}}})",
     "wrong-kind", "error", true},
    {"no kind named where a list is needed: the key",
     R"({"Version": "Paper", "DRC": {"Island": {"Enable": true, ^"Size": {"Value": 1}}}})",
     "wrong-kind", "error", true},
    {"a number written as a string",
     R"({"Version": "Paper", "General": {"MergeDistance": {"ValueType": "DOUBLE", "Value": ^"150"}}})",
     "no-value", "error", true},
    {"a node without its value: the key",
     R"({"Version": "Paper", "General": {^"MergeDistance": {"ValueType": "DOUBLE"}}})", "no-value",
     "error", true},
    {"an enum word that matches none",
     "{\"Version\": \"Paper\",\r\n \"General\": {\r\n  \"MergeType\": {\"ValueType\": \"ENUM\", "
     "\"Value\": ^\"same type\"}}}",
     "unknown-word", "error", true},
    {"found through a section key in another letter case",
     R"({"Version": "Paper", "general": {"MergeType": {"ValueType": "ENUM", "Value": ^"x"}}})",
     "unknown-word", "error", true},
    {"the later of a key given twice",
     R"({"Version": "Paper", "General": {"MergeType": {"ValueType": "ENUM", "Value": "x"},
  "MergeType": {"ValueType": "ENUM", "Value": ^"y"}}})",
     "unknown-word", "error", true},
    {"a rank RankOptions does not know",
     R"({"Version": "Paper", "DRC": {"Island": {"Enable": true, "Size": {"ValueType": "ARRAY",
  "Array": [{"Value": 10, "Rank": ^"Critcal"}]}}}})",
     "unknown-rank", "error", false},
    {"an \"Enable\" that is not a boolean",
     R"({"Version": "Paper", "Line": {"MaxWidth": {"Enable": ^"true"}}})", "enable-not-boolean",
     "error", true},
    {"no \"Enable\": the sub-section's key",
     R"({"Version": "Paper", "Line": {^"MaxWidth": {"Ratio": {"ValueType": "ARRAY", "Array": []}}}})",
     "enable-not-boolean", "error", false},
    {"a \"ValueType\" that names no kind",
     R"({"Version": "Paper", "General": {"ContourizeMiddleThreshold":
  {"ValueType": ^"DOUBEL", "Value": 0.3}}})",
     "unknown-value-type", "error", true},
    {"a misspelt version", R"({"Version": ^"Coper"})", "unknown-version", "error", true},
    {"a version that is no text", "{\"Version\":\n  ^1}", "unknown-version", "error", true},
    {"no version: the root", "\n  ^{\"General\": {}}", "no-version", "error", true},
    {"after a byte-order mark", "\xEF\xBB\xBF{\"Version\": \"Paper\", ^\"Comments\": {}}",
     "unknown-key", "error", true},
    {"a parameter never used", R"({"Version": "Paper", "General": {^"Thinkness": {"Value": 1.6}}})",
     "never-used", "warning", false},
    {"a sub-section disabled",
     R"({"Version": "Paper", "Line": {"MaxWidth": {"Enable": ^false,
  "Ratio": {"ValueType": "ARRAY", "Array": []}}}})",
     "disabled", "warning", false},
    {"a key given twice: the earlier one, which is not read",
     R"({^"Version": "Copper", "Version": "Paper"})", "duplicate-key", "warning", false},
    {"a section given twice",
     "{\"Version\": \"Paper\",\n ^\"DRC\": {\"Island\": {\"Enable\": true}},\n \"DRC\": {}}",
     "duplicate-key", "warning", false},
    {"a child overwritten by a later one of its rank",
     R"({"Version": "Paper", "DRC": {"Island": {"Enable": true, "Size": {"ValueType": "ARRAY",
  "Array": [^{"Value": 10}, {"Value": 20}]}}}})",
     "overwritten", "warning", false},
    {"a number past its float setting's range",
     R"({"Version": "Paper", "General": {"ContourizeMiddleThreshold": {"Value": ^-1e300}}})",
     "clamped", "warning", false},
};

}  // namespace

// --check and --explain give each finding at its key, or at the value that is at fault, as
// compilers write theirs; --explain --json gives it "at": {"line", "column"}.
TEST_F(DriverFindingsTest, EachFindingAtItsLineAndColumn) {
  for (const MistakeCase& c : kMistakes) {
    SCOPED_TRACE(c.name);
    const Marked config = unmark(c.text);
    writeFile(path("user.json"), config.text);
    const std::string place = "user.json:" + std::to_string(config.line) + ":" +
                              std::to_string(config.column) + ": " + c.severity + ": ";

    ASSERT_EQ(run("--explain --json user.json in"), 0) << err();
    const json report = json::parse(out());
    std::vector<json> found;
    for (const json& finding : report["notUsed"]) {
      if (finding["reason"] == c.reason) found.push_back(finding);
    }
    ASSERT_EQ(found.size(), 1u) << report["notUsed"].dump(2);
    EXPECT_EQ(found[0]["at"], json({{"line", config.line}, {"column", config.column}}));
    EXPECT_EQ(found[0]["severity"], c.severity);
    const std::string line = place + found[0]["line"].get<std::string>();

    const bool mistake = std::string(c.severity) == "error";
    EXPECT_EQ(run("--check user.json in"), mistake ? 3 : 0);
    const Lines checked = linesOf(out());
    EXPECT_NE(std::find(checked.begin(), checked.end(), line), checked.end()) << out();

    EXPECT_EQ(run("--explain user.json in"), 0);
    EXPECT_NE(out().find("\n" + line + "\n"), std::string::npos) << out();

    // --check --json: the same finding, each of its fields apart, and the same status.
    EXPECT_EQ(run("--check --json user.json in"), mistake ? 3 : 0);
    const json checkedJson = json::parse(out());
    EXPECT_EQ(checkedJson["exitStatus"], mistake ? 3 : 0);
    std::vector<json> items;
    for (const json& item : checkedJson["findings"]) {
      if (item["code"] == c.reason) items.push_back(item);
    }
    ASSERT_EQ(items.size(), 1u) << checkedJson.dump(2);
    json expected = {{"file", "user.json"},
                     {"line", config.line},
                     {"column", config.column},
                     {"severity", c.severity},
                     {"code", c.reason},
                     {"message", found[0]["line"]},
                     {"keyPath", found[0]["parameter"]}};
    if (found[0].contains("nearest")) expected["nearest"] = found[0]["nearest"];
    EXPECT_EQ(items[0], expected);
    EXPECT_TRUE(nothingWritten());
  }
}

// Findings come in the order of the text, as compilers print theirs, whatever part of the
// tree finds them; a key given twice is told at both places, and the later one is read.
TEST_F(DriverFindingsTest, FindingsInTheOrderOfTheTextAndDuplicatesAtBothPlaces) {
  writeFile(path("user.json"),
            "{\"Version\": \"Paper\",\n \"Version\": \"Copper\",\n"
            " \"Line\": {\"Width\": {\"Enable\": 1}},\n"
            " \"DRC\": {\"Island\": {}},\n"
            " \"Commentz\": 1}\n");
  EXPECT_EQ(run("--check user.json in"), 3);
  EXPECT_EQ(out(),
            "user.json:1:2: warning: \"Version\": given again at line 2, column 2, which is read "
            "instead; this one is not read\n"
            "user.json:3:31: error: \"Line\" / \"Width\": \"Enable\" is a number 1, not a JSON "
            "boolean, so it counts as disabled: LineDetector.minSizeEnable, "
            "LineDetector.maxSizeEnable written false\n"
            "user.json:4:10: error: \"DRC\" / \"Island\": unknown key, not in the Copper tree; the "
            "tree has it at \"Drill\" / \"Island\"\n"
            "user.json:5:2: error: \"Commentz\": unknown key, not in the Copper tree\n");
  ASSERT_EQ(run("--explain --json user.json in"), 0) << err();
  const json report = json::parse(out());
  ASSERT_FALSE(report["notUsed"].empty());
  EXPECT_EQ(report["notUsed"][0]["reason"], "duplicate-key");
  EXPECT_EQ(report["notUsed"][0]["readInsteadAt"], json({{"line", 2}, {"column", 2}}));
  // Only warnings: a config whose one finding is a key given twice checks clean.
  writeFile(path("user.json"), R"({"Version": "Copper", "Version": "Paper"})");
  EXPECT_EQ(run("--check user.json in"), 0);
  EXPECT_EQ(out(),
            "user.json:1:2: warning: \"Version\": given again at line 1, column 23, which is read "
            "instead; this one is not read\n");
}

#if !defined(_WIN32)
// --check --sarif is a SARIF 2.1.0 log, valid against its schema for every finding and for a
// check that stops; each result at its place, its column in code points, its file a URI.
TEST_F(DriverFindingsTest, CheckSarifIsAValidSarifLog) {
  const std::string checker =
      (fs::path(__FILE__).parent_path() / "explain_schema_check.py").string();
  const std::string schema =
      (fs::path(__FILE__).parent_path() / "../data/sarif-2.1.0/sarif-schema-2.1.0.json").string();
  const auto valid = [&](const std::string& arguments, int status) {
    EXPECT_EQ(run("--check --sarif " + arguments), status) << err();
    writeFile(path("log.sarif"), out());
    const json log = json::parse(out());
    EXPECT_EQ(testing_support::runCommand("python3 " + checker + " " + schema +
                                          " log.sarif >errors.txt 2>&1"),
              0)
        << testing_support::readText(path("errors.txt"));
    EXPECT_EQ(log["runs"][0]["invocations"][0]["exitCode"], status);
    return log;
  };
  for (const MistakeCase& c : kMistakes) {
    SCOPED_TRACE(c.name);
    const Marked config = unmark(c.text);
    writeFile(path("my user's config.json"), config.text);
    const json log = valid("\"my user's config.json\" in", c.severity[0] == 'e' ? 3 : 0);
    bool found = false;
    for (const json& result : log["runs"][0]["results"]) {
      if (result["ruleId"] != c.reason) continue;
      found = true;
      const json& place = result["locations"][0]["physicalLocation"];
      EXPECT_EQ(place["artifactLocation"]["uri"], "my%20user%27s%20config.json");
      EXPECT_EQ(place["region"],
                json({{"startLine", config.line}, {"startColumn", config.column}}));
      EXPECT_EQ(result["level"], c.severity);
    }
    EXPECT_TRUE(found) << log.dump(2);
  }
  // A column after characters of several bytes counts them once each.
  writeFile(path("wide.json"), "{\"Version\": \"Paper\", \"\xE4\xB8\xAD\xE6\x96\x87\": 1}");
  const json wide = valid("wide.json in", 3);
  EXPECT_EQ(wide["runs"][0]["results"][0]["locations"][0]["physicalLocation"]["region"],
            json({{"startLine", 1}, {"startColumn", 22}}));
  // Checks that stop, a folder of settings documents that fall back to their defaults, and an
  // absolute path.
  writeFile(path("bad.json"), "{\n \"Version\": ");
  writeFile(path("island.json"), R"({"Version": "Paper", "DRC": {"Island": 5}})");
  writeFile(path("clean.json"), R"({"Version": "Paper"})");
  EXPECT_EQ(valid("bad.json in", 2)["runs"][0]["results"][0]["ruleId"], "not-json");
  EXPECT_EQ(valid("island.json in", 2)["runs"][0]["results"][0]["ruleId"], "not-searchable");
  EXPECT_EQ(valid("missing.json in", 1)["runs"][0]["results"][0]["ruleId"], "unreadable");
  fs::create_directories(dir() / "empty");
  const json defaults = valid("clean.json empty", 0);
  EXPECT_EQ(defaults["runs"][0]["results"].size(), 2u);
  EXPECT_EQ(defaults["runs"][0]["results"][0]["ruleId"], "settings-defaults");
  const json absolute = valid(path("clean.json") + " in", 0);
  EXPECT_EQ(absolute["runs"][0]["results"].size(), 0u);
}
#endif

// --check --json in each outcome: one JSON document on standard output, the status as --check
// gives it, the settings documents' fallbacks among the findings.
TEST_F(DriverFindingsTest, CheckJsonIsOneDocumentInEveryOutcome) {
  writeFile(path("bad.json"), "{\n \"Version\": ");
  writeFile(path("clamped.json"),
            R"({"Version": "Paper", "General": {"ContourizeMiddleThreshold": {"Value": 1e300}}})");
  writeFile(path("clean.json"), R"({"Version": "Paper"})");
  fs::create_directories(dir() / "empty");
  const struct {
    const char* arguments;
    int status;
    std::vector<std::string> codes;
  } cases[] = {
      {"clean.json in", 0, {}},
      {"bad.json in", 2, {"not-json"}},
      {"missing.json in", 1, {"unreadable"}},
      {"clean.json empty", 0, {"settings-defaults", "settings-defaults"}},
      {"--strict clean.json empty", 4, {"settings-defaults", "settings-defaults"}},
      {"clean.json nowhere", 1, {"refused"}},
      {"clamped.json in", 0, {"clamped"}},
      {"--strict clamped.json in", 4, {"clamped"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(run(std::string("--check --json ") + c.arguments), c.status);
    const json document = json::parse(out());
    EXPECT_EQ(document["exitStatus"], c.status);
    std::vector<std::string> codes;
    for (const json& item : document["findings"]) codes.push_back(item["code"]);
    EXPECT_EQ(codes, c.codes) << document.dump(2);
  }
  EXPECT_EQ(run("--check --json bad.json in"), 2);
  EXPECT_EQ(json::parse(out())["findings"][0],
            json({{"file", "bad.json"},
                  {"line", 2},
                  {"column", 13},
                  {"severity", "error"},
                  {"code", "not-json"},
                  {"message", "the user config bad.json is not valid JSON (at line 2, column 13)"},
                  {"keyPath", json::array()}}));
}

// A version that names no variant translates nothing: the normal run says so and still writes
// the documents as loaded; --check counts it as a mistake.
TEST_F(DriverFindingsTest, AVersionThatNamesNoVariantIsAMistake) {
  const struct {
    const char* text;
    std::string warning;
  } cases[] = {
      {R"({"Version": "Coper", "General": {}})",
       "paramtrans: user.json:1:13: warning: \"Version\" \"Coper\" names no variant (known: "
       "\"Copper\", \"Paper\", letter case aside); nearest: \"Copper\"; nothing is translated: "
       "the documents are written as loaded"},
      {R"({"General": {}})",
       "paramtrans: user.json:1:1: warning: \"Version\" is absent (known: \"Copper\", "
       "\"Paper\"); nothing is translated: the documents are written as loaded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    writeFile(path("user.json"), c.text);
    for (const auto& entry : fs::directory_iterator(dir() / "out")) fs::remove(entry.path());
    EXPECT_EQ(run("user.json in out"), 0);
    EXPECT_EQ(linesOf(err()), Lines{c.warning});
    EXPECT_EQ(out(), "");
    EXPECT_TRUE(fs::exists(dir() / "out/PCBOnlineSettings.json"));
    EXPECT_EQ(run("--check user.json in"), 3);
    ASSERT_EQ(linesOf(out()).size(), 1u);
    EXPECT_EQ(out().find("user.json:1:"), 0u) << out();
  }
}

// A misspelt "ValueType" is read as a DOUBLE: a mistake, with the nearest kind and the kind
// taken instead.
TEST_F(DriverFindingsTest, AValueTypeThatNamesNoKindIsAMistake) {
  writeFile(path("user.json"), R"({"Version": "Paper", "General": {"ContourizeMiddleThreshold":
    {"ValueType": "DOUBEL", "Value": 0.3}}})");
  EXPECT_EQ(run("--check user.json in"), 3);
  EXPECT_EQ(out(),
            "user.json:2:19: error: \"General\" / \"ContourizeMiddleThreshold\": \"ValueType\" "
            "\"DOUBEL\" names no kind (nearest: \"DOUBLE\"), so it is a DOUBLE node\n");
  EXPECT_EQ(run("user.json in out"), 0);
  EXPECT_NE(err().find("has 1 mistake that the translation skipped"), std::string::npos) << err();
}

// Whatever bytes a file, a key or a path holds, --explain --json prints one JSON document and
// the text report prints them escaped.
TEST_F(DriverFindingsTest, ExplainJsonIsOneDocumentWhateverTheBytes) {
  writeFile(path("badbyte.json"),
            "{\"Version\": \"Paper\", \"Comm\xff"
            "ents\": {}}");
  writeFile(path("utf16.json"), std::string("\xFF\xFE{\0}\0", 6));
  writeFile(path("nobom16.json"), std::string("{\0\"\0}\0", 6));
  const struct {
    const char* name;
    std::string arguments;
    int status;
    bool escaped = true;  // a byte that is not UTF-8 reaches the report
  } cases[] = {
    {"a byte that is not UTF-8 in the user config", "badbyte.json in", 2},
    {"a UTF-16 user config", "utf16.json in", 2},
    {"a UTF-16 user config without its mark", "nobom16.json in", 2, false},
#if !defined(_WIN32)
    // Names of files are bytes on POSIX; on Windows they are the code page's characters.
    {"a folder name that is not UTF-8", "paper.json in o\xffut", 0},
    {"a user config name that is not UTF-8",
     "us\xff"
     "er.json in",
     0},
#endif
  };
#if !defined(_WIN32)
  fs::create_directory(dir() / "o\xffut");
  fs::copy_file(examplesPath("userconfig/paper.json"), dir() /
                                                           "us\xff"
                                                           "er.json");
#endif
  fs::copy_file(examplesPath("userconfig/paper.json"), dir() / "paper.json");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run("--explain --json " + c.arguments), c.status) << err();
    json report;
    ASSERT_NO_THROW(report = json::parse(out())) << out();
    EXPECT_EQ(report["documents"].size(), 2u);
    if (c.escaped) {
      EXPECT_NE(out().find("\\\\x"), std::string::npos) << out();
    }
    EXPECT_EQ(run("--explain " + c.arguments), c.status);
    EXPECT_EQ(out().find('\xff'), std::string::npos);
    if (c.escaped) {
      EXPECT_NE(out().find("\\x"), std::string::npos) << out();
    }
  }
}

// Each text the parser refuses, named for what it is and where; nothing written.
TEST_F(DriverFindingsTest, MessagesSayWhatIsWrongWithTheText) {
  const struct {
    const char* file;
    std::string text;
    const char* note;  // after "paramtrans: note: the user config FILE "
    json at;           // translation.at of --explain --json
  } cases[] = {
      {"deep.json",
       "{\"a\":\n" + std::string(10100, '['),
       "nests arrays and objects deeper than 10000 levels (at line 2, column 10000)",
       {{"line", 2}, {"column", 10000}}},
      {"zerobyte.json",
       std::string("{\"Version\":\n \"Pa\0per\"}", 22),
       "holds a NUL byte (a byte 0) at line 2, column 5, which ends what is read",
       {{"line", 2}, {"column", 5}}},
      {"utf16.json",
       std::string("\xFE\xFF\0{\0}", 6),
       "is UTF-16 text, which is not read: save it as UTF-8",
       {{"line", 1}, {"column", 1}}},
      {"utf32.json",
       std::string("{\0\0\0}\0\0\0", 8),
       "is UTF-32 text, which is not read: save it as UTF-8",
       {{"line", 1}, {"column", 1}}},
      {"big.json",
       "{\"Version\": \"Paper\",\n  \"General\": {\"MergeDistance\": {\"Value\": 1e400}}}",
       "holds the number 1e400 at line 2, column 42, out of the range of a double",
       {{"line", 2}, {"column", 42}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    writeFile(path(c.file), c.text);
    const std::string note = std::string("paramtrans: note: the user config ") + c.file + " " +
                             c.note + "; nothing was written";
    EXPECT_EQ(run(std::string(c.file) + " in out"), 2);
    const Lines lines = linesOf(err());
    ASSERT_EQ(lines.size(), 2u) << err();
    EXPECT_EQ(lines[0].rfind("paramtrans: error: [json.exception.", 0), 0u);
    EXPECT_EQ(lines[1], note);
    EXPECT_TRUE(nothingWritten());
    EXPECT_EQ(run(std::string("--check ") + c.file + " in"), 2);
    EXPECT_EQ(linesOf(err()).back(), note);
    EXPECT_EQ(run(std::string("--explain --json ") + c.file + " in"), 2);
    const json report = json::parse(out());
    EXPECT_EQ(report["translation"]["at"], c.at);
  }
}

#if !defined(_WIN32)
// A settings folder whose documents cannot be queried is named as their problem; a user config
// that is no regular file is refused in one line before anything reads it.
TEST_F(DriverFindingsTest, FoldersThatCannotBeQueriedAndConfigsThatAreNoFiles) {
  fs::copy_file(examplesPath("userconfig/paper.json"), dir() / "paper.json");
  fs::create_directory_symlink("loop", dir() / "loop");
  const std::string tooLong(300, 'n');
  const struct {
    const char* name;
    std::string settings;
    std::string reason;
  } folders[] = {
      {"a link loop", "loop", "Too many levels of symbolic links"},
      {"a name too long", tooLong, "File name too long"},
  };
  for (const auto& c : folders) {
    SCOPED_TRACE(c.name);
    const std::string document = c.settings + "/PCBOnlineSettings.json";
    const Lines notes = {
        "paramtrans: note: the settings document " + document + " cannot be queried (" + c.reason +
            ": the folder " + c.settings +
            " or the way to it); it is that document's problem, not the user config's",
        "paramtrans: note: nothing was written"};
    for (const std::string mode : {"", "--check ", "--explain --json "}) {
      SCOPED_TRACE(mode);
      EXPECT_EQ(run(mode + "paper.json " + c.settings + (mode.empty() ? " out" : "")), 2);
      Lines lines = linesOf(err());
      ASSERT_EQ(lines.size(), 3u) << err();
      EXPECT_EQ(lines[0].rfind("paramtrans: error: filesystem error: ", 0), 0u);
      EXPECT_EQ(Lines(lines.begin() + 1, lines.end()), notes);
      if (mode == "--explain --json ") {
        EXPECT_NO_THROW(json::parse(out()));
      }
      EXPECT_TRUE(nothingWritten());
    }
  }

  ASSERT_EQ(mkfifo(path("pipe.json").c_str(), 0600), 0);
  for (const std::string config : {"pipe.json", "/dev/null"}) {
    for (const std::string mode : {"", "--check ", "--explain "}) {
      SCOPED_TRACE(mode + config);
      EXPECT_EQ(run(mode + config + " in" + (mode.empty() ? " out" : "")), 1);
      EXPECT_EQ(linesOf(err()),
                Lines{"paramtrans: " + config +
                      " is not a regular file (a pipe, a device or a socket), which the driver "
                      "would read more than once: give the user config as a file"});
      EXPECT_TRUE(nothingWritten());
    }
  }
}
#endif

// Translating in place: the normal run says which panel-info values the next run no longer
// reads, and which members of a document are gone.
TEST_F(DriverFindingsTest, InPlaceTheNormalRunSaysWhatIsLost) {
  fs::copy_file(examplesPath("userconfig/paper.json"), dir() / "paper.json");
  json online = testing_support::readJson(path("in/PCBOnlineSettings.json"));
  online["Comment"] = "by hand";
  online["DrillDetector"]["frob"] = 1;
  online["Zeta"] = {{"a", 1}};
  online["Alpha"] = 2;
  testing_support::writeJson(path("in/PCBOnlineSettings.json"), online);
  const std::string document = testing_support::documentPath("in", "PCBOnlineSettings.json");
  const json panel = online["OnlinePanelInfo"];
  ASSERT_EQ(panel.size(), 2u);
  EXPECT_EQ(run("paper.json in in"), 0);
  EXPECT_EQ(
      linesOf(err()),
      (Lines{"paramtrans: warning: " + document +
                 ": \"OnlinePanelInfo\" was read and is written as \"POnlinePanelInfo\", "
                 "which no load reads: a second translation in place gives "
                 "OnlinePanelInfo.conductorThresh: " +
                 panel["conductorThresh"].dump() + " -> absent, OnlinePanelInfo.laminateThresh: " +
                 panel["laminateThresh"].dump() + " -> absent (their defaults)",
             "paramtrans: warning: " + document +
                 ": 4 members that the translation does not write are gone from it now: "
                 "\"Alpha\", \"Comment\", \"DrillDetector.frob\" and 1 more"}));
  // Into another folder nothing is lost from the folder read.
  EXPECT_EQ(run("paper.json in out"), 0);
  EXPECT_EQ(err(), "");
}

// Float settings as the user writes them in the text report; the exact written value in JSON.
TEST_F(DriverFindingsTest, FloatSettingsByTheirShortestText) {
  fs::copy_file(examplesPath("userconfig/paper.json"), dir() / "paper.json");
  ASSERT_EQ(run("--explain paper.json in"), 0);
  EXPECT_NE(out().find("TopologyDetector.criterions.critical.island.size: 0.006 -> 0.01\n"),
            std::string::npos);
  EXPECT_EQ(out().find("0.009999999776482582"), std::string::npos);
  ASSERT_EQ(run("--explain --json paper.json in"), 0);
  const json report = json::parse(out());
  bool found = false;
  for (const json& change : report["changes"][0]["changes"]) {
    if (change["key"] != "TopologyDetector.criterions.critical.island.size") continue;
    found = true;
    EXPECT_EQ(change["new"], 0.009999999776482582);
    EXPECT_EQ(change["line"], "TopologyDetector.criterions.critical.island.size: 0.006 -> 0.01");
  }
  EXPECT_TRUE(found);
}

#if !defined(_WIN32)
// The one schema: "Version" picks the variant's schema, so both bundled configs pass it and
// each mistake that a schema can see is refused.
TEST_F(DriverFindingsTest, OneSchemaForBothVariants) {
  const std::string checker =
      (fs::path(__FILE__).parent_path() / "explain_schema_check.py").string();
  ASSERT_EQ(run("--schema"), 0);
  writeFile(path("schema.json"), out());
  const auto check = [&](const std::string& file) {
    return testing_support::runCommand("python3 " + checker + " schema.json " + file +
                                       " >stdout.txt 2>stderr.txt");
  };
  for (const char* config : {"copper.json", "paper.json"}) {
    SCOPED_TRACE(config);
    fs::copy_file(examplesPath(std::string("userconfig/") + config), dir() / config);
    EXPECT_EQ(check(config), 0) << out();
  }
  for (const MistakeCase& c : kMistakes) {
    SCOPED_TRACE(c.name);
    writeFile(path("user.json"), unmark(c.text).text);
    EXPECT_EQ(check("user.json"), c.schemaRefuses ? 1 : 0) << out();
  }
}
#endif
