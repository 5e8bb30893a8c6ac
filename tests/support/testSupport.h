#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>
#include <nlohmann/json.hpp>

namespace testing_support {

// A fresh temporary folder that is also the working directory while the fixture lives, so
// that the log "DebugMessage/Quarvel.log" lands inside it. Removed afterwards.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const boost::filesystem::path& dir() const { return dir_; }
  std::string path(const std::string& relative) const { return (dir_ / relative).string(); }

  // The log's entries without their time stamps: "[function] message".
  std::vector<std::string> logEntries() const;
  std::vector<std::string> logMessages() const;  // the messages only

 private:
  boost::filesystem::path dir_;
  boost::filesystem::path previous_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
nlohmann::json readJson(const std::string& path);
void writeJson(const std::string& path, const nlohmann::json& value);

std::string testDataPath(const std::string& name);
std::string examplesPath(const std::string& name);

}  // namespace testing_support
