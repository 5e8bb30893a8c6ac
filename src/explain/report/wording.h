#pragma once

#include <string>
#include <vector>

// The few turns of phrase that the report's lines share.

namespace paramtrans::explain {

std::string inQuotes(const std::string& text);
std::string joinQuoted(const std::vector<std::string>& items);
// "a DOUBLE", "an ENUM".
std::string withArticle(const char* kind);

}  // namespace paramtrans::explain
