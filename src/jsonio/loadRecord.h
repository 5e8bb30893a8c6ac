#pragma once

#include <string>

// What the reload guard remembers of the last load of one document.
struct LoadRecord {
  bool loaded = false;
  std::string path;           // byte for byte as passed to the last successful load
  std::string lastWriteTime;  // that file's last-write time then, "%Y-%m-%d %H:%M:%S" local
};
