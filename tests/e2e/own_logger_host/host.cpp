// The host: translates the user config it is given, its own logging library beside it.
//   host USER_CONFIG SETTINGS_DIR OUTPUT_DIR
#include <cstdio>
#include <exception>

#include "Tracewell.h"  // the host's own logging library

#include <paramtrans/paramtrans.h>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: host USER_CONFIG SETTINGS_DIR OUTPUT_DIR\n");
    return 64;
  }
  try {
    const bool written = transParamsToSettings(argv[1], argv[2], argv[3]);
    Tracewell::sync();
    return written ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "host: %s\n", error.what());
    return 2;
  }
}
