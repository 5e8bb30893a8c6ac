#pragma once

// The driver run as a process in a fresh temporary folder, for the driver's tests: in/ holds
// the example settings, out/ is empty; what it prints lands in stdout.txt and stderr.txt.
#include <filesystem>
#include <string>
#include <vector>

#include "testSupport.h"

namespace testing_support {

using Lines = std::vector<std::string>;

class DriverRunTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directories(dir() / "in");
    std::filesystem::create_directories(dir() / "out");
    for (const char* name : {"PCBOnlineSettings.json", "PCBLearnSettings.json"}) {
      std::filesystem::copy_file(examplesPath(std::string("settings/") + name),
                                 dir() / "in" / name);
    }
  }

  // Runs the driver with the given arguments in the temporary folder; returns the exit code.
  int run(const std::string& arguments) {
    return runCommand(std::string(PARAMTRANS_DRIVER_PATH) + " " + arguments +
                      " >stdout.txt 2>stderr.txt");
  }
  // What the driver printed, as text.
  std::string out() { return readText(path("stdout.txt")); }
  std::string err() { return readText(path("stderr.txt")); }
  // A text's lines; a last line without its line break is marked so.
  static Lines linesOf(const std::string& text) {
    Lines lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(text.substr(start, end - start));
    }
    if (start < text.size()) lines.push_back(text.substr(start) + " (no line break)");
    return lines;
  }
};

}  // namespace testing_support
