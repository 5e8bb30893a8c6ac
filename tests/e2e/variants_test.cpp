// Whole translations of the example user configs, one per variant, over the example settings
// folder: the written documents against the committed golden documents, and the log.
#include <sys/wait.h>

#include <cstdlib>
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

// The log of a run from "in" to "out" of the user config "user.json" whose version is known.
const Log kRunLog = {
    R"([transParamsToSettings] Start transform)",
    R"([loadWithLastWriteTimeChecking] start load in\\PCBOnlineSettings.json)",
    R"([loadWithLastWriteTimeChecking] load success)",
    R"([transParamsToSettings] From in load inspect settings json success.)",
    R"([loadWithLastWriteTimeChecking] start load in\\PCBLearnSettings.json)",
    R"([loadWithLastWriteTimeChecking] load success)",
    R"([transParamsToSettings] From in load learn settings json success.)",
    R"([transParamsToSettings] Load json file user.json success.)",
    R"([importUserConfigToSettings] Import user config to inspect settings success.)",
    R"([transParamsToSettings] Save inspect settings json to out success.)",
    R"([transParamsToSettings] Save learn settings json to out success.)",
};
// Counts the lines of kRunLog up to and including the one that reports the user config as loaded.
// A line added to the log before the import has to be counted here too.
const size_t kLinesBeforeImport = 8;

// The path of the first leaf where two documents differ, or "" when they are equal.
std::string firstDifference(const json& expected, const json& actual, const std::string& at) {
  // This comparison is strict: 40 and 40.0 have different JSON types and count as different. Equal
  // sizes also make one pass over the expected keys enough, since an extra key in the actual
  // object would have to displace an expected one.
  if (expected.type() != actual.type() || expected.size() != actual.size()) return at;
  if (expected.is_object()) {
    for (auto it = expected.begin(); it != expected.end(); ++it) {
      // A missing key is reported with its own path, so the message names the member and not just
      // the object around it.
      if (!actual.contains(it.key())) return at + "/" + it.key();
      const std::string inner =
          firstDifference(it.value(), actual.at(it.key()), at + "/" + it.key());
      // Returns at once, so the result is the first difference in key order and not a list of all
      // of them.
      if (!inner.empty()) return inner;
    }
    return "";
  }
  if (expected.is_array()) {
    for (size_t i = 0; i < expected.size(); ++i) {
      const std::string inner =
          firstDifference(expected[i], actual[i], at + "/" + std::to_string(i));
      if (!inner.empty()) return inner;
    }
    return "";
  }
  // Leaves are compared without rounding, unlike in a tolerant float comparison: the golden
  // documents already hold the widened digits.
  return expected == actual ? "" : at;
}

// A working folder with the example settings in "in", an empty "out" and the variant's
// example user config as "user.json".
class VariantTest : public TempDirTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // The base set-up comes first, since everything here is placed under dir(). "out" starts empty,
  // so a document found there later was written by the test or by the run.
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directory(dir() / "in");
    fs::create_directory(dir() / "out");
    for (const char* name : {"PCBOnlineSettings.json", "PCBLearnSettings.json"}) {
      fs::copy_file(examplesPath(std::string("settings/") + name), dir() / "in" / name);
    }
    // The parameter doubles as a file name: "copper" picks userconfig/copper.json. It is stored as
    // "user.json" for both variants, so one expected log serves both.
    fs::copy_file(examplesPath(std::string("userconfig/") + GetParam() + ".json"),
                  dir() / "user.json");
  }

  // Golden documents lie in one folder per variant, for example
  // golden/copper/PCBLearnSettings.json.
  std::string golden(const std::string& name) const {
    return testDataPath(std::string("golden/") + GetParam() + "/" + name);
  }
};

// Values of the golden documents worked out by hand from the example user config and the
// example settings; f() is rounding to float, and a float setting is written widened.
struct HandValue {
  // Compared with the test parameter to pick the rows that belong to the running variant.
  const char* variant;
  const char* document;
  // A JSON pointer into the document. A number in it selects an array element, so
  // "/nick/2/disRatio" is the third entry of the list.
  const char* pointer;
  // Held as JSON so that one table can carry strings, booleans, integers and floating-point
  // numbers.
  json value;
  // The calculation behind the value, shown in the trace when the check fails.
  const char* how;
};

// The digits depend on the order of rounding and arithmetic. A ratio of 1.2 is rounded first and
// then reduced by 1, giving 0.20000004768371582, whereas rounding 0.2 directly would give
// 0.20000000298023224. Some rows cover settings the variant leaves alone, so an import that writes
// too much is noticed as well as one that writes too little.
const HandValue kHandValues[] = {
    // Copper
    {"copper", "PCBOnlineSettings.json", "/Version", "copper", "Version \"Copper\" folded"},
    {"copper", "PCBLearnSettings.json", "/Binarization/relativeLowThresh", 42.29999923706055,
     "ContourizeMiddleThreshold 42.3 -> f(42.3) widened (loaded 40)"},
    {"copper", "PCBOnlineSettings.json", "/Binarization/relativeLowThresh", 42.29999923706055,
     "the same parameter also sets the inspect field"},
    {"copper", "PCBOnlineSettings.json", "/Summerize/distance", 0.15,
     "MergeDistance 150 -> 150 / 1000 in double, not rounded"},
    {"copper", "PCBOnlineSettings.json", "/Summerize/mode", 1, "MergeType \"SameType\" -> 1"},
    {"copper", "PCBOnlineSettings.json", "/PostProcessing/OxideFilter/lineNick", 70.0,
     "Dishdown Senstivety \"High\" -> 70 in all four levels (loaded 85)"},
    {"copper", "PCBOnlineSettings.json", "/TopologyDetector/criterions/default/island/size",
     0.029999999329447746, "cosmetic 50 > critical 30 -> rank 0 takes criticalIsland f(0.03)"},
    {"copper", "PCBOnlineSettings.json", "/TopologyDetector/criterions/critical/island/size",
     0.006000000052154064, "other ranks as loaded (0.006 widened)"},
    {"copper", "PCBOnlineSettings.json", "/SpacingDetector/criterions/default/distance",
     0.07500000298023224, "MinimumSpace 75 -> f(0.075) in the rank-0 entry (loaded 0.53)"},
    {"copper", "PCBOnlineSettings.json", "/DrillDetector/minDrillRadius", 0.10000000149011612,
     "DetectDrillSizeRange [100, 3000] -> f(0.1) and f(3.0)"},
    {"copper", "PCBOnlineSettings.json", "/DrillDetector/blockEnable", true,
     "Drill / Block Enable true (loaded false)"},
    {"copper", "PCBOnlineSettings.json", "/DrillDetector/protAbsolute", 0.04500000178813934,
     "ProtAbsolute 45 -> f(0.045)"},
    {"copper", "PCBOnlineSettings.json", "/ClearanceDetector/minSize", 0.01,
     "Clearance Size 10 -> 0.01 in double"},
    {"copper", "PCBOnlineSettings.json", "/ClearanceDetector/upper", 1.17,
     "Tolerance [0.82, 1.17] -> upper 1.17 unscaled, in double"},
    {"copper", "PCBOnlineSettings.json", "/PolygonDetector/criterions/default/lowFreqProt/dis",
     0.05000000074505806, "LowFreq Prot 50 -> f(0.05)"},
    {"copper", "PCBOnlineSettings.json", "/LineDetector/criterions/default/nick/2/disRatio",
     0.15000000596046448, "third band value [0.85, 1.15] -> f(1 - 0.85); list rebuilt to 3"},
    {"copper", "PCBOnlineSettings.json", "/LineDetector/criterions/default/nick/1/end",
     0.30000001192092896, "second band range [100, 300] -> end f(0.3)"},
    {"copper", "PCBOnlineSettings.json", "/CirclePadDetector/criterions/default/prot/0/disAbsolute",
     0.05000000074505806, "Pad GeneralProt 50 -> f(0.05) instead of the default 3.0"},
    {"copper", "PCBOnlineSettings.json", "/DrillMatcher/shapeMissThresh", 0.05000000074505806,
     "never set by Copper: loaded 0.05 widened"},
    // Paper
    {"paper", "PCBOnlineSettings.json", "/Version", "paper", "Version \"Paper\" folded"},
    {"paper", "PCBLearnSettings.json", "/Binarization/relativeLowThresh", 37.599998474121094,
     "ContourizeMiddleThreshold 37.6 -> f(37.6) widened (loaded 40)"},
    {"paper", "PCBOnlineSettings.json", "/Binarization/relativeLowThresh", 40.0,
     "Paper leaves the inspect field as loaded"},
    {"paper", "PCBOnlineSettings.json", "/Binarization/multiHighThresh", 28.0,
     "ContourizeHighThreshold 28 -> f(28) widened"},
    {"paper", "PCBOnlineSettings.json", "/Summerize/distance", 0.18,
     "MergeDistance 180 -> 180 / 1000 in double"},
    {"paper", "PCBOnlineSettings.json", "/Summerize/mode", 0, "MergeType \"None\" -> 0"},
    {"paper", "PCBOnlineSettings.json", "/PolygonDetector/lowFreqWHRatio", 6.0,
     "LowFreqLWRatio 6 -> f(6)"},
    {"paper", "PCBOnlineSettings.json", "/TopologyDetector/criterions/critical/island/size",
     0.009999999776482582, "Island Size critical 10 -> f(0.01)"},
    {"paper", "PCBOnlineSettings.json", "/TopologyDetector/criterions/cosmetic/island/area",
     0.00039999998989515007, "Island Area cosmetic 400 -> f(400 / 1000 / 1000)"},
    {"paper", "PCBOnlineSettings.json", "/LineDetector/criterions/critical/minSize/0/sizeRatio",
     0.19999998807907104, "MinWidth Ratio critical 0.8 -> 1 - f(0.8) in float"},
    {"paper", "PCBOnlineSettings.json", "/CirclePadDetector/criterions/critical/maxSize/0/ratio",
     0.20000004768371582, "Pad MaxSize Ratio critical 1.2 -> f(1.2) - 1 in float"},
    {"paper", "PCBOnlineSettings.json", "/LineDetector/criterions/critical/nick/0/area",
     0.0005000000237487257, "Line Nick Area critical 500 -> f(0.0005)"},
    {"paper", "PCBOnlineSettings.json", "/LineDetector/criterions/critical/nick/0/end",
     0.10000000149011612, "end kept from the loaded first element (0.1)"},
    {"paper", "PCBOnlineSettings.json", "/CirclePadDetector/criterions/default/nick/0/disRatio",
     0.33000001311302185, "Pad Nick WidthRatio default 0.33 -> f(0.33), not scaled"},
    {"paper", "PCBOnlineSettings.json", "/AnomalyColor/conductorEnable", false,
     "AnomalyColorOnConductor Enable false (loaded true)"},
    {"paper", "PCBOnlineSettings.json", "/AnomalyColor/criterions/critical/laminate/threshold", 55,
     "switched off: loaded 55 kept, not the user's 60"},
    {"paper", "PCBOnlineSettings.json", "/PostProcessing/OxideFilter/lineNick", 85.0,
     "never set by Paper: loaded 85"},
};

}  // namespace

TEST_P(VariantTest, ExampleConfigWritesTheGoldenDocumentsAndLogsEveryStep) {
  // Asserted, because everything below reads the files this call writes.
  ASSERT_TRUE(transParamsToSettings("user.json", "in", "out"));
  EXPECT_EQ(logEntries(), kRunLog);

  for (const char* name : {"PCBOnlineSettings.json", "PCBLearnSettings.json"}) {
    SCOPED_TRACE(name);
    const std::string written = path(std::string("out/") + name);
    // Compares the parsed trees first, as a mismatch then names the path of the differing setting.
    EXPECT_EQ(firstDifference(readJson(golden(name)), readJson(written), ""), "");
    // The texts must match as well, which covers indentation, key order and number formatting that
    // parsing hides. Comparing inside EXPECT_TRUE keeps a failure to a short message in place of
    // two whole documents.
    EXPECT_TRUE(readFile(golden(name)) == readFile(written)) << "the texts differ";
  }

  // The golden documents hold what was worked out by hand.
  size_t checked = 0;
  // The written files have just been compared with the golden ones, so the hand-worked values are
  // looked up in the golden documents. This guards against both agreeing on a wrong number at
  // these places.
  for (const HandValue& hand : kHandValues) {
    if (std::string(hand.variant) != GetParam()) continue;
    SCOPED_TRACE(std::string(hand.pointer) + ": " + hand.how);
    const json document = readJson(golden(hand.document));
    const json::json_pointer pointer(hand.pointer);
    // The pointer is checked first, because at() throws for a path that does not exist.
    ASSERT_TRUE(document.contains(pointer));
    EXPECT_EQ(document.at(pointer), hand.value);
    ++checked;
  }
  // Guards against a loop that checks nothing, for instance when a variant name in the table no
  // longer matches the parameter. The table has more than 12 rows for each variant, so a few can
  // be removed before this fails.
  EXPECT_GE(checked, 12u);
}

// A section deep inside a variant that the member lookup cannot search: the driver reports
// error 207 and exits 2, nothing reaches the output folder, and the log holds every line up to
// the import, without a sync.
TEST_P(VariantTest, UnsearchableSectionStopsTheRunWithExitTwoAndWritesNothing) {
  struct Case {
    const char* variant;
    const char* pointer;  // the member of the example config that is replaced
    // What the section is replaced with. It is valid JSON, so the user config still loads and the
    // failure comes later, in the import.
    json value;
  };
  // The replacements cover numbers, a string, a boolean and an array, none of which has named
  // members. They sit at different depths, from a whole section such as "/Pad" down to
  // "/Line/Width/Widths".
  const Case cases[] = {
      {"copper", "/SMT/Size", 3},
      {"copper", "/P&G", 12.5},
      {"copper", "/Line/Width/Widths", json::array({1, 2})},
      {"paper", "/SMT/MaxSize", 5},
      {"paper", "/Pad", "round"},
      {"paper", "/PAndG/LowFreqProt/Area", true},
  };
  // The intact example is read once, and each round below starts from a fresh copy, so one broken
  // section does not carry over into the next case.
  const json example = readJson(path("user.json"));
  for (const Case& c : cases) {
    if (std::string(c.variant) != GetParam()) continue;
    SCOPED_TRACE(c.pointer);
    // Earlier rounds have logged to the same folder; clearing it leaves just the lines of this run
    // to compare.
    fs::remove_all(dir() / "DebugMessage");
    json broken = example;
    // Assigning through the pointer replaces the whole section. The "&" in "/P&G" needs no
    // escaping, as a JSON pointer reserves just "~" and "/".
    broken[json::json_pointer(c.pointer)] = c.value;
    writeJson(path("broken.json"), broken);
    // Old documents in the output folder stay as they were.
    writeFile(path("out/PCBOnlineSettings.json"), "old inspect\n");

    // The driver runs as its own process, so its exit code and both output streams can be checked.
    // The shell sends the streams to files in the working folder and gives it an empty standard
    // input.
    const std::string command = std::string(PARAMTRANS_DRIVER_PATH) +
                                " broken.json in out >stdout.txt 2>stderr.txt </dev/null";
    const int status = std::system(command.c_str());
    // std::system returns a wait status and not the exit code itself, so it is taken apart with
    // the wait macros, after making sure the process ended normally.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const std::string error = readFile(path("stderr.txt"));
    // A search from position 0 that returns 0 means the text starts with this prefix. The rest of
    // the message is left open.
    EXPECT_EQ(error.rfind("paramtrans: error: [json.exception.invalid_iterator.207]", 0), 0u)
        << error;
    EXPECT_EQ(readFile(path("stdout.txt")), "");

    // The inspect document put there beforehand must be untouched, and no learn document may
    // appear: the run stops before the first save.
    EXPECT_EQ(readFile(path("out/PCBOnlineSettings.json")), "old inspect\n");
    EXPECT_FALSE(fs::exists(dir() / "out/PCBLearnSettings.json"));
    // The full listing also catches files left under any other name, such as a partly written one.
    std::vector<std::string> inOut;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir() / "out")) {
      inOut.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(inOut, std::vector<std::string>{"PCBOnlineSettings.json"});

    // The expected log is the start of a complete run, cut before the import line, because the
    // exception comes before the import can report success.
    Log expected(kRunLog.begin(), kRunLog.begin() + kLinesBeforeImport);
    // The last line kept is the one that names the user config, which is broken.json here and
    // user.json in kRunLog. This holds as long as kLinesBeforeImport ends the cut on that line.
    expected.back() = "[transParamsToSettings] Load json file broken.json success.";
    EXPECT_EQ(logEntries(), expected);
  }
}

// Both strings also serve as folder names, file names and table keys, so a new variant needs an
// example config, a golden folder, hand-worked rows and broken sections under the same name.
INSTANTIATE_TEST_SUITE_P(Examples, VariantTest, ::testing::Values("copper", "paper"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // Names the instances after the variant, so a failure reads
                           // ".../copper" where the default would be an index. Such names must be
                           // unique and made of letters, digits or underscores.
                           return std::string(info.param);
                         });
