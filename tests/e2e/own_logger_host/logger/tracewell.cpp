// Records each line it is given, "<log file>\t[<function>] <message>", in host-logger.txt of
// the working directory; writes no log of its own.
#include "Tracewell.h"

#include <cstdio>

void Tracewell::put(const std::string& logFile, const std::string& function,
                    const std::string& message) {
  const std::string line = logFile + "\t[" + function + "] " + message + "\n";
  if (std::FILE* record = std::fopen("host-logger.txt", "ab")) {
    std::fwrite(line.data(), 1, line.size(), record);
    std::fclose(record);
  }
}

void Tracewell::sync() {}
