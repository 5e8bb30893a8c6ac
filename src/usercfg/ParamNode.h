#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace paramtrans::usercfg {

// The typed parameter nodes of a user config. Plain records without virtual operations, told
// apart by `type`, shared through reference-counted pointers and never changed after parsing.
// A tree may be as deep as its document nests (10,000 levels): the kinds that hold other nodes
// free what they were the last holder of one node at a time, not by a destructor call per
// level. Nodes are never held by weak pointers, which that relies on.

struct ParamNode;
using ParamNodePtr = std::shared_ptr<const ParamNode>;

// The kind of a node, with the numbers that tell the kinds apart in the parser's records.
enum class NodeType : std::int32_t {
  kBool = 1,
  kEnum = 2,
  kDouble = 3,
  kDoubleRange = 4,
  kSection = 5,
  kArray = 6,
};

// How the parser chose a node's kind.
enum class KindChoice : unsigned char {
  kNamed,             // "ValueType" names it
  kNoValueType,       // no "ValueType": a DOUBLE
  kValueTypeNotText,  // "ValueType" is not a string: a DOUBLE
  kUnknownName,       // "ValueType" names no kind: a DOUBLE
};

// What a value is to the member lookup and the node parser.
enum class JsonShape : std::uint8_t {
  kNull,  // null, or no such member
  kObject,
  kEmptyArray,
  kArray,  // an array with at least one element
  kString,
  kNumber,
  kBoolean,
};

// How the text wrote a number that a node holds: the JSON library keeps integers apart from the
// other numbers and shows them so.
enum class NumberForm : std::uint8_t { kFloat, kInteger, kUnsigned };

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
  // Whether `missingMember` is in the text (as null, or of another type).
  bool memberGiven = false;
  // A DOUBLE's value, a DOUBLE_RANGE's low and high: how the text wrote them.
  NumberForm numberForms[2] = {NumberForm::kFloat, NumberForm::kFloat};
  NodeType type;
  // What the parser saw, kept for whoever explains a node: how it chose the kind and why the
  // node holds no value: the member's shape (kMemberWrongType) or the bad element's
  // (kElementNotNumber), and how many elements the member holds (kWrongCount, at most
  // 2^32 - 1 told). These fill what would be padding: a node is no larger for them.
  KindChoice kindChoice = KindChoice::kNamed;
  NoValue noValue = NoValue::kNone;
  std::uint8_t badElement = 0;
  JsonShape found = JsonShape::kNull;
  std::uint32_t elementCount = 0;
  const char* missingMember = nullptr;

 protected:
  explicit ParamNode(NodeType kind) : type(kind) {}
};

struct BoolNode : ParamNode {
  BoolNode() : ParamNode(NodeType::kBool) {}
  bool value = false;
};

struct EnumNode : ParamNode {
  EnumNode() : ParamNode(NodeType::kEnum) {}
  std::string value;
};

struct DoubleNode : ParamNode {
  DoubleNode() : ParamNode(NodeType::kDouble) {}
  double value = 0.0;
  std::string rank;
};

struct DoubleRangeNode : ParamNode {
  DoubleRangeNode() : ParamNode(NodeType::kDoubleRange) {}
  double low = 0.0;
  double high = 0.0;
};

struct SectionNode : ParamNode {
  SectionNode() : ParamNode(NodeType::kSection) {}
  ~SectionNode();
  ParamNodePtr range;
  ParamNodePtr value;
};

struct ArrayNode : ParamNode {
  ArrayNode() : ParamNode(NodeType::kArray) {}
  ~ArrayNode();
  std::vector<ParamNodePtr> children;
  // The element of "Array" that each child was made from, when null elements (which make no
  // child) stood before some child; empty when child i is element i.
  std::vector<std::size_t> elementOf;

  std::size_t elementIndex(std::size_t child) const {
    return elementOf.empty() ? child : elementOf[child];
  }
};

}  // namespace paramtrans::usercfg
