// The command-line driver: its exit codes and what it prints.
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testSupport.h"

using testing_support::readFile;
using testing_support::TempDirTest;
using testing_support::writeFile;

namespace {

class DriverTest : public TempDirTest {
 protected:
  // Runs the driver with the given arguments in the temporary folder; returns the exit code.
  int run(const std::string& arguments) {
    const std::string command = std::string(PARAMTRANS_DRIVER_PATH) + " " + arguments +
                                " >stdout.txt 2>stderr.txt </dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string out() { return readFile(path("stdout.txt")); }
  std::string err() { return readFile(path("stderr.txt")); }
};

}  // namespace

TEST_F(DriverTest, HelpPrintsUsageAndSucceeds) {
  EXPECT_EQ(run("--help"), 0);
  EXPECT_EQ(out().rfind("usage: paramtrans USER_CONFIG SETTINGS_DIR OUTPUT_DIR\n", 0), 0u);
  EXPECT_EQ(err(), "");
  EXPECT_FALSE(std::filesystem::exists(dir() / "DebugMessage"));  // nothing was translated
}

TEST_F(DriverTest, WrongNumberOfArgumentsIsUsageError) {
  for (const char* arguments : {"", "a", "a b", "a b c d"}) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(run(arguments), 64);
    EXPECT_NE(err().find("usage: paramtrans"), std::string::npos);
  }
}

TEST_F(DriverTest, TranslationThatSucceedsExitsZeroAndLogsInTheWorkingDirectory) {
  writeFile(path("user.json"), "{\"Version\": \"none\"}");
  std::filesystem::create_directories(dir() / "in");
  std::filesystem::create_directories(dir() / "out");
  EXPECT_EQ(run("user.json in out"), 0);
  EXPECT_EQ(err(), "");
  const std::vector<std::string> messages = logMessages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), "Start transform");
  EXPECT_NE(std::find(messages.begin(), messages.end(), "Load json file user.json success."),
            messages.end());
}

TEST_F(DriverTest, MissingUserConfigExitsOne) {
  EXPECT_EQ(run("missing.json in out"), 1);
  EXPECT_EQ(err(), "");
  const std::vector<std::string> messages = logMessages();
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(messages[messages.size() - 2], "load missing.json failed!");
  EXPECT_EQ(messages.back(), "Load json file missing.json faild.");
}

TEST_F(DriverTest, UserConfigThatIsNotJsonExitsTwoWithOneErrorLine) {
  writeFile(path("bad.json"), "{ \"Version\": ");
  EXPECT_EQ(run("bad.json in out"), 2);
  const std::string text = err();
  EXPECT_EQ(text.rfind("paramtrans: error: [json.exception.parse_error.101]", 0), 0u) << text;
  EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
}
