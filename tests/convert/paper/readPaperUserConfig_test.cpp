/*
 * Tests how readPaperUserConfig fills a PaperUserConfig from JSON: which members stay unset, which
 * hold a node without a value, and which inputs raise an error. Some tests parse a literal through
 * read() and check named members. Others give walkTree a callback, which receives the address of
 * each member that paperUserConfigTree() names, so they need not spell the members out. A flag
 * arrives with an empty param key, and the callbacks rely on that to cast the address back to bool
 * or to ParamNodePtr.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "convert/paper/PaperUserConfig.h"
#include "testSupport.h"

using paramtrans::convert::PaperUserConfig;
using paramtrans::convert::paperUserConfigTree;
using paramtrans::convert::ParamUse;
using paramtrans::convert::readPaperUserConfig;
using paramtrans::usercfg::asArrayNode;
using paramtrans::usercfg::asDoubleNode;
using paramtrans::usercfg::asEnumNode;
using paramtrans::usercfg::NodeType;
using paramtrans::usercfg::ParamNodePtr;

namespace {

using Json = nlohmann::json;
using testing_support::examplesPath;
using testing_support::readJson;
using testing_support::testDataPath;

PaperUserConfig read(const std::string& text) {
  return readPaperUserConfig(Json::parse(text));
}

// Calls visit(sectionKey, subKey or "", paramKey or "", member address, use) for every flag
// and parameter of the tree, in reading order.
template <typename Visit>
void walkTree(PaperUserConfig& cfg, Visit visit) {
  // An item with param set is a parameter directly under its section. Otherwise item.sub is
  // dereferenced, so a tree entry must have one of the two. A sub-section's flag is visited before
  // its parameters, which the address check in PaperTree depends on.
  for (const auto& section : paperUserConfigTree()) {
    for (const auto& item : section.items()) {
      if (item.param != nullptr) {
        visit(section.key, "", item.param->key, static_cast<const void*>(&item.param->member(cfg)),
              item.param->use);
        continue;
      }
      visit(section.key, item.sub->key, "", static_cast<const void*>(&item.sub->flag(cfg)),
            ParamUse::kUnused);
      for (const auto& param : item.sub->params) {
        visit(section.key, item.sub->key, param.key, static_cast<const void*>(&param.member(cfg)),
              param.use);
      }
    }
  }
}

TEST(PaperTree, NamesEachMemberOnceInDeclaredOrder) {
  PaperUserConfig cfg;
  int flags = 0;
  int params = 0;
  const char* previous = nullptr;
  std::set<const void*> seen;
  walkTree(cfg, [&](const char* section, const char* sub, const char* param, const void* member,
                    ParamUse) {
    SCOPED_TRACE(std::string(section) + " / " + sub + " / " + param);
    ++(*param ? params : flags);
    EXPECT_TRUE(seen.insert(member).second) << "member named twice";
    const char* address = static_cast<const char*>(member);
    // Addresses that strictly rise within one record show that the tree follows the order of
    // declaration. Swapping two tree entries fails here although the set finds no duplicate.
    EXPECT_TRUE(previous == nullptr || address > previous) << "out of the record's order";
    previous = address;
  });
  // The counts catch a member dropped from the tree, which neither the duplicate check nor the
  // order check would notice. 21 flags and 62 parameters make 83 visits, and adding or removing a
  // tree entry means changing these numbers.
  EXPECT_EQ(flags, 21);
  EXPECT_EQ(params, 62);
}

TEST(ReadPaperUserConfig, AConfigWithOnlyItsVersionLeavesEverythingUnset) {
  // A null root and null sections must read like absent ones. That differs from an empty object,
  // which gives its parameters nodes without a value.
  for (const char* text : {R"({"Version": "Paper"})", "null", R"({"DRC": null, "Line": null})"}) {
    SCOPED_TRACE(text);
    PaperUserConfig cfg = read(text);
    walkTree(cfg, [](const char* section, const char* sub, const char* param, const void* member,
                     ParamUse) {
      SCOPED_TRACE(std::string(section) + " / " + sub + " / " + param);
      if (*param) {
        // Unset means an empty pointer here, not a node whose valid is false.
        EXPECT_FALSE(*static_cast<const ParamNodePtr*>(member));
      } else {
        EXPECT_FALSE(*static_cast<const bool*>(member));
      }
    });
  }
}

TEST(ReadPaperUserConfig, EveryParameterOfACompleteConfigIsUsable) {
  for (const std::string& path :
       {testDataPath("paper_complete.json"), examplesPath("userconfig/paper.json")}) {
    SCOPED_TRACE(path);
    const Json doc = readJson(path);
    PaperUserConfig cfg = readPaperUserConfig(doc);
    walkTree(cfg, [](const char* section, const char* sub, const char* param, const void* member,
                     ParamUse use) {
      SCOPED_TRACE(std::string(section) + " / " + sub + " / " + param);
      if (!*param) return;
      const ParamNodePtr& node = *static_cast<const ParamNodePtr*>(member);
      // ASSERT_TRUE returns from the callback only, so a missing node skips its own checks, which
      // would dereference it, while the walk goes on to the next member.
      ASSERT_TRUE(node);
      EXPECT_TRUE(node->valid);
      switch (use) {
        case ParamUse::kEnum:
          EXPECT_TRUE(asEnumNode(node));
          break;
        case ParamUse::kDouble:
          EXPECT_TRUE(asDoubleNode(node));
          break;
        case ParamUse::kRankedList: {
          const auto list = asArrayNode(node);
          ASSERT_TRUE(list);
          EXPECT_GE(list->children.size(), 3u);
          for (const auto& child : list->children) EXPECT_TRUE(asDoubleNode(child));
          break;
        }
        default:
          break;
      }
    });
  }
  // The example is what a user starts from: plain rank names, every child ranked.
  const Json example = readJson(examplesPath("userconfig/paper.json"));
  EXPECT_EQ(example.at("Version"), "Paper");
  PaperUserConfig cfg = readPaperUserConfig(example);
  walkTree(cfg, [](const char*, const char*, const char* param, const void* member, ParamUse use) {
    if (!*param || use != ParamUse::kRankedList) return;
    const auto list = asArrayNode(*static_cast<const ParamNodePtr*>(member));
    ASSERT_TRUE(list);
    std::set<std::string> ranks;
    for (const auto& child : list->children) ranks.insert(asDoubleNode(child)->rank);
    // Comparing sets ignores order and repeats but demands exactly these three names: a child
    // ranked otherwise adds a fourth entry and fails.
    EXPECT_EQ(ranks, (std::set<std::string>{"critical", "default", "cosmetic"})) << param;
  });
}

TEST(ReadPaperUserConfig, FindsKeysInAnyLetterCase) {
  const char* const spellings[] = {
      R"({"DRC": {"Island": {"Enable": true, "Size": {"Value": 1}}}})",
      R"({"drc": {"island": {"enable": true, "size": {"value": 1}}}})",
      R"({"DRC": {"ISLAND": {"ENABLE": true, "SIZE": {"VALUE": 1}}}})",
      R"({"dRc": {"iSlAnD": {"EnAbLe": true, "sIzE": {"vAlUe": 1}}}})",
  };
  for (const char* text : spellings) {
    SCOPED_TRACE(text);
    const PaperUserConfig cfg = read(text);
    EXPECT_TRUE(cfg.drc.island.enable);
    const auto size = asDoubleNode(cfg.drc.island.size);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->value, 1.0);
  }
}

TEST(ReadPaperUserConfig, EnableTakesOnlyABooleanAndParametersAreReadRegardless) {
  const struct {
    const char* subSection;
    bool enable;
  } cases[] = {
      {R"({"Enable": true, "Ratio": {"Value": 1.2}})", true},
      {R"({"Enable": false, "Ratio": {"Value": 1.2}})", false},
      {R"({"Enable": "true", "Ratio": {"Value": 1.2}})", false},
      {R"({"Enable": 1, "Ratio": {"Value": 1.2}})", false},
      {R"({"Ratio": {"Value": 1.2}})", false},
  };
  // Only a JSON true switches the flag on: the text "true" and the number 1 both read as false, as
  // does a missing key. Ratio must come out as 1.2 in all five cases, so a disabled sub-section
  // still keeps its parameters.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subSection);
    const PaperUserConfig cfg = read(std::string(R"({"Pad": {"MaxSize": )") + c.subSection + "}}");
    EXPECT_EQ(cfg.pad.maxSize.enable, c.enable);
    const auto ratio = asDoubleNode(cfg.pad.maxSize.ratio);
    ASSERT_TRUE(ratio);
    EXPECT_EQ(ratio->value, 1.2);
  }
}

TEST(ReadPaperUserConfig, MissingParametersOfAPresentSubSectionHoldNoValue) {
  const PaperUserConfig cfg =
      read(R"({"Line": {"Nick": {"Enable": true, "Length": {"Value": 5}}, "MinWidth": {}},
               "General": {"Enable": true, "MergeType": {"ValueType": "ENUM", "Value": "none"}}})");
  EXPECT_TRUE(cfg.line.nick.enable);
  EXPECT_TRUE(asDoubleNode(cfg.line.nick.length));
  // Nick is present without three of its parameters, MinWidth is present but empty, and General
  // lacks MergeDistance. All six parameters still get a node of type kDouble with valid false, so
  // code using them has to check valid and not just the pointer.
  for (const ParamNodePtr* node :
       {&cfg.line.nick.widthAbsolute, &cfg.line.nick.widthRatio, &cfg.line.nick.area,
        &cfg.line.minWidth.absolute, &cfg.line.minWidth.ratio, &cfg.general.mergeDistance}) {
    ASSERT_TRUE(*node);
    EXPECT_EQ((*node)->type, NodeType::kDouble);
    EXPECT_FALSE((*node)->valid);
  }
  EXPECT_FALSE(cfg.line.minWidth.enable);
  EXPECT_TRUE(asEnumNode(cfg.general.mergeType));
  // Sub-sections that are absent keep their members unset.
  EXPECT_FALSE(cfg.line.prot.widthAbsolute);
  EXPECT_FALSE(cfg.line.maxWidth.ratio);
  EXPECT_FALSE(cfg.pad.nick.length);
}

TEST(ReadPaperUserConfig, LowFreqLWRatioComesOnlyFromThePAndGSectionItself) {
  PaperUserConfig cfg =
      read(R"({"PAndG": {"LowFreqNick": {"Enable": true, "LowFreqLWRatio": {"Value": 9}}}})");
  ASSERT_TRUE(cfg.pAndG.lowFreqLWRatio);
  // The 9 sits inside LowFreqNick, where this key is not looked up. The section's own parameter is
  // missing, so it holds a node without a value instead of 9.
  EXPECT_FALSE(cfg.pAndG.lowFreqLWRatio->valid);
  EXPECT_TRUE(cfg.pAndG.lowFreqNick.enable);

  // The assignment replaces the whole record, so nothing from the first read survives: LowFreqNick
  // is now absent and its width is an empty pointer.
  cfg = read(R"({"PAndG": {"LowFreqLWRatio": {"Value": 4.5}}})");
  const auto ratio = asDoubleNode(cfg.pAndG.lowFreqLWRatio);
  ASSERT_TRUE(ratio);
  EXPECT_EQ(ratio->value, 4.5);
  EXPECT_FALSE(cfg.pAndG.lowFreqNick.width);
}

TEST(ReadPaperUserConfig, AnEmptyArrayStandsForAnEmptyObject) {
  const PaperUserConfig cfg = read(R"({"General": [], "Pad": {"Nick": []}})");
  // A node exists although the array has no members, just as with {}. With null in its place the
  // pointer would be empty.
  ASSERT_TRUE(cfg.general.contourizeHighThreshold);
  EXPECT_FALSE(cfg.general.contourizeHighThreshold->valid);
  EXPECT_FALSE(cfg.pad.nick.enable);
  ASSERT_TRUE(cfg.pad.nick.area);
  EXPECT_FALSE(cfg.pad.nick.area->valid);
}

TEST(ReadPaperUserConfig, ValuesThatCannotBeSearchedRaiseError207) {
  const char* const documents[] = {
      "3",
      R"(["Paper"])",
      R"({"DRC": "on"})",
      R"({"Line": 1})",
      R"({"DRC": {"Island": true}})",
      R"({"Pad": {"Nick": [{"Enable": true}]}})",
      R"({"DRC": {"Island": {"Enable": true, "Size": 12}}})",
      R"({"General": {"MergeDistance": "200"}})",
      R"({"PAndG": {"LowFreqLWRatio": [5]}})",
      R"({"SMT": {"MinSize": {"Ratio": {"ValueType": "ARRAY", "Array": [0.8]}}}})",
  };
  // Each text puts a number, a string, a boolean or a non-empty array where an object is searched
  // for, at depths from the root down to a ranked list's child. An array passes only when empty,
  // so [5] is refused where [] is accepted.
  for (const char* text : documents) {
    SCOPED_TRACE(text);
    try {
      read(text);
      ADD_FAILURE() << "no error raised";
    } catch (const nlohmann::json::invalid_iterator& e) {
      // The id is checked as well because nlohmann's invalid_iterator covers several errors. An
      // exception of another type is not caught here and fails the test.
      EXPECT_EQ(e.id, 207);
    }
  }
}

}  // namespace
