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
#include "repositoryDocuments.h"
#include "testSupport.h"

using paramtrans::Json;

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

// The import logs into the working folder: the fixture keeps that out of the tree.
class FuzzRegressionTest : public TempDirTest {};

}  // namespace

TEST_F(FuzzRegressionTest, EveryKeptInputRunsCleanThroughItsTarget) {
  const struct {
    const char* folder;
    FuzzInput run;
  } targets[] = {
      {"explanation", fuzzing::runExplanation},
      {"nodeTreeBuilder", fuzzing::runNodeTreeBuilder},
      {"paramTree", fuzzing::runParamTree},
      {"settingsDocument", fuzzing::runSettingsDocument},
      {"stagedReader", fuzzing::runStagedReading},
      {"userConfig", fuzzing::runUserConfig},
  };
  for (const auto& target : targets) {
    for (const fs::path& input :
         testing_support::filesUnder(testDataPath("fuzz") + "/" + target.folder, nullptr)) {
      SCOPED_TRACE(input.string());
      EXPECT_NO_THROW(runBytes(target.run, readFile(input.string())));
    }
  }
}

TEST_F(FuzzRegressionTest, EveryDocumentOfTheRepositoryHoldsWhatTheFuzzersCheck) {
  std::vector<fs::path> documents = testing_support::filesUnder(examplesPath(""), ".json");
  for (const fs::path& fixture : testing_support::filesUnder(testDataPath(""), ".json")) {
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
    testing_support::collectParamNodes(Json::parse(bytes), nodes);
    for (const std::string& node : nodes) {
      EXPECT_NO_THROW(runBytes(fuzzing::runParamTree, node));
      EXPECT_NO_THROW(runBytes(fuzzing::runNodeTreeBuilder, node));
    }
    EXPECT_NO_THROW(runBytes(fuzzing::runNodeTreeBuilder, bytes));
    EXPECT_NO_THROW(runBytes(fuzzing::runExplanation, bytes));
  }
}
