// The report, the schema and the field-list visitors against the tables they come from: every
// parameter of both trees is known to both, and the listing and the tracing reader agree with
// the document writer and reader.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert/copper/convertCopperUserConfig.h"
#include "entry/importUserConfig.h"
#include "explain/documents/fieldListing.h"
#include "explain/documents/settingsExplain.h"
#include "explain/explainTranslation.h"
#include "explain/tables/userConfigSchema.h"
#include "explain/tables/variantTables.h"
#include "settings/inspect/InspectSettings.h"
#include "settings/inspect/inspectSettingsFields.h"
#include "store/settingsStore.h"
#include "testSupport.h"

using paramtrans::UserConfigVariant;
using paramtrans::userConfigVariants;
using paramtrans::convert::CopperUserConfig;
using paramtrans::convert::PaperUserConfig;
using paramtrans::convert::ParamSpec;
using paramtrans::convert::ParamUse;
using paramtrans::convert::SubSectionSpec;
using paramtrans::settings::InspectSettings;
using paramtrans::settings::inspectSettingsFromJson;
using paramtrans::settings::inspectSettingsToJson;
using paramtrans::settings::mapInspectSettings;
using paramtrans::store::readInspectSettingsFile;

using nlohmann::json;
using testing_support::examplesPath;
using testing_support::readJson;
using testing_support::TempDirTest;
using testing_support::writeJson;

namespace {

// A node that the parameter's use takes, with a value of its own (n) so that no two
// parameters write the same number.
template <class Record>
json usableNode(const ParamSpec<Record>& param, const paramtrans::explain::ParamRole& role, int n) {
  // Both ends go in one array under "Value", the form a DOUBLE_RANGE node needs. The range-list
  // case uses this lambda twice, for the child's "Range" and for its "Value".
  const auto range = [](double low, double high) {
    return json{{"ValueType", "DOUBLE_RANGE"}, {"Value", {low, high}}};
  };
  switch (param.use) {
    case ParamUse::kDouble:
      return {{"ValueType", "DOUBLE"}, {"Value", 10 + n}};
    case ParamUse::kEnum:
      // An ENUM node has to hold a word the table looks up, so the last word of the role is taken.
      // A role without words gives an empty text, and everyParameterIsKnown later fails such a
      // parameter with its own assertion on the words.
      return {{"ValueType", "ENUM"}, {"Value", role.words.empty() ? "" : role.words.back().text}};
    case ParamUse::kDoubleRange:
      // The low end stays under the high end, and both move with n: n = 3 gives [3, 1003], n = 4
      // gives [4, 1004].
      return range(n, 1000 + n);
    case ParamUse::kRankedList:
      // The inner braces make an array of one object. The child has no "ValueType", which counts
      // as a DOUBLE, and its rank has to be one that RankOptions knows, or it would be reported as
      // unknown-rank instead of used.
      return {{"ValueType", "ARRAY"}, {"Array", {{{"Value", 10 + n}, {"Rank", "critical"}}}}};
    case ParamUse::kRangeList:
      // A range list takes SECTION children with two ranges each. Just the upper end of "Range"
      // carries n, so n = 5 gives [0, 105] with the value range [0.8, 1.2].
      return {
          {"ValueType", "ARRAY"},
          {"Array",
           {{{"ValueType", "SECTION"}, {"Range", range(0, 100 + n)}, {"Value", range(0.8, 1.2)}}}}};
    case ParamUse::kUnused:
      break;
  }
  // A parameter that the variant does not use is reported as never-used, so no particular node
  // kind is needed here; a bare "Value" is enough to make it present.
  return {{"Value", n}};
}

// Finds the report item whose "parameter" array equals the key segments, or null when there is
// none. A second match fails the test but does not end the search, so the last one is returned.
// The pointer points into items, which has to outlive it.
const json* findBySegments(const json& items, const json& segments) {
  const json* found = nullptr;
  for (const json& item : items) {
    if (item["parameter"] == segments) {
      EXPECT_EQ(found, nullptr) << "reported twice: " << segments.dump();
      found = &item;
    }
  }
  return found;
}

// Holds the check that is run once per variant, and two helpers that turn a JSON document into key
// paths and back, for comparing it with the field listing.
class ExplainTablesTest : public TempDirTest {
 protected:
  // Gives every parameter of the tree, usable, with every sub-section enabled, and checks that
  // the report says what each one set (or that it is never used) and that the schema describes
  // each with the node kind its use needs.
  template <class Record>
  void everyParameterIsKnown() {
    using Tables = paramtrans::explain::VariantTables<Record>;
    // The version has to be the name of the variant whose tree is walked below, as it decides
    // which tables the explanation uses.
    json config = {{"Version", Tables::kName}};
    // One thing the report has to mention. Exactly one of param and sub is set: param for a
    // parameter, sub for the "Enable" flag of a sub-section, whose role stays empty.
    struct Expected {
      json segments;
      const ParamSpec<Record>* param;
      const SubSectionSpec<Record>* sub;
      paramtrans::explain::ParamRole role;
    };
    std::vector<Expected> expected;
    // Counts on through all sections and sub-sections, so two parameters do not get the same n and
    // a value that lands in the wrong setting can be told apart.
    int n = 0;
    for (const auto& section : Tables::tree()) {
      json& sectionValue = config[section.key];
      sectionValue = json::object();
      for (const auto& item : section.items()) {
        // An item of a section is either a parameter of its own or a sub-section with parameters.
        // The first has a path of two keys, the second gives paths of three.
        if (item.param != nullptr) {
          const auto role = Tables::role(*item.param);
          sectionValue[item.param->key] = usableNode(*item.param, role, ++n);
          expected.push_back({{section.key, item.param->key}, item.param, nullptr, role});
          continue;
        }
        json& subValue = sectionValue[item.sub->key];
        // Without a true "Enable" the sub-section would count as disabled, and its parameters
        // would be listed as not applied instead of used.
        subValue["Enable"] = true;
        expected.push_back({{section.key, item.sub->key, "Enable"}, nullptr, item.sub, {}});
        for (const auto& param : item.sub->params) {
          const auto role = Tables::role(param);
          subValue[param.key] = usableNode(param, role, ++n);
          expected.push_back({{section.key, item.sub->key, param.key}, &param, nullptr, role});
        }
      }
    }
    writeJson(path("user.json"), config);
    const paramtrans::explain::Explanation ex =
        paramtrans::explain::explainTranslation("user.json", "in");
    // Stops here if the run stopped, since the outcome lists compared below would then not be
    // complete.
    ASSERT_FALSE(ex.stopped) << ex.error;
    const json schema = paramtrans::explain::userConfigSchema(Tables::kName);

    for (const Expected& e : expected) {
      SCOPED_TRACE(e.segments.dump());
      const json* used = findBySegments(ex.report["used"], e.segments);
      const json* notUsed = findBySegments(ex.report["notUsed"], e.segments);
      // A parameter is unused by its own use, a sub-section flag by flagUsed. The two have to be
      // told apart first because just one of the pointers is set.
      const bool unused = e.param != nullptr ? e.param->use == ParamUse::kUnused : !e.sub->flagUsed;
      if (unused) {
        EXPECT_EQ(used, nullptr);
        ASSERT_NE(notUsed, nullptr);
        EXPECT_EQ((*notUsed)["reason"], "never-used");
      } else {
        EXPECT_EQ(notUsed, nullptr) << (notUsed ? notUsed->dump() : "");
        ASSERT_NE(used, nullptr);
        EXPECT_FALSE((*used)["set"].empty()) << used->dump();
      }

      // The schema member at the same keys.
      const json* member = &schema;
      // Each segment goes one "properties" level down, so "DRC", "Space", "Enable" takes three
      // steps from the root of the schema to the flag's own member.
      for (const json& key : e.segments) member = &(*member)["properties"][key.get<std::string>()];
      ASSERT_TRUE(member->is_object()) << "not in the schema";
      // A flag is a plain JSON boolean and not a node with "ValueType" and "Value", so the node
      // checks below do not apply to it.
      if (e.param == nullptr) {
        EXPECT_EQ((*member)["type"], "boolean");
        continue;
      }
      // For an unused parameter it is enough that the schema has a member at its keys.
      if (e.param->use == ParamUse::kUnused) continue;
      // A used parameter must have at least one effect in the tables: a target setting, a
      // procedure, or a place in the learn settings. Otherwise the tree and the conversion steps
      // have drifted apart.
      EXPECT_TRUE(!e.role.targets.empty() || !e.role.procedure.empty() || e.role.learn)
          << "no step of the tables reads it";
      // The first example of "ValueType" is the kind an editor would offer first, so it has to be
      // the kind that the parameter's use reads.
      EXPECT_EQ((*member)["properties"]["ValueType"]["examples"][0],
                paramtrans::explain::kindName(paramtrans::explain::kindFor(e.param->use)));
      if (e.param->use == ParamUse::kEnum) {
        ASSERT_FALSE(e.role.words.empty());
        EXPECT_EQ((*member)["properties"]["Value"]["examples"].size(), e.role.words.size());
      }
    }
    // The loop above proves that each unused item is reported; equal counts prove that nothing
    // else is, such as a key of the tree that the report takes for unknown.
    EXPECT_TRUE(ex.report["notUsed"].size() ==
                static_cast<size_t>(std::count_if(expected.begin(), expected.end(),
                                                  [](const Expected& e) {
                                                    return e.param != nullptr
                                                               ? e.param->use == ParamUse::kUnused
                                                               : !e.sub->flagUsed;
                                                  })))
        << ex.report["notUsed"].dump(2);
  }

  // The value at a written key path such as "A.criterions.default.nick[0].begin".
  static const json* at(const json& document, const std::string& path) {
    const json* node = &document;
    std::string token;
    // Goes down one object key. Once node is null it stays null, so a missing key early in the
    // path makes the whole lookup return null.
    const auto step = [&](const std::string& key) {
      if (node == nullptr || !node->is_object() || !node->contains(key)) {
        node = nullptr;
      } else {
        node = &(*node)[key];
      }
    };
    // Runs one position past the end and treats that as a dot, so the last key is looked up like
    // the others without a copy of the code after the loop.
    for (size_t i = 0; i <= path.size(); ++i) {
      const char c = i < path.size() ? path[i] : '.';
      if (c == '.' || c == '[') {
        // The token is empty at the dot after an index: in "nick[0].begin" the bracket has already
        // used up "nick", and the dot after "]" has nothing left to look up.
        if (!token.empty()) step(token);
        token.clear();
        if (c == '[') {
          const size_t close = path.find(']', i);
          // The text between the brackets has to be a number. A path with "[rank 9]" would make
          // stoul throw, which is why the listing test leaves unwritten items out before it calls
          // this.
          const size_t index = std::stoul(path.substr(i + 1, close - i - 1));
          node = node != nullptr && node->is_array() && index < node->size() ? &(*node)[index]
                                                                             : nullptr;
          // Continues from the closing bracket; the loop's increment then moves past it.
          i = close;
        }
      } else {
        token += c;
      }
    }
    return node;
  }

  // Collects the key path of each leaf in the form that the listing uses. RankOptions counts as
  // one leaf, since its members are data and not fields. An array whose first element is an object
  // is followed by index, while an empty array or one of plain values is a single leaf.
  static void leaves(const json& value, const std::string& path, std::set<std::string>& out) {
    if (value.is_object() && path != "RankOptions") {
      for (const auto& member : value.items()) {
        leaves(member.value(), path.empty() ? member.key() : path + "." + member.key(), out);
      }
    } else if (value.is_array() && !value.empty() && value[0].is_object()) {
      for (size_t i = 0; i < value.size(); ++i) {
        leaves(value[i], path + "[" + std::to_string(i) + "]", out);
      }
    } else {
      out.insert(path);
    }
  }
};

}  // namespace

TEST_F(ExplainTablesTest, EveryCopperParameterIsKnownToTheReportAndTheSchema) {
  everyParameterIsKnown<CopperUserConfig>();
}

TEST_F(ExplainTablesTest, EveryPaperParameterIsKnownToTheReportAndTheSchema) {
  everyParameterIsKnown<PaperUserConfig>();
}

TEST_F(ExplainTablesTest, EveryVariantOfTheImportHasItsTablesAndSchema) {
  for (const UserConfigVariant& variant : userConfigVariants()) {
    SCOPED_TRACE(variant.name);
    // A variant that the import accepts but the explain tables lack would show here or in the run
    // below, which gives nothing but the version.
    EXPECT_TRUE(paramtrans::explain::userConfigSchema(variant.name).is_object());
    writeJson(path("user.json"), {{"Version", variant.name}});
    const paramtrans::explain::Explanation ex =
        paramtrans::explain::explainTranslation("user.json", "in");
    EXPECT_FALSE(ex.stopped) << ex.error;
    EXPECT_EQ(ex.report["version"]["variant"], variant.name);
  }
}

TEST_F(ExplainTablesTest, EverySwitchStepOfTheTablesHasItsSubSection) {
  // The report ties switches to sub-sections: a step whose flag the tree did not hold would
  // be reported nowhere. The table finds each flag in the tree when it is built.
  for (const auto& step : paramtrans::convert::copper::conversionTable().steps()) {
    // Steps without a flag depend on no switch, so there is no sub-section to look for.
    if (step.flag == nullptr) continue;
    ASSERT_NE(step.subSection, nullptr);
    SCOPED_TRACE(step.subSection->key);
    // The expectation fails just when three things hold together: no switch is listed for the
    // sub-section, the step runs no procedure and it sets no values. Such a step would have no
    // effect that the report could show.
    EXPECT_FALSE(paramtrans::explain::VariantTables<CopperUserConfig>::switches(
                     step.section->key, step.subSection->key)
                     .empty() &&
                 step.procedure.run == nullptr && step.values.empty());
  }
}

TEST_F(ExplainTablesTest, TheListingIsTheWrittenDocument) {
  InspectSettings settings;
  ASSERT_TRUE(readInspectSettingsFile(examplesPath("settings/PCBOnlineSettings.json"), settings));
  settings.rankOptions["unnamed"] = 7;  // a name, then an entry of a rank without one
  settings.lineDetector.criterions[9].minSizeAbsolute = 1.0f;
  json document;
  inspectSettingsToJson(settings, document);

  std::set<std::string> listed;
  for (const paramtrans::explain::ListedItem& item : paramtrans::explain::listFields(settings)) {
    // Items of another kind and fields without a value have no leaf in the document to compare
    // with.
    if (item.kind != paramtrans::explain::ListedItem::Kind::kField || !item.value) continue;
    // A listed field may be missing from the document for one cause here: it belongs to rank 9,
    // which has no name to be written under. The rfind from position 0 tests that the path begins
    // with that entry.
    if (!item.written) {
      EXPECT_EQ(item.path.rfind("LineDetector.criterions[rank 9]", 0), 0u) << item.path;
      continue;
    }
    listed.insert(item.path);
    const json* value = at(document, item.path);
    ASSERT_NE(value, nullptr) << item.path;
    EXPECT_EQ(*value, *item.value) << item.path;
  }
  std::set<std::string> written;
  leaves(document, "", written);
  // The loop shows that listed paths exist in the document with equal values; comparing the sets
  // also catches a written leaf that the listing left out.
  EXPECT_EQ(listed, written);
}

TEST_F(ExplainTablesTest, TheTracingReaderReadsAsTheDocumentReader) {
  // The second document differs in one list: its first two elements can be read, and the null
  // "end" of the third cannot, so the reader stops in the middle of a list.
  const json good = readJson(examplesPath("settings/PCBOnlineSettings.json"));
  json bad = good;
  bad["CirclePadDetector"]["criterions"]["critical"]["minSize"] = {
      {{"begin", 0}}, {{"ratio", true}}, {{"end", nullptr}}};
  for (const json& document : {good, bad}) {
    InspectSettings expected;
    std::string expectedError;
    try {
      inspectSettingsFromJson(document, expected);
    } catch (const std::exception& e) {
      expectedError = e.what();
    }
    // Starts from a fresh record like the plain reader above, so that whatever was read before a
    // stop can be compared too.
    InspectSettings traced;
    std::string last;
    std::string error;
    try {
      paramtrans::settings::FieldReader io(document, &last);
      mapInspectSettings(io, traced);
    } catch (const std::exception& e) {
      error = e.what();
    }
    // Both texts are empty for the good document. For the bad one the tracing reader has to fail
    // with the same text.
    EXPECT_EQ(error, expectedError);
    // The records are compared through the documents they are written as, and also after a stop:
    // both readers must have kept the same part.
    json a, b;
    inspectSettingsToJson(expected, a);
    inspectSettingsToJson(traced, b);
    EXPECT_EQ(a, b);
    // After a stop, last still holds the path of the member being read. This is what the report
    // gives as the place where a load stopped.
    if (!error.empty()) {
      EXPECT_EQ(last, "CirclePadDetector.criterions.critical.minSize[2].end");
    }
  }
}
