// paramtrans: runs one translation from the command line.
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>

#include "paramtrans/paramtrans.h"

namespace {

constexpr int kUsageError = 64;  // EX_USAGE

void printUsage(std::ostream& out) {
  out << "usage: paramtrans USER_CONFIG SETTINGS_DIR OUTPUT_DIR\n"
         "\n"
         "Reads PCBOnlineSettings.json and PCBLearnSettings.json from SETTINGS_DIR, lays the\n"
         "user config over them and writes both into OUTPUT_DIR. The log is appended to\n"
         "DebugMessage/Quarvel.log under the current directory.\n"
         "\n"
         "exit status: 0 both documents written, 1 not written (see the log),\n"
         "             2 the translation stopped with an error, 64 wrong usage\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    printUsage(std::cout);
    return 0;
  }
  if (argc != 4) {
    printUsage(std::cerr);
    return kUsageError;
  }
  try {
    return transParamsToSettings(argv[1], argv[2], argv[3]) ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << "paramtrans: error: " << error.what() << '\n';
    return 2;
  } catch (...) {
    std::cerr << "paramtrans: error: unknown exception\n";
    return 2;
  }
}
