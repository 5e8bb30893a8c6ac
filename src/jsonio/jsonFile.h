#pragma once

#include <string>

#include "files/fileSystem.h"
#include "jsonio/jsonBasics.h"

namespace paramtrans::jsonio {

// Parses the first JSON value of a text (after an optional UTF-8 byte-order mark and white
// space); what follows it is not examined. Raises the JSON library's parse error for a text
// that is not valid JSON or nests deeper than kMaxJsonDepth.
void parseJsonText(const std::string& text, Json& value);

// Reads the whole file at path, or where nothing can be opened there, at the path's GB2312
// spelling (utf8PathToGb2312) when it has one. Logs nothing; the failures are noted only when
// both attempts failed.
bool readUnderEitherSpelling(const std::string& path, std::string& text);

// Reads a file's whole text, as loadJsonFile does before parsing it: false (logged as
// "load {path} failed!", text untouched) when it cannot be opened under either spelling.
bool loadJsonText(const char* path, std::string& text);

// Reads a file into value. False (logged, value untouched) when the file cannot be opened
// under its path or under the path re-encoded as GB2312; a parse error passes to the caller.
bool loadJsonFile(const char* path, Json& value);

// Writes a document's text (as Json::dump(4) gives it) with one final line break. The text
// lands through a temporary file in the same folder that replaces the target, so a failure at
// any point leaves an existing target as it was. False (logged and printed as
// "save {path} failed!") when the file cannot be written.
// When path leads to the file unread names (one that was not read whole), that file is kept
// beside it first.
bool saveJsonText(const char* path, const std::string& text,
                  const files::FileIdentity& unread = {});

}  // namespace paramtrans::jsonio
