#pragma once

#include <ctime>
#include <string>

#include <boost/filesystem/path.hpp>

// The one place where a path text turns into the file the system opens.
// The store builds paths with doubled backslashes, which Windows reads as one separator.
// Elsewhere every run of backslashes becomes one "/". The text that is logged and compared
// stays exactly as the caller passed it; only file access goes through this.
boost::filesystem::path toNativePath(const std::string& path);

// Local time of a time stamp as "%Y-%m-%d %H:%M:%S" (thread-safe).
std::string formatLocalTime(std::time_t time);
