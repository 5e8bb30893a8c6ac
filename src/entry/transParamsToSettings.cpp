#include <string>

#include "jsonio/jsonFile.h"
#include "logging/log.h"
#include "paramtrans/paramtrans.h"

namespace {

void log(const std::string& message) {
  logLine("transParamsToSettings", message);
}

}  // namespace

bool transParamsToSettings(const char* userConfigPath, const char* settingsDir,
                           const char* outputDir) {
  (void)settingsDir;
  (void)outputDir;
  log("Start transform");

  Json userConfig;
  if (!loadJsonFile(userConfigPath, userConfig)) {
    log(std::string("Load json file ") + userConfigPath + " faild.");
    Tracewell::sync();
    return false;
  }
  log(std::string("Load json file ") + userConfigPath + " success.");

  Tracewell::sync();
  return true;
}
