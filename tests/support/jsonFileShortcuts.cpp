/*
 * Passes both calls on to the library; a JSON value first becomes text indented by four spaces.
 */
#include "jsonFileShortcuts.h"

#include "files/fileSystem.h"
#include "jsonio/jsonFile.h"

using paramtrans::jsonio::saveJsonText;

bool saveJsonFile(const char* path, const nlohmann::json& value) {
  return saveJsonText(path, value.dump(4));
}

std::string utf8PathToGb2312(const std::string& path) {
  return paramtrans::files::utf8PathToGb2312(path);
}
