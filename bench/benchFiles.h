#pragma once

// Whole files read and written as bytes, for the benchmarks' inputs and floors.
#include <fstream>
#include <sstream>
#include <string>

namespace bench_files {

inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace bench_files
