/*
 * Turns a parsed JSON value into a tree of typed parameter nodes and hands nodes back by kind.
 * parseParamNode picks the kind and calls one builder; the section and array builders call it
 * again for their parts, so the tree grows depth first. A builder whose required member is
 * unusable returns a node with valid false and the reason noted. Searching a scalar or a non-empty
 * array throws instead, which ends the whole parse. The typed accessors give out only valid nodes
 * of the asked kind.
 */
#include "usercfg/paramParser.h"

#include <cstdint>

#include <nlohmann/json.hpp>

#include "jsonio/jsonBasics.h"
#include "text/asciiCase.h"
#include "usercfg/nodeKinds.h"

namespace paramtrans::usercfg {

using text::equalsIgnoreCaseAscii;

namespace {

// A JSON number as the double nearest its value: floating numbers unchanged, integers of any
// size and sign converted whole.
double numberAsDouble(const Json& number) {
  // Unsigned comes first because the library counts unsigned numbers as integers too: through the
  // signed branch, 18446744073709551615 would become -1.
  if (number.is_number_unsigned()) {
    return static_cast<double>(number.get<std::uint64_t>());
  }
  if (number.is_number_integer()) {
    return static_cast<double>(number.get<std::int64_t>());
  }
  return number.get<double>();
}

// Notes why node holds no value: its member `key` is absent or of another type.
void noteMissing(ParamNode& node, const char* key, const Json& member) {
  node.noValue = member.is_null() ? NoValue::kMemberAbsent : NoValue::kMemberWrongType;
  node.missingMember = key;
}

std::shared_ptr<BoolNode> buildBool(const Json& value) {
  auto node = std::make_shared<BoolNode>();
  const Json& member = findMemberIgnoreCase(value, "Value");
  if (member.is_boolean()) {
    node->value = member.get<bool>();
    node->valid = true;
  } else {
    noteMissing(*node, "Value", member);
  }
  return node;
}

std::shared_ptr<EnumNode> buildEnum(const Json& value) {
  auto node = std::make_shared<EnumNode>();
  const Json& member = findMemberIgnoreCase(value, "Value");
  if (member.is_string()) {
    node->value = member.get<std::string>();
    node->valid = true;
  } else {
    noteMissing(*node, "Value", member);
  }
  return node;
}

std::shared_ptr<DoubleNode> buildDouble(const Json& value) {
  auto node = std::make_shared<DoubleNode>();
  const Json& member = findMemberIgnoreCase(value, "Value");
  if (!member.is_number()) {
    noteMissing(*node, "Value", member);
    return node;
  }
  node->value = numberAsDouble(member);
  const Json& rank = findMemberIgnoreCase(value, "Rank");
  // A missing or non-string "Rank" does not spoil the node, unlike "Value"; when "Value" is no
  // number, the rank stays empty.
  node->rank = rank.is_string() ? rank.get<std::string>() : std::string("Default");
  node->valid = true;
  return node;
}

std::shared_ptr<DoubleRangeNode> buildDoubleRange(const Json& value) {
  auto node = std::make_shared<DoubleRangeNode>();
  const Json& member = findMemberIgnoreCase(value, "Value");
  // Set ahead for the two failures below that don't call noteMissing; the success branch clears it
  // again.
  node->missingMember = "Value";
  if (!member.is_array()) {
    noteMissing(*node, "Value", member);
  } else if (member.size() != 2) {
    node->noValue = NoValue::kWrongCount;
  } else if (!member[0].is_number() || !member[1].is_number()) {
    node->noValue = NoValue::kElementNotNumber;
    // Names the first bad element: [1, "x"] gives 1, ["x", "y"] gives 0.
    node->badElement = member[0].is_number() ? 1 : 0;
  } else {
    node->low = numberAsDouble(member[0]);
    node->high = numberAsDouble(member[1]);
    node->valid = true;
    node->missingMember = nullptr;
  }
  return node;
}

std::shared_ptr<SectionNode> buildSection(const Json& value) {
  auto node = std::make_shared<SectionNode>();
  const Json& range = findMemberIgnoreCase(value, "Range");
  // "Range" is settled before "Value" is looked up, so a section lacking both reports "Range".
  if (range.is_null()) {
    noteMissing(*node, "Range", range);
    return node;
  }
  parseParamNode(range, node->range);
  const Json& sub = findMemberIgnoreCase(value, "Value");
  if (sub.is_null()) {
    noteMissing(*node, "Value", sub);
    return node;
  }
  parseParamNode(sub, node->value);
  // Says only that both members were present: either child may itself be a node with valid false,
  // so callers must check each one.
  node->valid = true;
  return node;
}

std::shared_ptr<ArrayNode> buildArray(const Json& value) {
  auto node = std::make_shared<ArrayNode>();
  const Json& items = findMemberIgnoreCase(value, "Array");
  if (!items.is_array()) {
    noteMissing(*node, "Array", items);
    return node;
  }
  for (const Json& item : items) {
    // Nulls are dropped and later items move up, so in [null, {...}] the object becomes child 0.
    // Children without a value are kept.
    if (item.is_null()) continue;
    ParamNodePtr child;
    parseParamNode(item, child);
    node->children.push_back(std::move(child));
  }
  node->valid = true;
  return node;
}

// The nodes have no virtual functions, so the type tag must be checked before the static cast. The
// result shares ownership with the node passed in.
template <typename Kind>
std::shared_ptr<const Kind> castTo(const ParamNodePtr& node, NodeType kind) {
  if (!node || !node->valid || node->type != kind) return nullptr;
  return std::static_pointer_cast<const Kind>(node);
}

}  // namespace

const nlohmann::json& findMemberIgnoreCase(const nlohmann::json& value, std::string_view key) {
  // Static so that the returned reference outlives the call; absent and null members thus look the
  // same to callers.
  static const Json kNull;
  if (value.is_object()) {
    // The library keeps members sorted by name, so of "VALUE" and "Value" in one object the first
    // is found, uppercase sorting lower.
    for (const auto& [name, member] : value.get_ref<const Json::object_t&>()) {
      if (equalsIgnoreCaseAscii(name, key)) return member;
    }
    return kNull;
  }
  // Iterating a null value or an empty array visits nothing; any other non-object yields an
  // iterator whose key() raises the library's invalid_iterator 207, which is meant to pass up.
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (equalsIgnoreCaseAscii(it.key(), key)) return it.value();
  }
  return kNull;
}

void parseParamNode(const nlohmann::json& value, ParamNodePtr& node) {
  // The kind is the "ValueType" text in any letter case; without one it is a DOUBLE.
  const Json& valueType = findMemberIgnoreCase(value, "ValueType");
  const NodeKind* kind = nullptr;
  KindChoice choice = KindChoice::kNamed;
  if (!valueType.is_string()) {
    choice = valueType.is_null() ? KindChoice::kNoValueType : KindChoice::kValueTypeNotText;
  } else {
    kind = findNodeKind(valueType.get_ref<const std::string&>());
    if (kind == nullptr) choice = KindChoice::kUnknownName;
  }

  std::shared_ptr<ParamNode> built;
  switch (kind == nullptr ? NodeType::kDouble : kind->type) {
    case NodeType::kBool:
      built = buildBool(value);
      break;
    case NodeType::kEnum:
      built = buildEnum(value);
      break;
    case NodeType::kDoubleRange:
      built = buildDoubleRange(value);
      break;
    case NodeType::kSection:
      built = buildSection(value);
      break;
    case NodeType::kArray:
      built = buildArray(value);
      break;
    default:
      built = buildDouble(value);
      break;
  }
  built->kindChoice = choice;
  // Assigned last, so an exception from a builder leaves the caller's pointer as it was.
  node = std::move(built);
}

void readEnableFlag(bool& flag, const nlohmann::json& subSection) {
  const Json& member = findMemberIgnoreCase(subSection, "Enable");
  // Any other type, even the text "true", leaves the caller's flag at the value it came with.
  if (member.is_boolean()) flag = member.get<bool>();
}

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
