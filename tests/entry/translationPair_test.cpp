// A translation's two saves take one turn in the output folder: another translation into the
// same folder that starts between them, in this process or in another, waits until both are
// done.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "entry/translation.h"
#include "files/fileFaults.h"
#include "testSupport.h"

namespace fs = std::filesystem;
using paramtrans::files::FileStep;
using paramtrans::files::FileStepAction;
using testing_support::ChildProcess;
using testing_support::examplesPath;
using testing_support::readFile;
using testing_support::TempDirTest;

namespace {

std::string documents(const std::string& folder) {
  return readFile(folder + "/PCBOnlineSettings.json") + readFile(folder + "/PCBLearnSettings.json");
}

// Each example translated alone into a folder of its own ("copper", "paper"), to compare with
// what the shared folder "shared" ends with.
class TranslationPairTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    for (const char* folder : {"copper", "paper", "shared"}) fs::create_directories(folder);
    ASSERT_TRUE(paramtrans::runTranslation(copper.c_str(), settings.c_str(), "copper"));
    ASSERT_TRUE(paramtrans::runTranslation(paper.c_str(), settings.c_str(), "paper"));
    ASSERT_NE(documents(path("copper")), documents(path("paper")));
  }

  const std::string copper = examplesPath("userconfig/copper.json");
  const std::string paper = examplesPath("userconfig/paper.json");
  const std::string settings = examplesPath("settings");
};

// Waits up to a few seconds for a file to appear; whether it did.
bool appears(const std::string& file) {
  for (int waited = 0; waited < 300; ++waited) {
    if (fs::exists(file)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace

// A Paper translation is started between the two saves of a Copper translation, and given a
// second to finish: the folder ends with the Paper pair, written after the
// Copper one, never Copper's learn document beside Paper's inspect document.
TEST_F(TranslationPairTest, ATranslationStartedBetweenAnothersSavesWaitsForBoth) {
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

// The child of the test below: translates the Paper example into "shared" in the working folder
// of its parent, then says it is done.
TEST(TranslationPairChild, DISABLED_TranslatesPaperIntoTheSharedFolder) {
  if (testing_support::childRole() != "paper into shared") GTEST_SKIP();
  const std::string paper = examplesPath("userconfig/paper.json");
  const std::string settings = examplesPath("settings");
  const bool translated = paramtrans::runTranslation(paper.c_str(), settings.c_str(), "shared");
  testing_support::writeFile("paper-done", "");
  std::exit(translated ? 0 : 1);
}

// As above, with the Paper translation in another process (a second host, or the driver beside
// the application): the turn is the folder's, not the process's. The child is given a few
// seconds; one that finished in that time did so between Copper's saves.
TEST_F(TranslationPairTest, ATranslationOfAnotherProcessStartedBetweenTheSavesWaitsForBoth) {
  std::unique_ptr<ChildProcess> other;
  bool finishedBetween = false;
  bool firstSaved = false;
  FileStepAction afterFirst(FileStep::kReplace, [&] { firstSaved = true; });
  FileStepAction between(FileStep::kOpen, [&] {
    if (!firstSaved || other) return;
    other = std::make_unique<ChildProcess>(
        "TranslationPairChild.DISABLED_TranslatesPaperIntoTheSharedFolder", "paper into shared");
    finishedBetween = appears("paper-done");
  });
  ASSERT_TRUE(paramtrans::runTranslation(copper.c_str(), settings.c_str(), "shared"));
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->wait(), 0);
  EXPECT_FALSE(finishedBetween) << "the other process translated between the two saves";
  EXPECT_EQ(documents(path("shared")), documents(path("paper")));
}
