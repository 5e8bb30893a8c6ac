// paramtrans: runs one translation from the command line, explains one, or prints the JSON
// Schema of a variant's user config.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "explain/explainTranslation.h"
#include "explain/userConfigSchema.h"
#include "paramtrans/paramtrans.h"

namespace {

constexpr int kUsageError = 64;  // EX_USAGE

void printUsage(std::ostream& out) {
  out << "usage: paramtrans USER_CONFIG SETTINGS_DIR OUTPUT_DIR\n"
         "       paramtrans --explain [--json] USER_CONFIG SETTINGS_DIR [OUTPUT_DIR]\n"
         "       paramtrans --schema copper|paper\n"
         "\n"
         "Reads PCBOnlineSettings.json and PCBLearnSettings.json from SETTINGS_DIR, lays the\n"
         "user config over them and writes both into OUTPUT_DIR. The log is appended to\n"
         "DebugMessage/Quarvel.log under the current directory.\n"
         "\n"
         "--explain runs the same translation and prints what it did: the version recognised,\n"
         "how each settings document loaded (where a load stopped, members not carried), every\n"
         "setting changed (key path: old -> new), what each given parameter set, and each key,\n"
         "node, rank, word or sub-section that was not used and why. Without OUTPUT_DIR it\n"
         "writes no file and no log line; with it, the documents are written as above.\n"
         "--json prints the same report as one JSON document.\n"
         "\n"
         "--schema prints a JSON Schema (draft 2020-12) of the variant's user config, for\n"
         "editors that validate and complete user configs.\n"
         "\n"
         "exit status: 0 done (both documents written, when there is an OUTPUT_DIR),\n"
         "             1 not written or the user config could not be opened (see the log),\n"
         "             2 the translation stopped with an error, 64 wrong usage\n";
}

int printError(const char* what) {
  std::cerr << "paramtrans: error: " << what << '\n';
  return 2;
}

int translate(const char* userConfig, const char* settingsDir, const char* outputDir) {
  try {
    return transParamsToSettings(userConfig, settingsDir, outputDir) ? 0 : 1;
  } catch (const std::exception& error) {
    return printError(error.what());
  } catch (...) {
    return printError("unknown exception");
  }
}

int explainRun(const std::vector<std::string>& args, bool json) {
  paramtrans::explain::Explanation explanation;
  try {
    explanation = paramtrans::explain::explainTranslation(args[0], args[1]);
  } catch (const std::exception& error) {
    return printError(error.what());
  }
  int status = explanation.userConfigOpened ? 0 : 1;
  std::string error = explanation.stopped ? explanation.error : std::string();
  if (args.size() == 3) {
    try {
      const bool written = transParamsToSettings(args[0].c_str(), args[1].c_str(), args[2].c_str());
      paramtrans::explain::noteOutput(explanation, args[2], written);
      if (!written) status = 1;
    } catch (const std::exception& e) {
      paramtrans::explain::noteOutputError(explanation, args[2], e.what());
      error = e.what();
    }
  }
  if (json) {
    std::cout << explanation.report.dump(4) << '\n';
  } else {
    std::cout << paramtrans::explain::reportText(explanation.report);
  }
  std::cout.flush();
  if (!error.empty()) return printError(error.c_str());
  return status;
}

int printSchema(const char* variant) {
  const nlohmann::json schema = paramtrans::explain::userConfigSchema(variant);
  if (schema.is_null()) {
    std::cerr << "paramtrans: --schema takes copper or paper, not \"" << variant << "\"\n";
    return kUsageError;
  }
  std::cout << schema.dump(4) << '\n';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    printUsage(std::cout);
    return 0;
  }
  if (!args.empty() && args[0] == "--schema") {
    if (args.size() != 2) {
      printUsage(std::cerr);
      return kUsageError;
    }
    return printSchema(args[1].c_str());
  }
  bool explainMode = false;
  bool json = false;
  while (!args.empty() && (args[0] == "--explain" || args[0] == "--json")) {
    (args[0] == "--explain" ? explainMode : json) = true;
    args.erase(args.begin());
  }
  if (explainMode) {
    if (args.size() != 2 && args.size() != 3) {
      printUsage(std::cerr);
      return kUsageError;
    }
    return explainRun(args, json);
  }
  if (json || args.size() != 3) {
    printUsage(std::cerr);
    return kUsageError;
  }
  return translate(args[0].c_str(), args[1].c_str(), args[2].c_str());
}
