#include "usercfg/nodeKinds.h"

#include "text/asciiCase.h"

namespace paramtrans::usercfg {

const std::vector<NodeKind>& nodeKinds() {
  static const std::vector<NodeKind> kinds = {
      {kBoolNode, "BOOL", {"ValueType", "Value"}},
      {kEnumNode, "ENUM", {"ValueType", "Value"}},
      {kDoubleNode, "DOUBLE", {"ValueType", "Value", "Rank"}},
      {kDoubleRangeNode, "DOUBLE_RANGE", {"ValueType", "Value"}},
      {kSectionNode, "SECTION", {"ValueType", "Range", "Value"}},
      {kArrayNode, "ARRAY", {"ValueType", "Array"}},
  };
  return kinds;
}

const NodeKind* findNodeKind(std::string_view valueType) {
  for (const NodeKind& kind : nodeKinds()) {
    if (equalsIgnoreCaseAscii(valueType, kind.name)) return &kind;
  }
  return nullptr;
}

const NodeKind* nodeKindOf(std::int32_t type) {
  for (const NodeKind& kind : nodeKinds()) {
    if (kind.type == type) return &kind;
  }
  return nullptr;
}

}  // namespace paramtrans::usercfg
