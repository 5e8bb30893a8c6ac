#pragma once

#include <string>

#include <nlohmann/json.hpp>

// Shortcuts over the library's JSON files for the module tests, which link the translator's
// objects (paramtrans_unit_tests). The library writes its documents from their text
// (saveJsonText) and asks the file seam for the GB2312 spelling of a path; these give the
// tests the same in one call.

// Writes value as saveJsonText writes its text as Json::dump(4) gives it. The text is made
// before the disk is touched: a text that is not valid UTF-8 raises the library's type error
// and leaves every file as it was.
bool saveJsonFile(const char* path, const nlohmann::json& value);

// The path's UTF-8 bytes re-encoded as GB2312, skipping what cannot be converted.
std::string utf8PathToGb2312(const std::string& path);
