#pragma once

#include <string>
#include <vector>

#include "usercfg/ParamNode.h"

// The few turns of phrase that the report's lines share.

namespace paramtrans::explain {

std::string inQuotes(const std::string& text);
std::string joinQuoted(const std::vector<std::string>& items);
// "a DOUBLE", "an ENUM".
std::string withArticle(const char* kind);
// "null", "a boolean", "a number", "a string", "an array", "an object": a JSON type as the
// report names it.
const char* describeShape(usercfg::JsonShape shape);

}  // namespace paramtrans::explain
