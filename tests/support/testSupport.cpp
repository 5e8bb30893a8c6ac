#include "testSupport.h"

#include "Tracewell.h"

#include <fstream>
#include <sstream>

namespace fs = boost::filesystem;

namespace testing_support {

void TempDirTest::SetUp() {
  previous_ = fs::current_path();
  dir_ = fs::temp_directory_path() / fs::unique_path("paramtrans-test-%%%%-%%%%-%%%%");
  fs::create_directories(dir_);
  dir_ = fs::canonical(dir_);
  fs::current_path(dir_);
  // The logger looks its files up again after a sync: from here on the log is this folder's.
  Tracewell::sync();
}

void TempDirTest::TearDown() {
  fs::current_path(previous_);
  boost::system::error_code error;
  fs::permissions(dir_, fs::owner_all, error);
  fs::remove_all(dir_, error);
}

std::vector<std::string> TempDirTest::logEntries() const {
  std::vector<std::string> entries;
  std::ifstream in((dir_ / "DebugMessage/Quarvel.log").string());
  std::string line;
  while (std::getline(in, line)) {
    // "YYYY-MM-DD HH:MM:SS.mmm " is 24 characters.
    entries.push_back(line.size() > 24 ? line.substr(24) : line);
  }
  return entries;
}

std::vector<std::string> TempDirTest::logMessages() const {
  std::vector<std::string> messages;
  for (const std::string& entry : logEntries()) {
    const size_t close = entry.find("] ");
    messages.push_back(close == std::string::npos ? entry : entry.substr(close + 2));
  }
  return messages;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

nlohmann::json readJson(const std::string& path) {
  return nlohmann::json::parse(readFile(path));
}

void writeJson(const std::string& path, const nlohmann::json& value) {
  writeFile(path, value.dump(4) + "\n");
}

std::string testDataPath(const std::string& name) {
  return std::string(PARAMTRANS_TEST_DATA_DIR) + "/" + name;
}

std::string examplesPath(const std::string& name) {
  return std::string(PARAMTRANS_EXAMPLES_DIR) + "/" + name;
}

}  // namespace testing_support
