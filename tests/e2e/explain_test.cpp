// The driver's --explain and --schema: the report in both forms over the example configs, its
// exit codes, and the schema checked by a real JSON Schema validator (python3-jsonschema).
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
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

const std::string kChecker =
    (std::filesystem::path(__FILE__).parent_path() / "explain_schema_check.py").string();

class ExplainDriverTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directories(dir() / "out");
  }

  int shell(const std::string& command) {
    const int status = std::system((command + " >stdout.txt 2>stderr.txt </dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int run(const std::string& arguments) {
    return shell(std::string(PARAMTRANS_DRIVER_PATH) + " " + arguments);
  }
  std::string out() { return readFile(path("stdout.txt")); }
  std::string err() { return readFile(path("stderr.txt")); }

  static std::string example(const std::string& name) { return examplesPath("userconfig/" + name); }
  static std::string settings() { return examplesPath("settings"); }

  // The errors the validator finds in document against the variant's schema.
  json validate(const std::string& variant, const json& document) {
    EXPECT_EQ(run("--schema " + variant), 0) << err();
    writeFile(path("schema.json"), out());
    writeJson(path("document.json"), document);
    const int status = shell("python3 " + kChecker + " schema.json document.json");
    EXPECT_NE(status, 2) << out();
    return json::parse(out());
  }

  // The value at a written key path such as "A.criterions.default.nick[0].begin", or null.
  static const json* at(const json& document, const std::string& keyPath) {
    const json* node = &document;
    std::stringstream in(keyPath);
    std::string part;
    while (node != nullptr && std::getline(in, part, '.')) {
      const size_t bracket = part.find('[');
      const std::string key = part.substr(0, bracket);
      node = node->is_object() && node->contains(key) ? &(*node)[key] : nullptr;
      for (size_t open = bracket; node != nullptr && open != std::string::npos;
           open = part.find('[', open + 1)) {
        const size_t index = std::stoul(part.substr(open + 1));
        node = node->is_array() && index < node->size() ? &(*node)[index] : nullptr;
      }
    }
    return node;
  }
};

}  // namespace

TEST_F(ExplainDriverTest, SchemaValidatorIsInstalled) {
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
      {"a DOUBLE without \"ValueType\"",
       "paper",
       "/General/MergeDistance",
       {{"Value", 150}},
       json::array(),
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json document = readJson(example(std::string(c.variant) + ".json"));
    document[json::json_pointer(c.pointer)] = c.value;
    const json errors = validate(c.variant, document);
    if (c.errorPath.empty()) {
      EXPECT_EQ(errors, json::array()) << errors.dump(2);
      continue;
    }
    ASSERT_FALSE(errors.empty());
    const json& place = c.place.is_null() ? c.errorPath : c.place;
    bool found = false;
    for (const json& error : errors) {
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

TEST_F(ExplainDriverTest, ExplainWithoutOutputDirWritesNothingAndLogsNothing) {
  EXPECT_EQ(run("--explain " + example("copper.json") + " " + settings()), 0) << err();
  EXPECT_EQ(err(), "");
  const std::string text = out();
  EXPECT_EQ(text.rfind("paramtrans --explain: ", 0), 0u) << text;
  for (const char* heading :
       {"\nVersion\n", "\nSettings documents\n", "\nChanges", "\nUsed\n", "\nNot used\n"}) {
    EXPECT_NE(text.find(heading), std::string::npos) << heading;
  }
  EXPECT_EQ(text.find("\nOutput\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir() / "DebugMessage"));
  EXPECT_TRUE(std::filesystem::is_empty(dir() / "out"));
}

TEST_F(ExplainDriverTest, JsonReportParsesBackAndItsChangesAreTheWrittenDocuments) {
  for (const char* name : {"copper.json", "paper.json"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(run("--explain " + example(name) + " " + settings()), 0) << err();
    const std::string text = out();
    ASSERT_EQ(run("--explain --json " + example(name) + " " + settings() + " out"), 0) << err();
    const json report = json::parse(out());

    EXPECT_EQ(report["version"]["recognised"], true);
    EXPECT_EQ(report["output"]["written"], true);
    EXPECT_EQ(report["output"]["matches"], true);
    EXPECT_EQ(report["translation"]["stopped"], false);
    // The text carries the same findings, one a line.
    for (const char* part : {"used", "notUsed"}) {
      for (const json& item : report[part]) {
        EXPECT_NE(text.find("  " + item["line"].get<std::string>() + "\n"), std::string::npos)
            << item["line"];
      }
    }
    const std::vector<std::string> messages = logMessages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), "Start transform");

    ASSERT_EQ(report["changes"].size(), 2u);
    size_t values = 0;
    for (const json& document : report["changes"]) {
      const json written = readJson(path("out/" + document["document"].get<std::string>()));
      for (const json& change : document["changes"]) {
        const std::string key = change["key"];
        EXPECT_NE(text.find("    " + change["line"].get<std::string>() + "\n"), std::string::npos)
            << key;
        if (change["kind"] != "value" || !change["written"].get<bool>()) continue;
        ++values;
        const json* value = at(written, key);
        if (change.contains("new")) {
          ASSERT_NE(value, nullptr) << key;
          EXPECT_EQ(*value, change["new"]) << key;
        } else {
          EXPECT_EQ(value, nullptr) << key;
        }
      }
    }
    EXPECT_GT(values, 0u);
  }
}

TEST_F(ExplainDriverTest, ExitCodesAndErrorLines) {
  writeFile(path("bad.json"), "{ \"Version\": ");
  writeFile(path("stuck.json"), R"({"Version": "Paper", "DRC": {"Island": 5}})");
  const struct {
    const char* arguments;
    int status;
    const char* errorStart;  // nullptr: no error output
    const char* outputHas;
  } cases[] = {
      {"--explain missing.json in", 1, nullptr, "cannot be opened"},
      {"--explain bad.json in", 2, "paramtrans: error: [json.exception.parse_error.101]", ""},
      {"--explain stuck.json in", 2, "paramtrans: error: [json.exception.invalid_iterator.207]",
       "\"DRC\" / \"Island\": is a number, not an object"},
      {"--explain --json stuck.json in out", 2,
       "paramtrans: error: [json.exception.invalid_iterator.207]", "\"stopped\": true"},
      {"--explain", 64, "usage: paramtrans", ""},
      {"--explain a b c d", 64, "usage: paramtrans", ""},
      {"--json a b c", 64, "usage: paramtrans", ""},
      {"--schema", 64, "usage: paramtrans", ""},
      {"--schema steel", 64, "paramtrans: --schema takes copper or paper", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(run(c.arguments), c.status);
    const std::string error = err();
    if (c.errorStart == nullptr) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << error;
    }
    if (c.status == 2) {
      EXPECT_EQ(error.find('\n'), error.size() - 1) << error;  // one line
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
