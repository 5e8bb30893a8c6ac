#pragma once

// The repository's own files that the differential tests and the fuzz regressions run over:
// the examples, the fixtures and golden documents, and the inputs kept from fuzzing.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "testSupport.h"
#include "usercfg/paramParser.h"

using paramtrans::usercfg::findMemberIgnoreCase;

namespace testing_support {

// The regular files below folder, sorted; with an extension (".json"), only those ending in it.
inline std::vector<std::filesystem::path> filesUnder(const std::filesystem::path& folder,
                                                     const char* extension = nullptr) {
  std::vector<std::filesystem::path> files;
  if (!std::filesystem::is_directory(folder)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!std::filesystem::is_regular_file(entry.status())) continue;
    if (extension != nullptr && entry.path().extension() != extension) continue;
    files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Every file under examples/ and tests/data/, whatever its name.
inline std::vector<std::filesystem::path> repositoryDocuments() {
  std::vector<std::filesystem::path> documents = filesUnder(examplesPath(""));
  for (const auto& file : filesUnder(testDataPath(""))) documents.push_back(file);
  return documents;
}

// Every object of the document that is a parameter node, as its own document.
inline void collectParamNodes(const nlohmann::json& value, std::vector<std::string>& nodes) {
  if (value.is_object()) {
    if (!findMemberIgnoreCase(value, "ValueType").is_null()) nodes.push_back(value.dump());
    for (const nlohmann::json& member : value) collectParamNodes(member, nodes);
  } else if (value.is_array()) {
    for (const nlohmann::json& item : value) collectParamNodes(item, nodes);
  }
}

}  // namespace testing_support
