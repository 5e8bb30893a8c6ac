#include "testSupport.h"

#include "Tracewell.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

#if defined(_WIN32)
#include <sys/utime.h>
#else
#include <utime.h>
#endif

namespace fs = std::filesystem;

namespace testing_support {

void TempDirTest::SetUp() {
  previous_ = fs::current_path();
  // A name nobody else holds: create_directory reports whether this call made the folder.
  std::random_device random;
  const fs::path base = fs::temp_directory_path();
  do {
    char name[40];
    std::snprintf(name, sizeof name, "paramtrans-test-%04x-%04x-%04x", random() & 0xFFFF,
                  random() & 0xFFFF, random() & 0xFFFF);
    dir_ = base / name;
  } while (!fs::create_directory(dir_));
  dir_ = fs::canonical(dir_);
  fs::current_path(dir_);
  // The logger looks its files up again after a sync: from here on the log is this folder's.
  Tracewell::sync();
}

void TempDirTest::TearDown() {
  fs::current_path(previous_);
  std::error_code error;
  fs::permissions(dir_, fs::perms::owner_all, error);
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

void setLastWriteTime(const std::string& path, std::time_t time) {
#if defined(_WIN32)
  struct _utimbuf times = {time, time};
  const int result = _utime(path.c_str(), &times);
#else
  struct utimbuf times = {time, time};
  const int result = utime(path.c_str(), &times);
#endif
  if (result != 0) throw std::system_error(errno, std::generic_category(), "utime " + path);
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
