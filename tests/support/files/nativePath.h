#pragma once

#include <filesystem>
#include <string>

#include "files/fileSystem.h"

// Test support: the library itself hands every path text to the file seam
// (paramtrans::files::systemPath), which is what these spell for the tests.

// The file a path text names, as the file seam hands it to the system: the store builds paths
// with doubled backslashes, which Windows reads as one separator; elsewhere every run of
// backslashes becomes one "/". The text that is logged and compared stays exactly as the
// caller passed it; only file access goes through this.
inline std::filesystem::path toNativePath(const std::string& path) {
  return std::filesystem::path(paramtrans::files::systemPath(path));
}

using paramtrans::files::formatLocalTime;
