#include "usercfg/ParamNode.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jsonio/jsonBasics.h"
#include "testSupport.h"

using paramtrans::jsonio::kMaxJsonDepth;
using paramtrans::usercfg::ArrayNode;
using paramtrans::usercfg::DoubleNode;
using paramtrans::usercfg::NodeType;
using paramtrans::usercfg::ParamNodePtr;
using paramtrans::usercfg::SectionNode;
using testing_support::runOnStack;

namespace {

// Far less than a tree as deep as a document may nest took to free by a destructor call per
// level (about 0.3 MB in an optimised Linux build), and enough for the sanitizers' own calls.
constexpr std::size_t kSmallStack = std::size_t{128} << 10;

ParamNodePtr leaf(double value) {
  auto node = std::make_shared<DoubleNode>();
  node->value = value;
  node->valid = true;
  return node;
}

// A node that holds below, in the way that kind names: "value" and "range" a section holding it
// as that member (the other one a leaf), "array" a list of it between two leaves.
ParamNodePtr holding(const std::string& kind, ParamNodePtr below) {
  if (kind == "array") {
    auto node = std::make_shared<ArrayNode>();
    node->children = {leaf(1), std::move(below), leaf(2)};
    return node;
  }
  auto node = std::make_shared<SectionNode>();
  (kind == "value" ? node->value : node->range) = std::move(below);
  (kind == "value" ? node->range : node->value) = leaf(3);
  return node;
}

// A chain of levels nodes, the kinds taken in turn from kinds, ending in a leaf; each level's
// node is given to onLevel as it is made.
ParamNodePtr chain(int levels, const std::vector<std::string>& kinds,
                   const std::function<void(int, const ParamNodePtr&)>& onLevel = {}) {
  ParamNodePtr node = leaf(7);
  for (int level = levels - 1; level >= 1; --level) {
    node = holding(kinds[static_cast<std::size_t>(level) % kinds.size()], std::move(node));
    if (onLevel) onLevel(level, node);
  }
  return node;
}

// The node a chain holds at its next level; null at its leaf, or where a node lost what it held.
ParamNodePtr below(const ParamNodePtr& node) {
  if (node->type == NodeType::kArray) {
    const auto& children = static_cast<const ArrayNode&>(*node).children;
    return children.size() == 3 ? children[1] : nullptr;
  }
  if (node->type != NodeType::kSection) return nullptr;
  const auto& section = static_cast<const SectionNode&>(*node);
  if (!section.range || !section.value) return nullptr;
  return section.value->type == NodeType::kDouble ? section.range : section.value;
}

int levelsOf(ParamNodePtr node) {
  int levels = 0;
  for (; node; node = below(node)) ++levels;
  return levels;
}

const std::vector<std::vector<std::string>> kChainKinds = {
    {"value"}, {"range"}, {"array"}, {"value", "array", "range"}};

}  // namespace

// A tree as deep as a document may nest is freed on a thread whose stack holds a fraction of
// what a destructor call per level takes: sections through either member, lists, and a mix.
TEST(ParamNode, ATreeAsDeepAsADocumentNestsIsFreedOnASmallStack) {
  for (const auto& kinds : kChainKinds) {
    SCOPED_TRACE(kinds.front() + " of " + std::to_string(kinds.size()));
    ParamNodePtr root = chain(kMaxJsonDepth, kinds);
    ASSERT_EQ(levelsOf(root), kMaxJsonDepth);
    ASSERT_TRUE(runOnStack(kSmallStack, [&root] { root.reset(); }));
    EXPECT_FALSE(root);
  }
}

// What others still hold is not taken apart with the tree that let go of it: every thousandth
// level of a deep chain is held apart, and after the root is freed each of them still holds the
// whole rest of the chain. Freed in turn from the shallowest, each is then the last holder of
// the chain down to the next one, which stays whole.
TEST(ParamNode, FreeingATreeKeepsTheNodesHeldElsewhereWhole) {
  for (const auto& kinds : kChainKinds) {
    SCOPED_TRACE(kinds.front() + " of " + std::to_string(kinds.size()));
    std::vector<std::pair<int, ParamNodePtr>> kept;  // the deepest first
    ParamNodePtr root = chain(kMaxJsonDepth, kinds, [&kept](int level, const ParamNodePtr& node) {
      if (level % 1000 == 0) kept.emplace_back(level, node);
    });
    ASSERT_EQ(kept.size(), 9u);
    std::function<void()> letGo = [&root] { root.reset(); };
    while (true) {
      ASSERT_TRUE(runOnStack(kSmallStack, letGo));
      for (const auto& [level, node] : kept) {
        ASSERT_EQ(levelsOf(node), kMaxJsonDepth - level + 1) << "level " << level;
      }
      if (kept.empty()) break;
      letGo = [&kept] { kept.pop_back(); };
    }
  }
}
