#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "usercfg/ParamNode.h"

// Why a parameter node is not usable, told from its JSON value and the node the parser made of
// it: the kind the parser chose and why, the member that left it without a value, the members
// each kind reads.

namespace explain {

using Json = nlohmann::json;

// The member lookup searches objects, null and empty arrays; anything else raises its error.
bool searchable(const Json& value);

std::string inQuotes(const std::string& text);
std::string joinQuoted(const std::vector<std::string>& items);
// "a DOUBLE", "an ENUM".
std::string withArticle(const char* kind);

// How the node parser came to its kind: "a DOUBLE_RANGE node", or why it read a DOUBLE.
std::string kindOrigin(const Json& value, std::int32_t type);
// Why the parser left a node of this kind without a value, e.g. "\"Value\" is a string, not a
// number".
std::string whyNoValue(const Json& value, std::int32_t type);
// The members a node of each kind reads.
std::vector<std::string> nodeKeys(std::int32_t type);
// "DOUBLE 75", "ENUM \"High\"", "ARRAY of 3".
std::string describeNode(const Json& value, const ParamNode& node);

// A reason code (see the report's "reason") and the text of the line.
struct Problem {
  const char* reason = nullptr;  // nullptr: usable
  std::string text;
};

// Whether the typed cast to the kind needed yields the node, and if not, why not.
Problem usability(const ParamNodePtr& node, const Json& value, std::int32_t needed);

}  // namespace explain
