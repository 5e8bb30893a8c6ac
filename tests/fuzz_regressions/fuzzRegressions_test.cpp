// What the fuzz targets check of every input, checked here on inputs that the normal and the
// sanitizer builds run each time: the inputs with which fuzzing once found a fault (kept in
// tests/data/fuzz/TARGET/, none so far), and every JSON document of the repository, the
// examples and the test fixtures, which are also the fuzzers' seeds. A Finding or any
// exception other than the JSON library's fails the test; in the sanitizer build a memory or
// undefined-behaviour fault stops it as it stopped the fuzzer.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <filesystem>

#include "../../fuzz/fuzzInputs.h"
#include "testSupport.h"

namespace fs = std::filesystem;
using testing_support::examplesPath;
using testing_support::readFile;
using testing_support::TempDirTest;
using testing_support::testDataPath;

namespace {

using FuzzInput = void (*)(const std::uint8_t*, std::size_t);

void runBytes(FuzzInput target, const std::string& bytes) {
  target(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::vector<fs::path> filesUnder(const fs::path& folder, const char* extension) {
  std::vector<fs::path> files;
  if (!fs::is_directory(folder)) return files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (!fs::is_regular_file(entry.status())) continue;
    if (extension != nullptr && entry.path().extension() != extension) continue;
    files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Every object of the document that is a parameter node, as its own document.
void collectParamNodes(const Json& value, std::vector<std::string>& nodes) {
  if (value.is_object()) {
    if (!findMemberIgnoreCase(value, "ValueType").is_null()) nodes.push_back(value.dump());
    for (const Json& member : value) collectParamNodes(member, nodes);
  } else if (value.is_array()) {
    for (const Json& item : value) collectParamNodes(item, nodes);
  }
}

// The import logs into the working folder: the fixture keeps that out of the tree.
class FuzzRegressionTest : public TempDirTest {};

}  // namespace

TEST_F(FuzzRegressionTest, EveryKeptInputRunsCleanThroughItsTarget) {
  const struct {
    const char* folder;
    FuzzInput run;
  } targets[] = {
      {"nodeTreeBuilder", fuzzing::runNodeTreeBuilders},
      {"paramTree", fuzzing::runParamTree},
      {"settingsDocument", fuzzing::runSettingsDocument},
      {"stagedReader", fuzzing::runStagedReading},
      {"userConfig", fuzzing::runUserConfig},
  };
  for (const auto& target : targets) {
    for (const fs::path& input : filesUnder(testDataPath("fuzz") + "/" + target.folder, nullptr)) {
      SCOPED_TRACE(input.string());
      EXPECT_NO_THROW(runBytes(target.run, readFile(input.string())));
    }
  }
}

TEST_F(FuzzRegressionTest, EveryDocumentOfTheRepositoryHoldsWhatTheFuzzersCheck) {
  std::vector<fs::path> documents = filesUnder(examplesPath(""), ".json");
  for (const fs::path& fixture : filesUnder(testDataPath(""), ".json")) {
    if (fixture.string().find("/fuzz/") == std::string::npos) documents.push_back(fixture);
  }
  ASSERT_FALSE(documents.empty());
  for (const fs::path& document : documents) {
    SCOPED_TRACE(document.string());
    const std::string bytes = readFile(document.string());
    EXPECT_NO_THROW(runBytes(fuzzing::runSettingsDocument, bytes));
    EXPECT_NO_THROW(runBytes(fuzzing::runStagedReading, bytes));
    for (const char* selector : {"0", "1", "2"}) {
      SCOPED_TRACE(std::string("selector ") + selector);
      EXPECT_NO_THROW(runBytes(fuzzing::runUserConfig, selector + bytes));
    }
    std::vector<std::string> nodes;
    collectParamNodes(Json::parse(bytes), nodes);
    for (const std::string& node : nodes) {
      EXPECT_NO_THROW(runBytes(fuzzing::runParamTree, node));
      EXPECT_NO_THROW(runBytes(fuzzing::runNodeTreeBuilders, node));
    }
    EXPECT_NO_THROW(runBytes(fuzzing::runNodeTreeBuilders, bytes));
  }
}
