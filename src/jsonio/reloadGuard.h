#pragma once

#include <exception>
#include <string>

#include "files/fileSystem.h"
#include "jsonio/loadRecord.h"
#include "logging/log.h"

namespace paramtrans::jsonio {

// Loads target from path with load(path, target), unless the same path was loaded
// successfully through this record and the file's last-write time (to the second) is the
// same. This is the one place where the JSON library's errors are caught: they end the load
// as failed, and what load had already set in target stays set. A status query that fails
// for another reason than a missing file raises std::filesystem::filesystem_error, which
// passes to the caller. A file that is there but was not read whole is remembered in the
// record, so that a save over it keeps it.
template <typename Target, typename LoadOperation>
bool loadWithLastWriteTimeChecking(const std::string& path, LoadRecord& record, LoadOperation load,
                                   Target& target) {
  static const std::string kFunction = "loadWithLastWriteTimeChecking";
  logLine(kFunction, "start load " + path);

  const files::PathStatus status = files::pathStatus(path);
  if (!status.exists) {
    logLine(kFunction, "warning: file is not exist");
    record.loaded = false;
    record.unread = {};
    return false;
  }
  const std::string writeTime = files::formatLocalTime(status.lastWriteTime);
  // The record lives in the settings record it guards, and the entry makes both afresh for each
  // translation and loads each document once: within one call the record is always new here,
  // so this branch never fires there. It is what the guard does for a caller that keeps its
  // record across loads (the tests do), and its log line is the one that caller sees.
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
    record.unread = files::fileIdentity(path);
    logLine(kFunction, "load failed");
    return false;
  }
  if (!record.loaded) {
    record.unread = files::fileIdentity(path);
    logLine(kFunction, "load failed");
    return false;
  }
  record.unread = {};
  record.path = path;
  record.lastWriteTime = writeTime;
  logLine(kFunction, "load success");
  return true;
}

}  // namespace paramtrans::jsonio
