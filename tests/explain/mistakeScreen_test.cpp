// The driver's screen of the library's staged parse against the explanation that counts the
// mistakes: a user config with a mistake is never screened clean (the driver would then hide
// its mistakes), and a clean one is (the driver then parses it once).
#include "explain/findings/mistakeScreen.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../fuzz/fuzzInputs.h"
#include "convert/userConfigPlaces.h"
#include "explain/explainTranslation.h"
#include "repositoryDocuments.h"
#include "settings/inspect/InspectSettings.h"
#include "testSupport.h"
#include "usercfg/stagedUserConfig.h"

using paramtrans::settings::InspectSettings;

using nlohmann::json;
using testing_support::examplesPath;
using testing_support::TempDirTest;

namespace {

class MistakeScreenTest : public TempDirTest {
 protected:
  using Outcome = fuzzing::ScreenOutcome;

  // The screen of the text's staged parse over the bundled settings, and its explanation.
  Outcome screenAndExplain(const std::string& text) {
    return fuzzing::screenAndExplain(text, examplesPath("settings"), path("user.json"));
  }

  static json example(const std::string& variant) {
    return testing_support::readJson(examplesPath("userconfig/" + variant + ".json"));
  }
};

struct Change {
  const char* name;
  const char* variant;
  std::function<void(json&)> apply;
};

json& sizeAbsolute(json& c) {
  return c["DRC"]["CosmeticIsland"]["SizeAbsolute"];
}
json& firstWidth(json& c) {
  return c["Line"]["Width"]["Widths"]["Array"][0];
}
json& firstNick(json& p) {
  return p["Line"]["Nick"]["WidthAbsolute"]["Array"][0];
}

// One mistake each, of every kind the explanation finds, and each number that the run warns of.
const std::vector<Change> kMistakes = {
    {"unknown key at the root", "copper", [](json& c) { c["Extra"] = 1; }},
    {"unknown key in a section", "copper", [](json& c) { c["DRC"]["Extra"] = nullptr; }},
    {"unknown key in a sub-section", "copper",
     [](json& c) { c["DRC"]["CosmeticIsland"]["Extra"] = true; }},
    {"a section that only the other variant reads", "copper",
     [](json& c) { c["PAndG"] = json::object(); }},
    {"a Copper section in a Paper config", "paper", [](json& p) { p["Drill"] = json::object(); }},
    {"a sub-section key in two letter cases", "copper",
     [](json& c) { c["DRC"]["cosmeticisland"] = c["DRC"]["CosmeticIsland"]; }},
    {"\"Version\" in two letter cases", "paper", [](json& p) { p["VERSION"] = "Paper"; }},
    {"unknown member of a node", "copper", [](json& c) { sizeAbsolute(c)["Extra"] = 1; }},
    {"a member that the node's kind does not read", "copper",
     [](json& c) { sizeAbsolute(c)["Array"] = json::array(); }},
    {"a node member in two letter cases", "copper", [](json& c) { sizeAbsolute(c)["value"] = 7; }},
    {"unknown member of a range list's child", "copper",
     [](json& c) { firstWidth(c)["Range"]["Extra"] = 1; }},
    {"\"ValueType\" that names no kind", "copper",
     [](json& c) { sizeAbsolute(c)["ValueType"] = "DOUBEL"; }},
    {"a node of the wrong kind", "copper",
     [](json& c) {
       sizeAbsolute(c) = {{"ValueType", "ENUM"}, {"Value", "x"}};
     }},
    {"a node without its value", "copper", [](json& c) { sizeAbsolute(c).erase("Value"); }},
    {"a node whose value is of the wrong type", "copper",
     [](json& c) { sizeAbsolute(c)["Value"] = "50"; }},
    {"an unknown word of a value step", "copper",
     [](json& c) { c["General"]["MergeType"]["Value"] = "NoSuchType"; }},
    {"an unknown word of a named step", "copper",
     [](json& c) { c["DRC"]["Dishdown"]["Senstivety"]["Value"] = "Extreme"; }},
    {"\"Enable\" that is not a boolean", "copper",
     [](json& c) { c["DRC"]["CosmeticIsland"]["Enable"] = "yes"; }},
    {"no \"Enable\"", "paper", [](json& p) { p["Line"]["Nick"].erase("Enable"); }},
    {"a sub-section that is an empty array, so without \"Enable\"", "copper",
     [](json& c) { c["DRC"]["CosmeticIsland"] = json::array(); }},
    {"a parameter that is an empty array", "copper",
     [](json& c) { sizeAbsolute(c) = json::array(); }},
    {"a range list child without its range", "copper",
     [](json& c) { firstWidth(c).erase("Range"); }},
    {"a range list child's range of one number", "copper",
     [](json& c) { firstWidth(c)["Range"]["Value"] = {100}; }},
    {"a range list child that is no section", "copper",
     [](json& c) { firstWidth(c)["ValueType"] = "DOUBLE"; }},
    {"an unknown rank", "paper", [](json& p) { firstNick(p)["Rank"] = "severe"; }},
    {"a ranked child that is no DOUBLE", "paper",
     [](json& p) { firstNick(p)["ValueType"] = "ENUM"; }},
    {"a ranked child without its value", "paper", [](json& p) { firstNick(p).erase("Value"); }},
    {"a \"Version\" that names no variant", "copper", [](json& c) { c["Version"] = "Silver"; }},
    {"no \"Version\"", "paper", [](json& p) { p.erase("Version"); }},
    {"a \"Version\" that is no text", "copper", [](json& c) { c["Version"] = 1; }},
    // Warned of on every run, though no mistake.
    {"a number past a float setting's range", "copper",
     [](json& c) { sizeAbsolute(c)["Value"] = 1e300; }},
    {"a learn value past a float's range", "copper",
     [](json& c) { c["General"]["ContourizeMiddleThreshold"]["Value"] = -1e300; }},
    {"a ranked child past a 32-bit setting's range", "paper",
     [](json& p) {
       p["DRC"]["AnomalyColorOnConductor"]["Enable"] = true;
       p["DRC"]["AnomalyColorOnConductor"]["Threshold"]["Array"][1]["Value"] = 99999999999.0;
     }},
};

// What the explanation reports as harmless, or not at all, keeps the driver to one parse.
const std::vector<Change> kHarmless = {
    {"the bundled Copper example", "copper", [](json&) {}},
    {"the bundled Paper example", "paper", [](json&) {}},
    {"a disabled sub-section with its values", "copper",
     [](json& c) { c["DRC"]["CosmeticIsland"]["Enable"] = false; }},
    {"a disabled sub-section with a node that holds no value", "paper",
     [](json& p) {
       p["Line"]["Nick"]["Enable"] = false;
       firstNick(p).erase("Value");
     }},
    {"\"$schema\" at the root", "paper", [](json& p) { p["$schema"] = "paramtrans.schema.json"; }},
    {"a section that is null", "copper", [](json& c) { c["Filter"] = nullptr; }},
    {"a parameter that is null", "copper", [](json& c) { sizeAbsolute(c) = nullptr; }},
    {"a parameter that is absent", "copper",
     [](json& c) { c["DRC"]["CosmeticIsland"].erase("SizeAbsolute"); }},
    {"a later child of the same rank", "paper",
     [](json& p) {
       json& array = p["Line"]["Nick"]["WidthAbsolute"]["Array"];
       array.push_back(array[0]);
     }},
    {"null children of a list", "paper",
     [](json& p) { p["Line"]["Nick"]["WidthAbsolute"]["Array"].push_back(nullptr); }},
    {"the \"Version\" in other letters", "copper", [](json& c) { c["Version"] = "COPPER"; }},
};

// A changed example is screened as holding a possible mistake exactly when the explanation
// finds one in it.
TEST_F(MistakeScreenTest, AConfigIsScreenedCleanExactlyWhenItHoldsNoMistake) {
  for (const auto& [cases, mistaken] :
       {std::make_pair(&kMistakes, true), std::make_pair(&kHarmless, false)}) {
    for (const Change& change : *cases) {
      SCOPED_TRACE(change.name);
      json config = example(change.variant);
      change.apply(config);
      const Outcome outcome = screenAndExplain(config.dump(2));
      ASSERT_EQ(outcome.mistakes.empty(), !mistaken)
          << "the case is not what it says: "
          << (outcome.mistakes.empty() ? std::string("no mistake") : outcome.mistakes.front());
      EXPECT_EQ(outcome.screened, mistaken);
    }
  }
}

// Every document of the repository that parses, the fuzz inputs kept among them: a mistake
// that the explanation finds is one the screen did not pass.
TEST_F(MistakeScreenTest, NoRepositoryDocumentWithAMistakeIsScreenedClean) {
  for (const auto& file : testing_support::repositoryDocuments()) {
    SCOPED_TRACE(file.string());
    const std::string text = testing_support::readFile(file.string());
    try {
      (void)paramtrans::usercfg::StagedUserConfig::stage(text,
                                                         paramtrans::convert::userConfigPlaces());
    } catch (const std::exception&) {
      continue;  // not JSON: the run stops before any screen
    }
    const Outcome outcome = screenAndExplain(text);
    if (!outcome.mistakes.empty() || outcome.stopped) {
      EXPECT_TRUE(outcome.screened);
    }
  }
}

// A value the translation cannot search stops it; the screen says so rather than raising.
TEST_F(MistakeScreenTest, AValueThatCannotBeSearchedIsAPossibleMistakeNotAnError) {
  const std::vector<std::string> texts = {
      R"({"Version": "Copper", "DRC": 5})",
      R"({"Version": "Paper", "Line": {"Nick": {"Enable": true, "Length": "x"}}})",
      R"(["Copper"])",
      R"("Copper")",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    InspectSettings loaded;
    const auto staged =
        paramtrans::usercfg::StagedUserConfig::stage(text, paramtrans::convert::userConfigPlaces());
    EXPECT_TRUE(paramtrans::explain::mayHoldMistakes(staged, loaded));
  }
}

}  // namespace
