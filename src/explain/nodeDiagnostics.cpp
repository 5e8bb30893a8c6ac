/*
 * Turns a node that cannot be used into a reason code and a phrase for the report. usability makes
 * the decision and asks kindOrigin or whyNoValue for the cause, which they look up in the node's
 * JSON. The kind comes from the parsed node and the wording from the JSON, so both arguments must
 * belong to the same node. Nothing is kept between calls.
 */
#include "explain/nodeDiagnostics.h"

#include "explain/settingsExplain.h"
#include "explain/variantTables.h"
#include "text/asciiCase.h"
#include "usercfg/paramParser.h"

namespace explain {

bool searchable(const Json& value) {
  return value.is_object() || value.is_null() || (value.is_array() && value.empty());
}

std::string inQuotes(const std::string& text) {
  return "\"" + text + "\"";
}

std::string joinQuoted(const std::vector<std::string>& items) {
  std::string out;
  // Even an empty item adds its two quotes, so out is empty only before the first item and the
  // separators stay right.
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + inQuotes(item);
  return out;
}

std::string withArticle(const char* kind) {
  const char first = kind[0];
  const bool vowel = first == 'A' || first == 'E' || first == 'I' || first == 'O' || first == 'U';
  return std::string(vowel ? "an " : "a ") + kind;
}

namespace {

constexpr const char* kKindNames[] = {"BOOL", "ENUM", "DOUBLE", "DOUBLE_RANGE", "SECTION", "ARRAY"};

}  // namespace

// How the node parser came to its kind: the "ValueType" text, or why it read a DOUBLE.
std::string kindOrigin(const Json& value, std::int32_t type) {
  const Json& valueType = findMemberIgnoreCase(value, "ValueType");
  const std::string node = withArticle(kindName(type)) + " node";
  if (valueType.is_string()) {
    // Upper-cased before the comparison, so "double_range" counts as a known kind and gets the
    // short answer without an explanation.
    const std::string upper = toUpperAscii(valueType.get_ref<const std::string&>());
    for (const char* name : kKindNames) {
      if (upper == name) return node;
    }
    return "\"ValueType\" " + valueType.dump() + " names no kind, so it is " + node;
  }
  if (valueType.is_null()) return "no \"ValueType\", so it is " + node;
  return std::string("\"ValueType\" is ") + describeType(valueType) + ", so it is " + node;
}

std::string memberIs(const char* member, const Json& value, const char* needed) {
  // A missing member and an explicit null get the same wording, since both arrive here as null.
  if (value.is_null()) return inQuotes(member) + " is absent";
  return inQuotes(member) + " is " + describeType(value) + ", not " + needed;
}

// Why the parser left a node of this kind without a value.
std::string whyNoValue(const Json& value, std::int32_t type) {
  const Json& v = findMemberIgnoreCase(value, "Value");
  switch (type) {
    case kBoolNode:
      return memberIs("Value", v, "a boolean");
    case kEnumNode:
      return memberIs("Value", v, "a string");
    case kDoubleNode:
      return memberIs("Value", v, "a number");
    case kDoubleRangeNode:
      if (!v.is_array()) return memberIs("Value", v, "an array of two numbers");
      // The length is tested before the elements, so v[0] and v[1] below exist.
      if (v.size() != 2) return "\"Value\" has " + std::to_string(v.size()) + " elements, needs 2";
      for (std::size_t i = 0; i < 2; ++i) {
        if (!v[i].is_number()) {
          return "\"Value\"[" + std::to_string(i) + "] is " + describeType(v[i]) + ", not a number";
        }
      }
      // Both elements are numbers, so the JSON shows no cause and the general text at the end is
      // used.
      break;
    case kSectionNode: {
      if (findMemberIgnoreCase(value, "Range").is_null()) return "\"Range\" is absent";
      if (v.is_null()) return "\"Value\" is absent";
      break;
    }
    case kArrayNode:
      return memberIs("Array", findMemberIgnoreCase(value, "Array"), "an array");
    default:
      break;
  }
  return "it holds no value";
}

// The members a node of each kind reads.
std::vector<std::string> nodeKeys(std::int32_t type) {
  switch (type) {
    case kDoubleNode:
      return {"ValueType", "Value", "Rank"};
    case kSectionNode:
      return {"ValueType", "Range", "Value"};
    case kArrayNode:
      return {"ValueType", "Array"};
    // Booleans, enums and double ranges read the same two members.
    default:
      return {"ValueType", "Value"};
  }
}

std::string describeNode(const Json& value, const ParamNode& node) {
  const std::string kind = kindName(node.type);
  if (node.type == kArrayNode) {
    const Json& array = findMemberIgnoreCase(value, "Array");
    std::size_t given = 0;
    // Null elements are left out of the count: two nodes and a null give "ARRAY of 2".
    for (const Json& element : array) given += element.is_null() ? 0 : 1;
    return kind + " of " + std::to_string(given);
  }
  if (node.type == kSectionNode) return kind;
  return kind + " " + findMemberIgnoreCase(value, "Value").dump();
}

Problem usability(const ParamNodePtr& node, const Json& value, std::int32_t needed) {
  if (!node) return {"no-value", "holds no value"};
  // The kind is tested before the value, so a node that is both of the wrong kind and empty is
  // reported as "wrong-kind".
  if (node->type != needed) {
    return {"wrong-kind",
            kindOrigin(value, node->type) + ", needs " + withArticle(kindName(needed))};
  }
  if (!node->valid) {
    return {"no-value", withArticle(kindName(node->type)) +
                            " node that holds no value: " + whyNoValue(value, node->type)};
  }
  // A Problem with a null reason is the answer for a usable node.
  return {};
}

}  // namespace explain
