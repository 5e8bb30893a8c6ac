#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "jsonio/fileSystem.h"

using Json = nlohmann::json;

// Deepest nesting of arrays and objects that a document may have; a deeper one is refused
// as a parse error when the parser reaches the level past it, so nothing recurses too deep.
inline constexpr int kMaxJsonDepth = 128;

// Parses the first JSON value of a text (after an optional UTF-8 byte-order mark and white
// space); what follows it is not examined. Raises the JSON library's parse error for a text
// that is not valid JSON or nests deeper than kMaxJsonDepth.
void parseJsonText(const std::string& text, Json& value);

// Reads a file's whole text, as loadJsonFile does before parsing it: false (logged as
// "load {path} failed!", text untouched) when it cannot be opened under either spelling.
bool loadJsonText(const char* path, std::string& text);

// Reads a file into value. False (logged, value untouched) when the file cannot be opened
// under its path or under the path re-encoded as GB2312; a parse error passes to the caller.
bool loadJsonFile(const char* path, Json& value);

// Writes value as an indented document with one final line break. The text is produced
// first and lands through a temporary file in the same folder that replaces the target, so a
// failure at any point leaves an existing target as it was. False (logged and printed) when
// the file cannot be written; a text that is not valid UTF-8 raises the library's type error.
bool saveJsonFile(const char* path, const Json& value);

// Writes a document's text (as Json::dump(4) gives it) the same way: with one final line
// break, through a temporary file, logged and printed as "save {path} failed!" when it fails.
// When path leads to the file unread names (one that was not read whole), that file is kept
// beside it first.
bool saveJsonText(const char* path, const std::string& text,
                  const paramtrans::jsonio::FileIdentity& unread = {});

// The path's UTF-8 bytes re-encoded as GB2312, skipping what cannot be converted.
std::string utf8PathToGb2312(const std::string& path);
