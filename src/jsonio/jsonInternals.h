#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// The parts of the JSON library that are no part of its public interface and that the
// translator builds on: its parser run over an input of ours (jsonio/jsonSax.h), the builder
// of a document from parse events that Json::parse itself uses, the serializer behind
// Json::dump with its output into a string (settings/documentText.cpp), and the place in a
// text that its parse errors name. This is the one file that names nlohmann::detail; every
// other file goes through the names below. They were written against the 3.11 releases, which
// CMakeLists.txt requires at configure time; a build that finds another release of the headers
// stops here, before the first use fails somewhere inside the library.
#if NLOHMANN_JSON_VERSION_MAJOR != 3 || NLOHMANN_JSON_VERSION_MINOR != 11
#error \
    "the JSON library's internals used in jsonio/jsonInternals.h are those of nlohmann_json 3.11.x"
#endif

// The library's types must be named as the 3.7 releases name them, for a host built with those
// headers to catch the exceptions that leave the entry (CMakeLists.txt sets the namespace on
// the JSON library's target). A source compiled without that setting stops here.
#define PARAMTRANS_JSON_NAMESPACE_TEXT_(name) #name
#define PARAMTRANS_JSON_NAMESPACE_TEXT(name) PARAMTRANS_JSON_NAMESPACE_TEXT_(name)
static_assert(std::string_view(PARAMTRANS_JSON_NAMESPACE_TEXT(NLOHMANN_JSON_NAMESPACE)) ==
                  "nlohmann",
              "the JSON library's types must be in namespace nlohmann, as the 3.7 releases "
              "have them: build through the project's CMake, which sets NLOHMANN_JSON_NAMESPACE");
#undef PARAMTRANS_JSON_NAMESPACE_TEXT
#undef PARAMTRANS_JSON_NAMESPACE_TEXT_

namespace paramtrans::jsonio {

// The library's parser over Input, a class with char_type and get_character() (giving
// std::char_traits<char>::eof() at the end) as the library's own input adapters have.
// Constructed as (input, callback, allowExceptions, ignoreComments).
template <class Input>
using JsonParser = nlohmann::detail::parser<nlohmann::json, Input>;

// The handler of parse events that builds the document, as Json::parse does; constructed over
// the value to fill and whether a parse error raises.
using JsonDocumentBuilder = nlohmann::detail::json_sax_dom_parser<nlohmann::json>;

// Json::dump's serializer, and its output appended to a string.
using JsonSerializer = nlohmann::detail::serializer<nlohmann::json>;
using JsonStringOutput = nlohmann::detail::output_adapter<char, std::string>;

// A place in a text as the parser counts it for its errors.
using JsonTextPlace = nlohmann::detail::position_t;

}  // namespace paramtrans::jsonio
