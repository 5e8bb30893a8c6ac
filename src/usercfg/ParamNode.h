#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>


// The typed parameter nodes of a user config. Plain records without virtual operations, told
// apart by `type`, shared through reference-counted pointers and never changed after parsing.

struct ParamNode;
using ParamNodePtr = std::shared_ptr<const ParamNode>;

enum NodeType : std::int32_t {
  kBoolNode = 1,
  kEnumNode = 2,
  kDoubleNode = 3,
  kDoubleRangeNode = 4,
  kSectionNode = 5,
  kArrayNode = 6,
};

struct ParamNode {
  bool valid = false;
  std::int32_t type = 0;

 protected:
  explicit ParamNode(std::int32_t kind) : type(kind) {}
};

struct BoolNode : ParamNode {
  BoolNode() : ParamNode(kBoolNode) {}
  bool value = false;
};

struct EnumNode : ParamNode {
  EnumNode() : ParamNode(kEnumNode) {}
  std::string value;
};

struct DoubleNode : ParamNode {
  DoubleNode() : ParamNode(kDoubleNode) {}
  double value = 0.0;
  std::string rank;
};

struct DoubleRangeNode : ParamNode {
  DoubleRangeNode() : ParamNode(kDoubleRangeNode) {}
  double low = 0.0;
  double high = 0.0;
};

struct SectionNode : ParamNode {
  SectionNode() : ParamNode(kSectionNode) {}
  ParamNodePtr range;
  ParamNodePtr value;
};

struct ArrayNode : ParamNode {
  ArrayNode() : ParamNode(kArrayNode) {}
  std::vector<ParamNodePtr> children;
};
