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

// Deepest nesting of arrays and objects that a document may have; a deeper one is refused as a
// parse error when the parser reaches the level past it. The translation's readers count the
// depth as they parse and skip what they do not read without recursing. What recursion is left
// at this depth: the destruction of a user config's node tree (a chain of sections as deep as
// the limit took about 0.4 MB of stack in an optimised build, within the 1 MB of a Windows
// program's main thread) and the driver's explanations, which run on a stack of their own.
inline constexpr int kMaxJsonDepth = 10000;

// What the error of a text nesting deeper than kMaxJsonDepth says after its place:
// "nested deeper than 10000 levels".
std::string tooDeepNestingWords();

// Raises the parse error of a text whose first value nests deeper than kMaxJsonDepth, at the
// place of the bracket that opens the level past it.
[[noreturn]] void raiseTooDeepNesting(const std::string& text);

}  // namespace paramtrans::jsonio
