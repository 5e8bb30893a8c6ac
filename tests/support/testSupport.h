#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "jsonFileShortcuts.h"

namespace testing_support {

// A fresh temporary folder that is also the working directory while the fixture lives, so
// that the log "DebugMessage/Quarvel.log" lands inside it. Removed afterwards.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const std::filesystem::path& dir() const { return dir_; }
  std::string path(const std::string& relative) const { return (dir_ / relative).string(); }

  // Removes the log's folder. The logger lets go of its log first: Windows cannot remove a
  // folder that holds an open file.
  void clearLog() const;

  // The log's entries without their time stamps: "[function] message".
  std::vector<std::string> logEntries() const;
  std::vector<std::string> logMessages() const;  // the messages only

 private:
  std::filesystem::path dir_;
  std::filesystem::path previous_;
};

std::string readFile(const std::string& path);

// Bytes as upper-case hex pairs, each followed by a blank, for messages about raw bytes.
std::string hex(const std::string& bytes);
// A text file as a text-mode stream reads it: on Windows each CR LF as LF.
std::string readText(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
// Sets a file's last-write time (and its last-access time) to a time stamp in whole seconds.
void setLastWriteTime(const std::string& path, std::time_t time);
nlohmann::json readJson(const std::string& path);
void writeJson(const std::string& path, const nlohmann::json& value);

std::string testDataPath(const std::string& name);
std::string examplesPath(const std::string& name);

// A document's text as the library writes it on this system: each "\n" of text as the
// platform's line break (CR LF on Windows).
std::string asWritten(const std::string& text);

// Runs a command line through the system's shell with an empty standard input and returns
// its exit code, or -1 when it did not exit normally. The program named first may be given
// with "/" separators.
int runCommand(const std::string& command);

// A program's path as runCommand gives it to the system: on Windows with "\\" separators.
std::string commandPath(const std::string& program);

// A document's path in a folder as the library gives it to the system and the driver shows it:
// the library joins the two with two backslashes, which POSIX takes as one separator (shown
// as "/") and Windows takes as they stand.
std::string documentPath(const std::string& folder, const std::string& name);

// The failures the tests provoke, and the system's own text for each as the file layer reports
// it: Windows names a folder opened as a file "access denied", and a file created under a file
// a path not found.
enum class FileError { kNotFound, kIsAFolder, kUnderAFile, kInvalidName };
std::string systemReason(FileError error);

// This test program run again as a child process, for what needs several processes (a save
// killed mid-way, many processes into one log or one document). The child runs only test, a
// DISABLED_ one that the suite itself never runs, in the working folder of its parent, with
// childRole() giving role there.
class ChildProcess {
 public:
  ChildProcess(const std::string& test, const std::string& role);
  ~ChildProcess();  // kills a child that still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  int wait();  // its exit code; -1 when it did not exit by itself
  void kill();

 private:
#if defined(_WIN32)
  void* process_ = nullptr;
#else
  int pid_ = -1;
#endif
  bool ended_ = false;
  int code_ = -1;
};

// The role a child process was given; empty in the suite's own process.
std::string childRole();

// Runs body on a new thread whose stack holds bytes (reserved, taken only as used), and waits
// for it; false when no such thread was made.
bool runOnStack(std::size_t bytes, const std::function<void()>& body);

}  // namespace testing_support
