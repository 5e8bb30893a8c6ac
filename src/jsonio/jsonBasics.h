#pragma once

#include <string>

#include <nlohmann/json.hpp>

// What every reader of JSON texts shares: the document type, the deepest nesting a text may
// have, and the error that a text nesting deeper raises. The whole-text readers
// (jsonio/jsonFile.h) and the event readers (jsonio/jsonSax.h) both build on this.

namespace paramtrans {

// The one name of the JSON library's document type in the translator.
using Json = nlohmann::json;

}  // namespace paramtrans

namespace paramtrans::jsonio {

// Deepest nesting of arrays and objects that a document may have; a deeper one is refused
// as a parse error when the parser reaches the level past it, so nothing recurses too deep.
inline constexpr int kMaxJsonDepth = 128;

// Raises the parse error of a text whose first value nests deeper than kMaxJsonDepth, at the
// place of the bracket that opens the level past it.
[[noreturn]] void raiseTooDeepNesting(const std::string& text);

}  // namespace paramtrans::jsonio
