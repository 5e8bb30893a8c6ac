// paramtrans --diff as a process: what differs between two folders of settings documents, as
// the translation loads them, in text and JSON, and its exit status (0 the same, 1 different,
// 2 a folder that cannot be compared).
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "driverRun.h"
#include "testSupport.h"

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::documentPath;
using testing_support::examplesPath;
using testing_support::readJson;
using testing_support::writeFile;
using testing_support::writeJson;

namespace {

using testing_support::Lines;

const char kOnline[] = "PCBOnlineSettings.json";

// The tests treat in/ as the fixed reference and alter only new/, so each case differs from it by
// exactly the change it names. DriverRunTest supplies dir(), path(), run(), out() and err(); both
// settings documents must already be in in/ when changedCopy is called.
class DriverDiffTest : public testing_support::DriverRunTest {
 protected:
  // new/ as a copy of in/, the example settings, with its inspect document changed so.
  void changedCopy(const std::function<void(json&)>& change) {
    // A test calls this once per case. Without the removal, the second call would throw, because
    // copy_file refuses an existing destination by default.
    fs::remove_all(dir() / "new");
    fs::create_directories(dir() / "new");
    fs::copy_file(dir() / "in/PCBLearnSettings.json", dir() / "new/PCBLearnSettings.json");
    // Read afresh from in/ on each call, so changes from earlier cases don't accumulate.
    json online = readJson(path("in/PCBOnlineSettings.json"));
    change(online);
    writeJson(path(std::string("new/") + kOnline), online);
  }
};

}  // namespace

TEST_F(DriverDiffTest, EachSettingThatDiffersAsKeyPathOldToNew) {
  const struct {
    const char* name;
    std::function<void(json&)> change;
    Lines lines;  // standard output; none: the same settings
  } cases[] = {
      {"the same documents", [](json&) {}, {}},
      {"the members in another order and another layout",
       [](json& d) {
         json reordered = json::object();
         for (auto it = d.rbegin(); it != d.rend(); ++it) reordered[it.key()] = *it;
         d = reordered;
       },
       {}},
      {"a 32-bit float written widened",
       [](json& d) {
         // This is the 32-bit float nearest to 0.01, written out as a double. Both texts narrow to
         // the same float, so no difference is expected.
         d["TopologyDetector"]["criterions"]["default"]["island"]["size"] = 0.009999999776482582;
       },
       {}},
      {"a member that no load reads", [](json& d) { d["Comment"] = "by hand"; }, {}},
      {"values changed",
       [](json& d) {
         d["Binarization"]["relativeLowThresh"] = 41.5;
         d["TopologyDetector"]["islandEnable"] = false;
         // Written as an integer but expected back as 70.0: the report shows the loaded float
         // setting, not the document's own text.
         d["TopologyDetector"]["criterions"]["default"]["island"]["size"] = 70;
       },
       {"PCBOnlineSettings.json", "  Binarization.relativeLowThresh: 40.0 -> 41.5",
        "  TopologyDetector.islandEnable: true -> false",
        "  TopologyDetector.criterions.default.island.size: 0.01 -> 70.0"}},
      {"an entry removed",
       [](json& d) { d["TopologyDetector"]["criterions"].erase("critical"); },
       {"PCBOnlineSettings.json", "  TopologyDetector.criterions.critical: entry removed"}},
      {"a member removed",
       [](json& d) { d["Binarization"].erase("absoluteLowThresh"); },
       {"PCBOnlineSettings.json", "  Binarization.absoluteLowThresh: 55.0 -> absent"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    changedCopy(c.change);
    // The expected status follows from the expected lines: none means 0, any means 1.
    EXPECT_EQ(run("--diff in new"), c.lines.empty() ? 0 : 1) << err();
    EXPECT_EQ(linesOf(out()), c.lines);
    EXPECT_EQ(err(), "");
    EXPECT_EQ(run("--diff --json in new"), c.lines.empty() ? 0 : 1);
    const json diff = json::parse(out());
    EXPECT_EQ(diff["equal"], c.lines.empty());
    // Rebuilds the text report from the JSON one, so a single expected list checks both. A
    // document without changes is skipped because the text form doesn't name it; otherwise its
    // name comes first, then each change's line indented by two spaces.
    Lines jsonLines;
    for (const json& document : diff["documents"]) {
      if (!document["changes"].empty()) jsonLines.push_back(document["document"]);
      for (const json& change : document["changes"])
        jsonLines.push_back("  " + change["line"].get<std::string>());
    }
    EXPECT_EQ(jsonLines, c.lines);
  }
  // The other way round, a removed entry is added, its values against a new entry's.
  changedCopy([](json& d) { d["TopologyDetector"]["criterions"].erase("critical"); });
  // With the operands swapped, "critical" is missing on the old side. Removal takes one line, but
  // an addition also lists the values that differ from a new entry's: size goes from 0.01, the new
  // entry's value, to 0.006, the one in in/.
  EXPECT_EQ(run("--diff new in"), 1);
  EXPECT_EQ(linesOf(out()),
            Lines({"PCBOnlineSettings.json", "  TopologyDetector.criterions.critical: entry added",
                   "  TopologyDetector.criterions.critical.island.size: 0.01 -> 0.006",
                   "  TopologyDetector.criterions.critical.island.area: 2.5e-05 -> 9e-06",
                   "  TopologyDetector.criterions.critical.pinhole.size: 0.01 -> 0.006",
                   "  TopologyDetector.criterions.critical.pinhole.area: 2.5e-05 -> 9e-06"}));
}

// A document that did not load whole is compared as it loaded, and said so first; a folder
// that cannot be compared stops with exit 2.
TEST_F(DriverDiffTest, DocumentsThatDidNotLoadAndFoldersThatCannotBeCompared) {
  // The folder exists but holds no documents, so the comparison still runs on defaults and ends
  // with 1, not 2.
  fs::create_directories(dir() / "empty");
  EXPECT_EQ(run("--diff in empty"), 1);
  const Lines lines = linesOf(out());
  // Stops the test here if the report is too short, since the checks below index the first three
  // lines.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "PCBOnlineSettings.json");
  EXPECT_EQ(lines[1], "  PCBOnlineSettings.json: not found at " + documentPath("empty", kOnline) +
                          "; the defaults are used");
  EXPECT_EQ(lines[2], "  POnlinePanelInfo.conductorThresh: 155.0 -> absent");
  // Both sides fall back to the same defaults, so they are equal, and the missing documents aren't
  // mentioned.
  EXPECT_EQ(run("--diff empty empty"), 0);
  EXPECT_EQ(out(), "");

  // A path that exists but is a regular file must be told apart from one that doesn't exist.
  writeFile(path("afile"), "{}");
  const struct {
    const char* arguments;
    std::string error;
  } cases[] = {
      {"--diff in nothere", "paramtrans: error: the settings folder nothere does not exist\n"},
      {"--diff afile in", "paramtrans: error: the settings folder afile is not a folder\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(run(c.arguments), 2);
    EXPECT_EQ(err(), c.error);
    EXPECT_EQ(out(), "");
  }
  // A wrong operand count is a usage error with its own status, 64, distinct from the 2 for a
  // folder that can't be compared. The rfind from position 0 tests only the start of the message,
  // leaving whatever follows it open.
  EXPECT_EQ(run("--diff in"), 64);
  EXPECT_EQ(err().rfind("paramtrans: --diff takes 2 operands (BEFORE_DIR AFTER_DIR), got 1 "
                        "operand\n",
                        0),
            0u);
  EXPECT_FALSE(fs::exists(dir() / "DebugMessage"));  // a comparison logs nothing
}
