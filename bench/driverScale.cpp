// The driver against the library call, as whole processes: this program makes a user config
// in which every list holds N children, or one whose first ranked list holds N children of one
// rank, or runs transParamsToSettings alone on one, so that bench/driverScale.sh can time both
// it and the driver's modes with /usr/bin/time (wall time, peak resident memory).
//
//   paramtrans_driver_scale make EXAMPLE N OUT_JSON
//   paramtrans_driver_scale make-one-rank EXAMPLE N OUT_JSON
//   paramtrans_driver_scale call USER_CONFIG SETTINGS_DIR OUTPUT_DIR
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "largeConfigs.h"
#include "paramtrans/paramtrans.h"

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if ((mode == "make" || mode == "make-one-rank") && argc == 5) {
    const long long n = std::atoll(argv[3]);
    const bool written = mode == "make" ? large_configs::writeEveryListConfig(argv[2], n, argv[4])
                                        : large_configs::writeOneRankConfig(argv[2], n, argv[4]);
    if (!written) {
      std::fprintf(stderr, "cannot make %s from %s\n", argv[4], argv[2]);
      return 1;
    }
    return 0;
  }
  if (mode == "call" && argc == 5) {
    try {
      return transParamsToSettings(argv[2], argv[3], argv[4]) ? 0 : 1;
    } catch (const std::exception& error) {
      std::fprintf(stderr, "error: %s\n", error.what());
      return 2;
    }
  }
  std::fprintf(stderr,
               "usage: paramtrans_driver_scale make EXAMPLE N OUT_JSON\n"
               "       paramtrans_driver_scale make-one-rank EXAMPLE N OUT_JSON\n"
               "       paramtrans_driver_scale call USER_CONFIG SETTINGS_DIR OUTPUT_DIR\n");
  return 64;
}
