// The driver's --explain and --schema: the report in both forms over the example configs, its
// exit codes, and the schema checked by a real JSON Schema validator (python3-jsonschema).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testSupport.h"

using nlohmann::json;
using testing_support::examplesPath;
using testing_support::readFile;
using testing_support::readJson;
using testing_support::TempDirTest;
using testing_support::writeFile;
using testing_support::writeJson;

namespace {

// Built from __FILE__, so the script must stay in the source tree beside this test. If the
// compiler is given a relative source path, python3 looks for the script relative to the command's
// own working directory.
const std::string kChecker =
    (std::filesystem::path(__FILE__).parent_path() / "explain_schema_check.py").string();

// Commands name their files relative to the temporary folder, and the tests read the same files
// back through path(). Each command overwrites stdout.txt and stderr.txt, so out() and err()
// describe the latest command only; a test that needs an earlier output must copy it before
// running the next one.
class ExplainDriverTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // "out" exists from the start, because std::filesystem::is_empty throws on a path that does
    // not exist, and one test calls it to show that nothing was written there.
    std::filesystem::create_directories(dir() / "out");
  }

  int shell(const std::string& command) {
    // The redirections are appended to the end of the command, so in a compound command such as
    // "a; b" they would capture only the last part.
    return testing_support::runCommand(command + " >stdout.txt 2>stderr.txt");
  }
  // The arguments reach the shell as one unquoted string, so blanks separate operands. A path with
  // a blank in it would arrive as two operands.
  int run(const std::string& arguments) {
    return shell(std::string(PARAMTRANS_DRIVER_PATH) + " " + arguments);
  }
  // What the driver printed, as text.
  std::string out() { return testing_support::readText(path("stdout.txt")); }
  std::string err() { return testing_support::readText(path("stderr.txt")); }

  static std::string example(const std::string& name) { return examplesPath("userconfig/" + name); }
  static std::string settings() { return examplesPath("settings"); }

  // The errors the validator finds in document against the variant's schema.
  json validate(const std::string& variant, const json& document) {
    // EXPECT is used here because gtest's ASSERT macros return without a value and so do not
    // compile in a function that returns one. Two commands run in turn, and the schema must be
    // saved before the second replaces stdout.txt; afterwards out() holds the validator's answer.
    EXPECT_EQ(run("--schema " + variant), 0) << err();
    writeFile(path("schema.json"), out());
    writeJson(path("document.json"), document);
    const int status = shell("python3 " + kChecker + " schema.json document.json");
    // Only status 2 fails here. Any other status is accepted, since the callers judge the returned
    // error list themselves. Output that is not JSON makes the parse below throw, which fails the
    // test.
    EXPECT_NE(status, 2) << out();
    return json::parse(out());
  }

  // The value at a written key path such as "A.criterions.default.nick[0].begin", or null.
  static const json* at(const json& document, const std::string& keyPath) {
    // The result points into document, which must outlive it. A null pointer means that the path
    // leads nowhere; a member whose value is JSON null gives a valid pointer instead. An empty
    // path yields the document itself. Keys that contain a dot or a bracket cannot be reached.
    const json* node = &document;
    std::stringstream in(keyPath);
    std::string part;
    while (node != nullptr && std::getline(in, part, '.')) {
      const size_t bracket = part.find('[');
      // Without a bracket, find gives npos and substr takes the whole part. "nick[0]" gives the
      // key "nick", and the inner loop then steps through its indexes one by one.
      const std::string key = part.substr(0, bracket);
      // contains must come first: on a const document, operator[] with a missing key is undefined
      // behaviour, not an insertion.
      node = node->is_object() && node->contains(key) ? &(*node)[key] : nullptr;
      for (size_t open = bracket; node != nullptr && open != std::string::npos;
           open = part.find('[', open + 1)) {
        // stoul stops at the first character that is no digit, so "0]" reads as 0 and the closing
        // bracket needs no handling.
        const size_t index = std::stoul(part.substr(open + 1));
        node = node->is_array() && index < node->size() ? &(*node)[index] : nullptr;
      }
    }
    return node;
  }
};

}  // namespace

// The validator is a Python program of the build machine: a Windows build, whose driver runs
// under Wine there, has no Python to run it beside. The schema text is the same on both.
#if !defined(_WIN32)
TEST_F(ExplainDriverTest, SchemaValidatorIsInstalled) {
  // A missing Python module gets its own test, so that the failure names the package to install.
  ASSERT_EQ(shell("python3 -c 'import jsonschema'"), 0)
      << "python3-jsonschema is missing; scripts/deps.sh installs it";
}

TEST_F(ExplainDriverTest, ExampleConfigsValidateAgainstTheirSchema) {
  for (const char* variant : {"copper", "paper"}) {
    SCOPED_TRACE(variant);
    const json errors = validate(variant, readJson(example(std::string(variant) + ".json")));
    EXPECT_EQ(errors, json::array()) << errors.dump(2);
  }
}

// Each case makes one edit to an example config that the test above expects to be valid, so an
// error found here comes from that edit.
TEST_F(ExplainDriverTest, SchemaRefusesADefectAtItsPlaceAndAllowsWhatTheTranslatorAllows) {
  struct Case {
    const char* name;
    const char* variant;
    const char* pointer;  // into the example config
    json value;
    json errorPath;  // empty: the document stays valid
    const char* validator;
    json place = nullptr;  // where every error must be; null: at errorPath
  };
  // In these initialisers a list of pairs that each start with a string becomes a JSON object, and
  // any other list becomes an array. {"DRC", "Dishdown"} is therefore a path of two steps. An
  // index in a path is a number, as the 0 after "Array".
  const Case cases[] = {
      {"\"Enable\" as a string",
       "copper",
       "/DRC/Space/Enable",
       "true",
       {"DRC", "Space", "Enable"},
       "type"},
      {"a misspelled key",
       "copper",
       "/DRC/Dishdown/Sensitivity",
       {{"ValueType", "ENUM"}, {"Value", "high"}},
       {"DRC", "Dishdown"},
       "additionalProperties"},
      {"a word with a blank",
       "copper",
       "/DRC/Dishdown/Senstivety/Value",
       "very high",
       {"DRC", "Dishdown", "Senstivety", "Value"},
       "pattern"},
      {"a DOUBLE where a range is needed",
       "copper",
       "/Drill/DetectDrillSizeRange",
       {{"ValueType", "DOUBLE"}, {"Value", 5}},
       {"Drill", "DetectDrillSizeRange", "ValueType"},
       "pattern",
       {"Drill", "DetectDrillSizeRange"}},
      {"a parameter that the lookup cannot search",
       "paper",
       "/General/MergeDistance",
       150,
       {"General", "MergeDistance"},
       "type"},
      {"a list child written as a string",
       "paper",
       "/DRC/Space/Minimum/Array/0/Value",
       "50",
       {"DRC", "Space", "Minimum", "Array", 0},
       "anyOf"},
      {"kind and word in another letter case",
       "paper",
       "/General/MergeType",
       {{"ValueType", "enum"}, {"Value", "SAMETYPE"}},
       json::array(),
       nullptr},
      {"a \"$schema\" member that an editor attaches", "copper", "/$schema",
       "https://example.org/paramtrans/copper.schema.json", json::array(), nullptr},
      {"a \"$schema\" that is not a text",
       "paper",
       "/$schema",
       json::object(),
       {"$schema"},
       "type"},
      {"a DOUBLE without \"ValueType\"",
       "paper",
       "/General/MergeDistance",
       {{"Value", 150}},
       json::array(),
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The example is read afresh for each case, so edits do not add up.
    json document = readJson(example(std::string(c.variant) + ".json"));
    // A pointer to a missing member creates it, which is how the misspelled key and "$schema" get
    // in. A typing error in a pointer would therefore add a member and not fail at this line.
    document[json::json_pointer(c.pointer)] = c.value;
    const json errors = validate(c.variant, document);
    if (c.errorPath.empty()) {
      EXPECT_EQ(errors, json::array()) << errors.dump(2);
      continue;
    }
    ASSERT_FALSE(errors.empty());
    // For the DOUBLE in place of a range, place has two steps and errorPath three: errors may lie
    // anywhere below "DetectDrillSizeRange", but one of them must be the "pattern" error at
    // "ValueType".
    const json& place = c.place.is_null() ? c.errorPath : c.place;
    bool found = false;
    for (const json& error : errors) {
      // The size is compared first because std::equal reads as many elements from the error's path
      // as place has; a shorter path would be read past its end.
      EXPECT_TRUE(error["path"].size() >= place.size() &&
                  std::equal(place.begin(), place.end(), error["path"].begin()))
          << "an error elsewhere: " << error.dump();
      if (error["path"] == c.errorPath &&
          (c.validator == nullptr || error["validator"] == c.validator)) {
        found = true;
      }
    }
    EXPECT_TRUE(found) << errors.dump(2);
  }
}
#endif

TEST_F(ExplainDriverTest, ExplainWithoutOutputDirWritesNothingAndLogsNothing) {
  EXPECT_EQ(run("--explain " + example("copper.json") + " " + settings()), 0) << err();
  EXPECT_EQ(err(), "");
  const std::string text = out();
  // rfind with position 0 can match only at the very start, so this is a test for a prefix.
  EXPECT_EQ(text.rfind("paramtrans --explain: ", 0), 0u) << text;
  for (const char* heading :
       {"\nVersion\n", "\nSettings documents\n", "\nChanges", "\nUsed\n", "\nNot used\n"}) {
    EXPECT_NE(text.find(heading), std::string::npos) << heading;
  }
  EXPECT_EQ(text.find("\nOutput\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir() / "DebugMessage"));
  EXPECT_TRUE(std::filesystem::is_empty(dir() / "out"));
}

namespace {

// Every leaf of a document by its key path ("A.b[0].c"); an empty object or array holds none.
void leaves(const json& value, const std::string& path, std::map<std::string, json>& out) {
  // Recursion extends the path by one step at each level: {"A": {"b": [{"c": 1}]}} stores 1 under
  // "A.b[0].c". A JSON null counts as a leaf. Because empty containers store nothing, adding or
  // removing one does not show up as a difference.
  if (value.is_object()) {
    for (const auto& member : value.items()) {
      leaves(member.value(), path.empty() ? member.key() : path + "." + member.key(), out);
    }
  } else if (value.is_array()) {
    for (size_t i = 0; i < value.size(); ++i) {
      leaves(value[i], path + "[" + std::to_string(i) + "]", out);
    }
  } else {
    out[path] = value;
  }
}

// Two numbers are one value when they are one 32-bit float: a float setting is written as its
// widened double.
bool sameLeaf(const json& a, const json& b) {
  const auto single = [](const json& n) -> std::optional<float> {
    // The unsigned test must come first, since is_number_integer is also true for unsigned values,
    // and one above the int64_t range would be converted wrongly.
    if (n.is_number_unsigned()) return static_cast<float>(n.get<uint64_t>());
    if (n.is_number_integer()) return static_cast<float>(n.get<int64_t>());
    const double d = n.get<double>();
    // Converting a double beyond the float range is undefined behaviour, so such a number has no
    // float form and the pair is compared exactly below.
    if (std::abs(d) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(d);
  };
  // 0.1 and 0.10000000149011612 differ as doubles but are the same float, so they match. The
  // integers 16777216 and 16777217 match for the same reason.
  if (a.is_number() && b.is_number()) {
    const std::optional<float> x = single(a);
    const std::optional<float> y = single(b);
    return x && y ? *x == *y : a == b;
  }
  return a == b;
}

// The key paths whose leaves differ between the document in the folder and the written one.
std::vector<std::string> differences(const json& before, const json& after) {
  std::map<std::string, json> was;
  std::map<std::string, json> now;
  leaves(before, "", was);
  leaves(after, "", now);
  std::vector<std::string> out;
  // This pass finds leaves that changed or vanished; the next adds only those that are new, so no
  // path is listed twice. A renamed member appears under both its old and its new path.
  for (const auto& [key, value] : was) {
    const auto it = now.find(key);
    if (it == now.end() || !sameLeaf(value, it->second)) out.push_back(key);
  }
  for (const auto& [key, value] : now) {
    if (was.count(key) == 0) out.push_back(key);
  }
  return out;
}

// The character after the key must start a new step: "A.b[0]" and "A.b.c" lie within "A.b", but
// "A.bc" does not, although it shares the prefix.
bool within(const std::string& path, const std::string& key) {
  return path == key || (path.size() > key.size() && path.compare(0, key.size(), key) == 0 &&
                         (path[key.size()] == '.' || path[key.size()] == '['));
}

}  // namespace

// Each case runs the driver twice on the same input folder, first for the text report and then for
// JSON with written output. The JSON report is checked against the text, against both sets of
// documents, and against a separate comparison of those documents.
TEST_F(ExplainDriverTest, TheReportsChangesAreEveryDifferenceFromTheFolderToTheWrittenDocuments) {
  const struct {
    const char* name;
    const char* userConfig;
    std::vector<std::pair<std::string, json>> inspectEdits;  // pointer, value
    std::vector<std::pair<std::string, json>> learnEdits;
  } cases[] = {
      {"copper over the example settings", "copper.json", {}, {}},
      {"paper over the example settings", "paper.json", {}, {}},
      // The loads stop early: every member after the stop takes its default (or, in the learn
      // settings, is not written).
      {"copper, a member of the wrong type in each document",
       "copper.json",
       {{"/GlobalSettings/winBorder", "16"}},
       {{"/Etch/thinLength", "thin"}}},
      {"paper, a member of the wrong type in each document",
       "paper.json",
       {{"/Binarization/relativeLowThresh", true}},
       {{"/Binarization/relativeLowThresh", true}}},
      // A folder translated in place before: the panel info is under the name it is written as.
      {"paper over a folder that holds the written names",
       "paper.json",
       {{"/POnlinePanelInfo", {{"conductorThresh", 150.0}, {"laminateThresh", 60.0}}},
        {"/OnlinePanelInfo", nullptr},
        {"/OnlineAlign/errorFactor", {1.5, 2.5}},
        {"/Comment", "kept by hand"}},
       {{"/Stretching/initGrayWeight", 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Input, output and log folders are cleared so that no case sees what the previous one left.
    // The check of the first log message below depends on this.
    std::filesystem::remove_all(path("in"));
    std::filesystem::remove_all(path("out"));
    std::filesystem::remove_all(path("DebugMessage"));
    std::filesystem::create_directories(path("in"));
    std::filesystem::create_directories(path("out"));
    for (const auto& [file, edits] : {std::make_pair("PCBOnlineSettings.json", &c.inspectEdits),
                                      std::make_pair("PCBLearnSettings.json", &c.learnEdits)}) {
      json document = readJson(examplesPath(std::string("settings/") + file));
      for (const auto& [pointer, value] : *edits) {
        // A null value in the table means removal, so an edit cannot set a member to null. Cutting
        // off the leading slash turns "/OnlinePanelInfo" into a plain key, which works for
        // top-level members only; a nested pointer would erase nothing.
        if (value.is_null()) {
          document.erase(pointer.substr(1));
        } else {
          document[json::json_pointer(pointer)] = value;
        }
      }
      writeJson(path(std::string("in/") + file), document);
    }
    ASSERT_EQ(run("--explain " + example(c.userConfig) + " in"), 0) << err();
    // Copied now, because the JSON run below overwrites stdout.txt.
    const std::string text = out();
    ASSERT_EQ(run("--explain --json " + example(c.userConfig) + " in out"), 0) << err();
    const json report = json::parse(out());

    EXPECT_EQ(report["version"]["recognised"], true);
    EXPECT_EQ(report["output"]["written"], true);
    EXPECT_EQ(report["output"]["matches"], true);
    EXPECT_EQ(report["translation"]["stopped"], false);
    // The text carries the same findings, one a line: what each parameter set indented, each
    // finding at the start of its line with its place, as a compiler writes it.
    for (const json& item : report["used"]) {
      EXPECT_NE(text.find("  " + item["line"].get<std::string>() + "\n"), std::string::npos)
          << item["line"];
    }
    for (const json& item : report["notUsed"]) {
      ASSERT_TRUE(item.contains("at")) << item;
      const std::string line = example(c.userConfig) + ":" + item["at"]["line"].dump() + ":" +
                               item["at"]["column"].dump() + ": " +
                               item["severity"].get<std::string>() + ": " +
                               item["line"].get<std::string>();
      // The leading newline in the search proves that the finding starts its line and is not
      // indented.
      EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << line;
    }
    const std::vector<std::string> messages = logMessages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), "Start transform");

    ASSERT_EQ(report["changes"].size(), 2u);
    for (const json& document : report["changes"]) {
      const std::string file = document["document"];
      SCOPED_TRACE(file);
      const json before = readJson(path("in/" + file));
      const json written = readJson(path("out/" + file));
      for (const json& change : document["changes"]) {
        const std::string key = change["key"];
        EXPECT_NE(text.find("    " + change["line"].get<std::string>() + "\n"), std::string::npos)
            << key;
        // Other kinds of change are checked only for their line in the text report.
        if (change["kind"] != "value" && change["kind"] != "removed") continue;
        // "old" is the folder's value as it stands, "new" the written one.
        const json* old = at(before, key);
        // "old" must be present exactly when the folder's document has something at that key.
        EXPECT_EQ(old != nullptr, change.contains("old")) << key;
        if (old != nullptr && change.contains("old")) {
          EXPECT_EQ(*old, change["old"]) << key;
        }
        // A member that is written under another name is looked up by "writtenAs"; otherwise the
        // key is the same in both documents.
        const json* value = at(written, change.value("writtenAs", key));
        if (change.contains("new")) {
          EXPECT_TRUE(value != nullptr && *value == change["new"]) << key;
        } else if (change["kind"] == "value") {
          // A "value" change without "new" means that the member is not written at all, so it must
          // be absent from the output.
          EXPECT_EQ(value, nullptr) << key;
        }
      }
      // Each difference, found here leaf by leaf, is a change or lies inside one.
      const std::vector<std::string> found = differences(before, written);
      for (const std::string& difference : found) {
        const bool covered = std::any_of(
            document["changes"].begin(), document["changes"].end(), [&](const json& change) {
              // A change may cover a whole subtree, so a leaf anywhere below its key counts. The
              // new name of a renamed member must match exactly.
              return within(difference, change["key"]) ||
                     (change.contains("writtenAs") && difference == change["writtenAs"]);
            });
        EXPECT_TRUE(covered) << difference << " is in no change";
      }
      // Without any difference the loop above would check nothing and still pass.
      EXPECT_FALSE(found.empty());
    }
  }
}

TEST_F(ExplainDriverTest, ExitCodesAndErrorLines) {
  std::filesystem::create_directory(dir() / "in");  // no documents: their defaults
  writeFile(path("bad.json"), "{ \"Version\": ");
  // The JSON is well formed, but "Island" is a number where an object is needed, so the
  // translation stops after parsing. The table expects status 2 together with a report on standard
  // output, in both forms.
  writeFile(path("stuck.json"), R"({"Version": "Paper", "DRC": {"Island": 5}})");
  const struct {
    const char* arguments;
    int status;
    std::string errorStart;  // empty: no error output
    const char* outputHas;
  } cases[] = {
      {"--explain missing.json in", 1,
       "paramtrans: missing.json: " +
           testing_support::systemReason(testing_support::FileError::kNotFound) + "\n",
       "cannot be opened"},
      {"--explain bad.json in", 2, "paramtrans: error: [json.exception.parse_error.101]", ""},
      {"--explain stuck.json in", 2, "paramtrans: error: [json.exception.invalid_iterator.207]",
       "\"DRC\" / \"Island\": is a number, not an object"},
      {"--explain --json stuck.json in out", 2,
       "paramtrans: error: [json.exception.invalid_iterator.207]", "\"stopped\": true"},
      {"--explain", 64, "paramtrans: --explain takes 2 or 3 operands", ""},
      {"--explain a b c d", 64, "paramtrans: --explain takes 2 or 3 operands", ""},
      {"--json a b c", 64,
       "paramtrans: --json goes with --explain, --check or --diff\nusage: paramtrans", ""},
      {"--schema copper paper", 64, "paramtrans: --schema takes at most one operand", ""},
      {"--schema steel", 64, "paramtrans: --schema takes copper or paper", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(run(c.arguments), c.status);
    const std::string error = err();
    if (c.errorStart.empty()) {
      EXPECT_EQ(error, "");
    } else {
      // Only the start is compared, which leaves the rest of the library's exception message open.
      EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << error;
    }
    if (c.status == 2) {
      // The one error line, then only notes.
      for (size_t line = error.find('\n') + 1; line < error.size();
           line = error.find('\n', line) + 1) {
        // 18 is the length of "paramtrans: note: " and must change with that text.
        EXPECT_EQ(error.compare(line, 18, "paramtrans: note: "), 0) << error;
      }
    }
    EXPECT_NE(out().find(c.outputHas), std::string::npos) << out();
  }
}

TEST_F(ExplainDriverTest, HelpDocumentsBothModes) {
  EXPECT_EQ(run("--help"), 0);
  EXPECT_NE(out().find("paramtrans --explain [--json] USER_CONFIG SETTINGS_DIR [OUTPUT_DIR]"),
            std::string::npos);
  EXPECT_NE(out().find("paramtrans --schema copper|paper"), std::string::npos);
}
