/*
 * Turns a tree of parameter nodes into one string, so that a test can compare whole trees by
 * comparing text. nodeText picks its branch by the node's type tag and calls itself for a
 * section's two parts and an array's children.
 */
#pragma once

#include <cstdio>
#include <string>

#include "usercfg/ParamNode.h"

namespace testing_support {

// A node and everything under it as one line: the kind, "!" when not valid, then its fields
// ("-" for no node): "section(range(0,10);double(0.5,critical))", "array![]".
inline std::string nodeText(const paramtrans::usercfg::ParamNodePtr& node) {
  using namespace paramtrans::usercfg;
  // Seventeen significant digits tell any two different doubles apart: 0.1 comes out as
  // 0.10000000000000001, 0.5 as 0.5.
  const auto number = [](double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return std::string(text);
  };
  if (!node) return "-";
  const std::string bang = node->valid ? "" : "!";
  switch (node->type) {
    case NodeType::kBool: {
      // The cast is unchecked here and in the cases below, so type must name the node's real
      // class.
      const auto& n = static_cast<const BoolNode&>(*node);
      return "bool" + bang + "(" + (n.value ? "true" : "false") + ")";
    }
    case NodeType::kEnum: {
      const auto& n = static_cast<const EnumNode&>(*node);
      return "enum" + bang + "(" + n.value + ")";
    }
    case NodeType::kDouble: {
      const auto& n = static_cast<const DoubleNode&>(*node);
      return "double" + bang + "(" + number(n.value) + "," + n.rank + ")";
    }
    case NodeType::kDoubleRange: {
      const auto& n = static_cast<const DoubleRangeNode&>(*node);
      return "range" + bang + "(" + number(n.low) + "," + number(n.high) + ")";
    }
    case NodeType::kSection: {
      const auto& n = static_cast<const SectionNode&>(*node);
      return "section" + bang + "(" + nodeText(n.range) + ";" + nodeText(n.value) + ")";
    }
    case NodeType::kArray: {
      const auto& n = static_cast<const ArrayNode&>(*node);
      std::string out = "array" + bang + "[";
      for (size_t i = 0; i < n.children.size(); ++i) {
        out += (i ? "," : "") + nodeText(n.children[i]);
      }
      return out + "]";
    }
  }
  // Reached when type holds a number outside the cases above, each of which returns.
  return "unknown type " + std::to_string(static_cast<int>(node->type));
}

}  // namespace testing_support
