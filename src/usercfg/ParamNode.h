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

// How the parser chose a node's kind.
enum class KindChoice : unsigned char {
  kNamed,             // "ValueType" names it
  kNoValueType,       // no "ValueType": a DOUBLE
  kValueTypeNotText,  // "ValueType" is not a string: a DOUBLE
  kUnknownName,       // "ValueType" names no kind: a DOUBLE
};

// Why a node holds no value (valid is false), about the member `missingMember`.
enum class NoValue : unsigned char {
  kNone,              // it holds one
  kMemberAbsent,      // the member is absent (or null)
  kMemberWrongType,   // the member is of another JSON type
  kWrongCount,        // a DOUBLE_RANGE's "Value" has other than two elements
  kElementNotNumber,  // element `badElement` of a DOUBLE_RANGE's "Value" is not a number
};

struct ParamNode {
  bool valid = false;
  std::int32_t type = 0;
  // What the parser saw, kept for whoever explains a node: how it chose the kind and why the
  // node holds no value.
  KindChoice kindChoice = KindChoice::kNamed;
  NoValue noValue = NoValue::kNone;
  std::uint8_t badElement = 0;
  const char* missingMember = nullptr;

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
