#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace testing_support {

// A fresh temporary folder that is also the working directory while the fixture lives, so
// that the log "DebugMessage/Quarvel.log" lands inside it. Removed afterwards.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const std::filesystem::path& dir() const { return dir_; }
  std::string path(const std::string& relative) const { return (dir_ / relative).string(); }

  // The log's entries without their time stamps: "[function] message".
  std::vector<std::string> logEntries() const;
  std::vector<std::string> logMessages() const;  // the messages only

 private:
  std::filesystem::path dir_;
  std::filesystem::path previous_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
// Sets a file's last-write time (and its last-access time) to a time stamp in whole seconds.
void setLastWriteTime(const std::string& path, std::time_t time);
nlohmann::json readJson(const std::string& path);
void writeJson(const std::string& path, const nlohmann::json& value);

std::string testDataPath(const std::string& name);
std::string examplesPath(const std::string& name);

}  // namespace testing_support
