// Stand-in for the host application's logging library.
//
// Each entry is one line "YYYY-MM-DD HH:MM:SS.mmm [function] message", appended to the named
// file (relative to the working directory, folders created when missing). An entry is handed
// to the system with a single append write while it is put, so an error that leaves the caller
// before sync() loses nothing, and entries from many threads never share a line.
// sync() asks the system to push what it still buffers to the disk.
// A failure to log is swallowed: logging never throws and never changes a caller's result.
//
// A log stays open between entries: a translation puts a dozen of them, and an open and a
// close for each would cost more than the entry itself; each entry is one write. At the first
// entry after a sync() (and at the very first) the name is looked up again, and a log that was
// moved, deleted or replaced since, or a name that now leads elsewhere because the working
// directory changed, is opened afresh. The entries between two syncs, one translation's, so
// stay together in one file; those put after their log was deleted, before the next sync, go
// with it.
//
// On Windows an open file keeps its folder from being moved or deleted and cannot be replaced,
// and a file deleted while open keeps its name until it is closed: a log held open there would
// take the entries written after its deletion with it. So each entry opens the log to append,
// writes its line (ended by CR LF, as Windows text files are) in one WriteFile and closes it,
// and sync() flushes each log written since the last sync through a handle of its own. The
// writers of one log take turns through a byte-range lock, so that entries of several
// processes never share a line.
#include "Tracewell.h"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex gMutex;

// Appends "YYYY-MM-DD HH:MM:SS.mmm" of the present moment, in local time.
void appendTimeStamp(std::string& line) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  // The date and time of day change once a second; entries within it reuse the text.
  thread_local std::time_t lastSecond = -1;
  thread_local char secondText[32];
  thread_local size_t secondLength = 0;
  if (seconds != lastSecond) {
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    secondLength = std::strftime(secondText, sizeof secondText, "%Y-%m-%d %H:%M:%S", &local);
    lastSecond = seconds;
  }
  const int ms = static_cast<int>(millis < 0 ? millis + 1000 : millis);
  const char fraction[4] = {'.', static_cast<char>('0' + ms / 100),
                            static_cast<char>('0' + ms / 10 % 10),
                            static_cast<char>('0' + ms % 10)};
  line.append(secondText, secondLength);
  line.append(fraction, sizeof fraction);
}

#if defined(_WIN32)

// Names written since the last sync; few, one a translation.
std::vector<std::string> gUnsynced;

// Others may read, write, move and delete the log between and during entries.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

void makeParentFolders(const std::string& path) {
  for (size_t pos = path.find_first_of("/\\", 1); pos != std::string::npos;
       pos = path.find_first_of("/\\", pos + 1)) {
    const std::string folder = path.substr(0, pos);
    if (!::CreateDirectoryA(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
      return;
    }
  }
}

// Appending only: every write lands at the end of the file, whoever else appends to it.
HANDLE openForAppend(const std::string& path) {
  const auto open = [&path] {
    return ::CreateFileA(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE, kShareAll, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE handle = open();
  if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_PATH_NOT_FOUND) {
    makeParentFolders(path);
    handle = open();
  }
  return handle;
}

void writeAll(HANDLE handle, const std::string& text) {
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    DWORD written = 0;
    const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    if (!::WriteFile(handle, data, chunk, &written, nullptr) || written == 0) return;
    data += written;
    left -= written;
  }
}

// Appending is one write at the file's end only where the file system makes it so; Wine, and
// some network file systems, find the end and then write there, so two processes may write
// at the same end and run their lines together. Every writer of the log takes one byte far
// past any end, locked exclusively, around its append: one entry is one whole line.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

void appendEntry(const std::string& path, const std::string& line) {
  const HANDLE log = openForAppend(path);
  if (log == INVALID_HANDLE_VALUE) return;
  OVERLAPPED place{};
  place.OffsetHigh = kLockOffsetHigh;
  const bool locked = ::LockFileEx(log, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &place) != 0;
  writeAll(log, line);
  if (locked) ::UnlockFileEx(log, 0, 1, 0, &place);
  ::CloseHandle(log);
  for (const std::string& name : gUnsynced) {
    if (name == path) return;
  }
  gUnsynced.push_back(path);
}

constexpr char kLineEnd[] = "\r\n";

#else

// A log kept open: the name it was put under, and which file that name led to. The type is
// local to this file so that the list's template code stays local too: the library exports
// put and sync and nothing of the standard library that a host could bind to.
struct OpenLog {
  std::string path;
  int fd = -1;
  dev_t device = 0;
  ino_t inode = 0;
  bool unsynced = false;  // written since the last sync
  bool checked = false;   // its name was looked up since the last sync
};

// More logs than this are not kept open at once: the one opened longest ago is closed.
constexpr size_t kMaxOpenLogs = 8;

std::vector<OpenLog> gLogs;  // in the order they were opened

void makeParentFolders(const std::string& path) {
  for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
    const std::string folder = path.substr(0, pos);
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return;
  }
}

// Opened without blocking, so that a FIFO under the log's name (with no reader, an open for
// writing would wait for one) fails at once instead of holding up the caller.
int openForAppend(const std::string& path) {
  constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK;
  int fd = ::open(path.c_str(), kFlags, 0666);
  if (fd < 0 && errno == ENOENT) {
    makeParentFolders(path);
    fd = ::open(path.c_str(), kFlags, 0666);
  }
  return fd;
}

// Closes a kept log; what was written to it since the last sync is pushed first, so that
// sync() keeps its promise for entries put before the log was moved or set aside.
void closeLog(OpenLog& log) {
  if (log.unsynced) ::fdatasync(log.fd);
  ::close(log.fd);
  log.fd = -1;
}

// The kept log to append an entry for path to, opened when needed; null when it cannot be.
OpenLog* logFor(const std::string& path) {
  auto kept = gLogs.begin();
  while (kept != gLogs.end() && kept->path != path) ++kept;
  if (kept != gLogs.end()) {
    // Between syncs the log is written without a look: one call of the system an entry.
    if (kept->checked) return &*kept;
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0 && named.st_dev == kept->device &&
        named.st_ino == kept->inode) {
      kept->checked = true;
      return &*kept;
    }
    closeLog(*kept);
    gLogs.erase(kept);
  }

  const int fd = openForAppend(path);
  if (fd < 0) return nullptr;
  struct stat opened {};
  // A FIFO with a reader opens too: the log is never written into one, where entries would
  // go to whoever reads it and a full pipe would stop the caller.
  if (::fstat(fd, &opened) != 0 || S_ISFIFO(opened.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  if (gLogs.size() >= kMaxOpenLogs) {
    closeLog(gLogs.front());
    gLogs.erase(gLogs.begin());
  }
  OpenLog log;
  log.path = path;
  log.fd = fd;
  log.device = opened.st_dev;
  log.inode = opened.st_ino;
  log.checked = true;
  gLogs.push_back(std::move(log));
  return &gLogs.back();
}

void writeAll(int fd, const std::string& text) {
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    left -= static_cast<size_t>(written);
  }
}

void appendEntry(const std::string& path, const std::string& line) {
  OpenLog* log = logFor(path);
  if (log == nullptr) return;
  writeAll(log->fd, line);
  log->unsynced = true;
}

constexpr char kLineEnd[] = "\n";

#endif

}  // namespace

void Tracewell::put(const std::string& logFile, const std::string& function,
                    const std::string& message) {
  try {
    std::string line;
    line.reserve(32 + function.size() + message.size() + 4 + sizeof kLineEnd - 1);
    appendTimeStamp(line);
    line += " [";
    line += function;
    line += "] ";
    line += message;
    line += kLineEnd;

    std::lock_guard<std::mutex> lock(gMutex);
    appendEntry(logFile, line);
  } catch (...) {
    // Out of memory while formatting: the entry is lost, the caller goes on.
  }
}

void Tracewell::sync() {
  try {
    std::lock_guard<std::mutex> lock(gMutex);
#if defined(_WIN32)
    for (const std::string& name : gUnsynced) {
      // Flushing through any handle of a file pushes all that the system holds of it.
      const HANDLE log = ::CreateFileA(name.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (log == INVALID_HANDLE_VALUE) continue;
      ::FlushFileBuffers(log);
      ::CloseHandle(log);
    }
    gUnsynced.clear();
#else
    for (OpenLog& log : gLogs) {
      log.checked = false;
      if (!log.unsynced) continue;
      ::fdatasync(log.fd);
      log.unsynced = false;
    }
#endif
  } catch (...) {
    // The lock could not be taken: nothing is pushed, the caller goes on.
  }
}
