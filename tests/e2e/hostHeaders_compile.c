/* A C host's translation unit over the public header, compiled for syntax only in the host's
   settings (hostHeaders_compile.cmake). */
#include <paramtrans/paramtrans.h>

int translate(const char* userConfig, const char* settings, const char* output) {
  char error[256];
  if (!transParamsToSettings(userConfig, settings, output)) return PARAMTRANS_NOT_WRITTEN;
  return transParamsToSettingsWithStatus(userConfig, settings, output, error, sizeof error);
}
