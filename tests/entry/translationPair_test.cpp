// A translation's two saves take one turn in the output folder: another translation into the
// same folder that starts between them waits until both are done.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "entry/translation.h"
#include "files/fileFaults.h"
#include "testSupport.h"

namespace fs = std::filesystem;
using paramtrans::files::FileStep;
using paramtrans::files::FileStepAction;
using testing_support::examplesPath;
using testing_support::readFile;
using testing_support::TempDirTest;

namespace {

class TranslationPairTest : public TempDirTest {};

std::string documents(const std::string& folder) {
  return readFile(folder + "/PCBOnlineSettings.json") + readFile(folder + "/PCBLearnSettings.json");
}

}  // namespace

// A Paper translation is started between the two saves of a Copper translation, and given a
// second to finish: the folder ends with the Paper pair, written after the
// Copper one, never Copper's learn document beside Paper's inspect document.
TEST_F(TranslationPairTest, ATranslationStartedBetweenAnothersSavesWaitsForBoth) {
  const std::string copper = examplesPath("userconfig/copper.json");
  const std::string paper = examplesPath("userconfig/paper.json");
  const std::string settings = examplesPath("settings");
  fs::create_directories("copper");
  fs::create_directories("paper");
  fs::create_directories("shared");
  ASSERT_TRUE(paramtrans::runTranslation(copper.c_str(), settings.c_str(), "copper"));
  ASSERT_TRUE(paramtrans::runTranslation(paper.c_str(), settings.c_str(), "paper"));
  ASSERT_NE(documents(path("copper")), documents(path("paper")));

  std::thread other;
  std::atomic<bool> otherDone{false};
  bool firstSaved = false;
  FileStepAction afterFirst(FileStep::kReplace, [&] { firstSaved = true; });
  // The second save's first step: its look at its target.
  FileStepAction between(FileStep::kOpen, [&] {
    if (!firstSaved || other.joinable()) return;
    other = std::thread([&] {
      EXPECT_TRUE(paramtrans::runTranslation(paper.c_str(), settings.c_str(), "shared"));
      otherDone = true;
    });
    for (int waited = 0; waited < 100 && !otherDone; ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  ASSERT_TRUE(paramtrans::runTranslation(copper.c_str(), settings.c_str(), "shared"));
  ASSERT_TRUE(other.joinable());
  other.join();
  EXPECT_EQ(documents(path("shared")), documents(path("paper")));
}
