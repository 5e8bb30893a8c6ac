#include "usercfg/paramParser.h"

#include <cstdint>

#include <nlohmann/json.hpp>

#include "text/asciiCase.h"

namespace {

using Json = nlohmann::json;

// A JSON number as the double nearest its value: floating numbers unchanged, integers of any
// size and sign converted whole.
double numberAsDouble(const Json& number) {
  if (number.is_number_unsigned()) {
    return static_cast<double>(number.get<std::uint64_t>());
  }
  if (number.is_number_integer()) {
    return static_cast<double>(number.get<std::int64_t>());
  }
  return number.get<double>();
}

std::shared_ptr<BoolNode> buildBool(const Json& value) {
  auto node = std::make_shared<BoolNode>();
  const Json& member = findMemberIgnoreCase(value, "Value");
  if (member.is_boolean()) {
    node->value = member.get<bool>();
    node->valid = true;
  }
  return node;
}

std::shared_ptr<EnumNode> buildEnum(const Json& value) {
  auto node = std::make_shared<EnumNode>();
  const Json& member = findMemberIgnoreCase(value, "Value");
  if (member.is_string()) {
    node->value = member.get<std::string>();
    node->valid = true;
  }
  return node;
}

std::shared_ptr<DoubleNode> buildDouble(const Json& value) {
  auto node = std::make_shared<DoubleNode>();
  const Json& member = findMemberIgnoreCase(value, "Value");
  if (!member.is_number()) return node;
  node->value = numberAsDouble(member);
  const Json& rank = findMemberIgnoreCase(value, "Rank");
  node->rank = rank.is_string() ? rank.get<std::string>() : std::string("Default");
  node->valid = true;
  return node;
}

std::shared_ptr<DoubleRangeNode> buildDoubleRange(const Json& value) {
  auto node = std::make_shared<DoubleRangeNode>();
  const Json& member = findMemberIgnoreCase(value, "Value");
  if (member.is_array() && member.size() == 2 && member[0].is_number() && member[1].is_number()) {
    node->low = numberAsDouble(member[0]);
    node->high = numberAsDouble(member[1]);
    node->valid = true;
  }
  return node;
}

std::shared_ptr<SectionNode> buildSection(const Json& value) {
  auto node = std::make_shared<SectionNode>();
  const Json& range = findMemberIgnoreCase(value, "Range");
  if (range.is_null()) return node;
  parseParamNode(range, node->range);
  const Json& sub = findMemberIgnoreCase(value, "Value");
  if (sub.is_null()) return node;
  parseParamNode(sub, node->value);
  node->valid = true;
  return node;
}

std::shared_ptr<ArrayNode> buildArray(const Json& value) {
  auto node = std::make_shared<ArrayNode>();
  const Json& items = findMemberIgnoreCase(value, "Array");
  if (!items.is_array()) return node;
  for (const Json& item : items) {
    if (item.is_null()) continue;
    ParamNodePtr child;
    parseParamNode(item, child);
    node->children.push_back(std::move(child));
  }
  node->valid = true;
  return node;
}

template <typename Kind>
std::shared_ptr<const Kind> castTo(const ParamNodePtr& node, std::int32_t kind) {
  if (!node || !node->valid || node->type != kind) return nullptr;
  return std::static_pointer_cast<const Kind>(node);
}

}  // namespace

const nlohmann::json& findMemberIgnoreCase(const nlohmann::json& value, std::string_view key) {
  static const Json kNull;
  if (value.is_object()) {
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
  const std::string_view kind =
      valueType.is_string() ? std::string_view(valueType.get_ref<const std::string&>()) : "DOUBLE";
  auto is = [&](std::string_view name) { return equalsIgnoreCaseAscii(kind, name); };

  if (is("BOOL")) {
    node = buildBool(value);
  } else if (is("ENUM")) {
    node = buildEnum(value);
  } else if (is("DOUBLE_RANGE")) {
    node = buildDoubleRange(value);
  } else if (is("SECTION")) {
    node = buildSection(value);
  } else if (is("ARRAY")) {
    node = buildArray(value);
  } else {
    node = buildDouble(value);
  }
}

void readEnableFlag(bool& flag, const nlohmann::json& subSection) {
  const Json& member = findMemberIgnoreCase(subSection, "Enable");
  if (member.is_boolean()) flag = member.get<bool>();
}

std::shared_ptr<const EnumNode> asEnumNode(const ParamNodePtr& node) {
  return castTo<EnumNode>(node, kEnumNode);
}

std::shared_ptr<const DoubleNode> asDoubleNode(const ParamNodePtr& node) {
  return castTo<DoubleNode>(node, kDoubleNode);
}

std::shared_ptr<const DoubleRangeNode> asDoubleRangeNode(const ParamNodePtr& node) {
  return castTo<DoubleRangeNode>(node, kDoubleRangeNode);
}

std::shared_ptr<const SectionNode> asSectionNode(const ParamNodePtr& node) {
  return castTo<SectionNode>(node, kSectionNode);
}

std::shared_ptr<const ArrayNode> asArrayNode(const ParamNodePtr& node) {
  return castTo<ArrayNode>(node, kArrayNode);
}
