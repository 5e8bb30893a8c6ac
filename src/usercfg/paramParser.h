#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "usercfg/ParamNode.h"

namespace paramtrans::usercfg {

// findMemberIgnoreCase, parseParamNode and readEnableFlag over a parsed document are defined in
// documentNodes.cpp, an object of paramtrans_document_readers: explain, the driver and the tests
// link them, the library (which reads the staged config) does not. The casts are the library's.

// The member of value whose name equals key ignoring ASCII case (the first in the library's
// sorted member order), or a null value. Null and empty arrays hold no members; any other
// non-object raises the library's invalid-iterator error 207. The result refers into value
// (or to a constant null) and lives as long as value: the readers walk the tree without
// copying its sections.
const nlohmann::json& findMemberIgnoreCase(const nlohmann::json& value, std::string_view key);

// Builds a new node from value; node holds it afterwards, whatever it held before.
void parseParamNode(const nlohmann::json& value, ParamNodePtr& node);

// Sets flag from the sub-section's "Enable" when that is a JSON boolean; otherwise leaves it.
void readEnableFlag(bool& flag, const nlohmann::json& subSection);

// The node as that kind when the pointer is set, the node is valid and of that kind.
std::shared_ptr<const EnumNode> asEnumNode(const ParamNodePtr& node);
std::shared_ptr<const DoubleNode> asDoubleNode(const ParamNodePtr& node);
std::shared_ptr<const DoubleRangeNode> asDoubleRangeNode(const ParamNodePtr& node);
std::shared_ptr<const SectionNode> asSectionNode(const ParamNodePtr& node);
std::shared_ptr<const ArrayNode> asArrayNode(const ParamNodePtr& node);

}  // namespace paramtrans::usercfg
