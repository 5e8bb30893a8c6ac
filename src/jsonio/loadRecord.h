#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <exception>
#include <optional>
#include <string>

#include <boost/filesystem/exception.hpp>

#include "jsonio/nativePath.h"
#include "logging/log.h"

// What the reload guard remembers of the last load of one document.
struct LoadRecord {
  bool loaded = false;
  std::string path;           // byte for byte as passed to the last successful load
  std::string lastWriteTime;  // that file's last-write time then, "%Y-%m-%d %H:%M:%S" local
};

// The last-write time of the file at native, or nothing when there is none. A status query
// that fails for another reason raises the same error as the library's existence check.
inline std::optional<std::time_t> lastWriteTimeOf(const boost::filesystem::path& native) {
  struct stat status {};
  if (::stat(native.c_str(), &status) == 0) return status.st_mtime;
  const int error = errno;
  if (error == ENOENT || error == ENOTDIR) return std::nullopt;
  throw boost::filesystem::filesystem_error(
      "boost::filesystem::status", native,
      boost::system::error_code(error, boost::system::system_category()));
}

// Loads target from path with load(path, target), unless the same path was loaded
// successfully through this record and the file's last-write time (to the second) is the
// same. This is the one place where the JSON library's errors are caught: they end the load
// as failed, and what load had already set in target stays set.
template <typename Target, typename LoadOperation>
bool loadWithLastWriteTimeChecking(const std::string& path, LoadRecord& record, LoadOperation load,
                                   Target& target) {
  static const std::string kFunction = "loadWithLastWriteTimeChecking";
  logLine(kFunction, "start load " + path);

  const std::optional<std::time_t> lastWrite = lastWriteTimeOf(toNativePath(path));
  if (!lastWrite) {
    logLine(kFunction, "warning: file is not exist");
    record.loaded = false;
    return false;
  }
  const std::string writeTime = formatLocalTime(*lastWrite);
  if (path == record.path && writeTime == record.lastWriteTime) {
    if (record.loaded) {
      logLine(kFunction, "file is alerady loaded");
      return true;
    }
  } else {
    record.loaded = false;
  }

  try {
    record.loaded = load(path, target);
  } catch (const std::exception& error) {
    logLine(kFunction, error.what());
    record.loaded = false;
    logLine(kFunction, "load failed");
    return false;
  }
  if (!record.loaded) {
    logLine(kFunction, "load failed");
    return false;
  }
  record.path = path;
  record.lastWriteTime = writeTime;
  logLine(kFunction, "load success");
  return true;
}
