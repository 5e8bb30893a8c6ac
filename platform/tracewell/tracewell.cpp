// Stand-in for the host application's logging library.
//
// Each entry is one line "YYYY-MM-DD HH:MM:SS.mmm [function] message", appended to the named
// file (relative to the working directory, folders created when missing). An entry is handed
// to the system with a single append write while it is put, so an error that leaves the caller
// before sync() loses nothing, and entries from many threads never share a line.
// sync() asks the system to push what it still buffers to the disk.
// A failure to log is swallowed: logging never throws and never changes a caller's result.
#include "Tracewell.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <set>
#include <string>

namespace {

// A file to push to disk on sync(). The element type is local to this file so that the set's
// template code stays local too: the library exports put and sync and nothing of the
// standard library that a host could bind to.
struct WrittenFile {
  std::string path;
  bool operator<(const WrittenFile& other) const { return path < other.path; }
};

std::mutex gMutex;
std::set<WrittenFile> gWrittenFiles;

std::string timeStamp() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[40];
  const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  std::snprintf(text + n, sizeof text - n, ".%03d", static_cast<int>(millis));
  return text;
}

void makeParentFolders(const std::string& path) {
  for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
    const std::string folder = path.substr(0, pos);
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return;
  }
}

int openForAppend(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0 && errno == ENOENT) {
    makeParentFolders(path);
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  }
  return fd;
}

}  // namespace

void Tracewell::put(const std::string& logFile, const std::string& function,
                    const std::string& message) {
  try {
    std::string line = timeStamp();
    line.reserve(line.size() + function.size() + message.size() + 5);
    line += " [";
    line += function;
    line += "] ";
    line += message;
    line += '\n';

    std::lock_guard<std::mutex> lock(gMutex);
    const int fd = openForAppend(logFile);
    if (fd < 0) return;
    const char* data = line.data();
    size_t left = line.size();
    while (left > 0) {
      const ssize_t written = ::write(fd, data, left);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) break;
      data += written;
      left -= static_cast<size_t>(written);
    }
    ::close(fd);
    gWrittenFiles.insert(WrittenFile{logFile});
  } catch (...) {
    // Out of memory while formatting: the entry is lost, the caller goes on.
  }
}

void Tracewell::sync() {
  try {
    std::lock_guard<std::mutex> lock(gMutex);
    for (const WrittenFile& file : gWrittenFiles) {
      const int fd = ::open(file.path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      if (fd < 0) continue;
      ::fdatasync(fd);
      ::close(fd);
    }
    gWrittenFiles.clear();
  } catch (...) {
  }
}
