#include "usercfg/ParamNode.h"

#include <atomic>
#include <utility>

namespace paramtrans::usercfg {

namespace {

bool holdsNodes(const ParamNode& node) {
  switch (node.type) {
    case NodeType::kSection: {
      const auto& section = static_cast<const SectionNode&>(node);
      return section.range || section.value;
    }
    case NodeType::kArray:
      return !static_cast<const ArrayNode&>(node).children.empty();
    default:
      return false;
  }
}

// Lets go of one reference. A node that it was the last reference to and that holds others goes
// onto work instead, to be taken apart there; any other is freed (or kept by its other holders)
// at once, which frees nothing below it.
void drop(ParamNodePtr& node, std::vector<ParamNodePtr>& work) {
  if (node && node.use_count() == 1 && holdsNodes(*node)) {
    // What other holders did with the node before they let go of it happens before we change it.
    std::atomic_thread_fence(std::memory_order_acquire);
    work.push_back(std::move(node));
  } else {
    node.reset();
  }
}

// Frees the nodes on work and what they alone hold: each one's own nodes are dropped onto work
// before it is freed, so its destructor finds nothing left to free. The nodes on work are no
// longer anyone else's: they are emptied in place.
void takeApart(std::vector<ParamNodePtr>& work) {
  while (!work.empty()) {
    ParamNodePtr node = std::move(work.back());
    work.pop_back();
    if (node->type == NodeType::kSection) {
      auto& section = const_cast<SectionNode&>(static_cast<const SectionNode&>(*node));
      drop(section.range, work);
      drop(section.value, work);
    } else {
      auto& array = const_cast<ArrayNode&>(static_cast<const ArrayNode&>(*node));
      for (ParamNodePtr& child : array.children) drop(child, work);
      array.children.clear();
    }
  }
}

}  // namespace

SectionNode::~SectionNode() {
  std::vector<ParamNodePtr> work;
  drop(range, work);
  drop(value, work);
  takeApart(work);
}

ArrayNode::~ArrayNode() {
  std::vector<ParamNodePtr> work;
  for (ParamNodePtr& child : children) {
    drop(child, work);
    takeApart(work);
  }
}

}  // namespace paramtrans::usercfg
