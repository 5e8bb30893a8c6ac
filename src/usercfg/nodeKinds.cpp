/*
 * Keeps one table of node kinds, built on first use, that both lookups scan from the top. They
 * return pointers into it, which stay good because nothing changes the table afterwards.
 */
#include "usercfg/nodeKinds.h"

#include "text/asciiCase.h"

namespace paramtrans::usercfg {

using text::equalsIgnoreCaseAscii;

const std::vector<NodeKind>& nodeKinds() {
  static const std::vector<NodeKind> kinds = {
      {NodeType::kBool, "BOOL", {"ValueType", "Value"}},
      {NodeType::kEnum, "ENUM", {"ValueType", "Value"}},
      {NodeType::kDouble, "DOUBLE", {"ValueType", "Value", "Rank"}},
      {NodeType::kDoubleRange, "DOUBLE_RANGE", {"ValueType", "Value"}},
      {NodeType::kSection, "SECTION", {"ValueType", "Range", "Value"}},
      {NodeType::kArray, "ARRAY", {"ValueType", "Array"}},
  };
  return kinds;
}

const NodeKind* findNodeKind(std::string_view valueType) {
  for (const NodeKind& kind : nodeKinds()) {
    // The whole text must match: "double_range" finds DOUBLE_RANGE, while "RANGE" finds nothing.
    if (equalsIgnoreCaseAscii(valueType, kind.name)) return &kind;
  }
  return nullptr;
}

const NodeKind* nodeKindOf(NodeType type) {
  for (const NodeKind& kind : nodeKinds()) {
    if (kind.type == type) return &kind;
  }
  return nullptr;
}

}  // namespace paramtrans::usercfg
