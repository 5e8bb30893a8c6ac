#include "usercfg/paramParser.h"

namespace paramtrans::usercfg {

namespace {

// The nodes have no virtual functions, so the type tag must be checked before the static cast. The
// result shares ownership with the node passed in.
template <typename Kind>
std::shared_ptr<const Kind> castTo(const ParamNodePtr& node, NodeType kind) {
  if (!node || !node->valid || node->type != kind) return nullptr;
  return std::static_pointer_cast<const Kind>(node);
}

}  // namespace

std::shared_ptr<const EnumNode> asEnumNode(const ParamNodePtr& node) {
  return castTo<EnumNode>(node, NodeType::kEnum);
}

std::shared_ptr<const DoubleNode> asDoubleNode(const ParamNodePtr& node) {
  return castTo<DoubleNode>(node, NodeType::kDouble);
}

std::shared_ptr<const DoubleRangeNode> asDoubleRangeNode(const ParamNodePtr& node) {
  return castTo<DoubleRangeNode>(node, NodeType::kDoubleRange);
}

std::shared_ptr<const SectionNode> asSectionNode(const ParamNodePtr& node) {
  return castTo<SectionNode>(node, NodeType::kSection);
}

std::shared_ptr<const ArrayNode> asArrayNode(const ParamNodePtr& node) {
  return castTo<ArrayNode>(node, NodeType::kArray);
}

}  // namespace paramtrans::usercfg
