// A host's translation unit over the public header, compiled for syntax only in the host's
// settings (hostHeaders_compile.cmake). OWN_LOGGER: the host includes its logging library's
// header first (the host's own, or the stand-in's). INSIDE: the host's include folder is
// include/paramtrans itself. C_ENTRIES_ONLY: only the entry that never throws is called.
// Nothing else is included: the headers alone are under test.
#if defined(OWN_LOGGER)
#include "Tracewell.h"
#endif
#if defined(INSIDE)
#include "paramtrans.h"
#else
#include <paramtrans/paramtrans.h>
#endif

int translate(const char* userConfig, const char* settings, const char* output) {
  char error[256];
  const int status =
      transParamsToSettingsWithStatus(userConfig, settings, output, error, sizeof error);
  if (status != PARAMTRANS_WRITTEN) return status;
#if !defined(C_ENTRIES_ONLY)
  try {
    if (!transParamsToSettings(userConfig, settings, output)) return PARAMTRANS_NOT_WRITTEN;
  } catch (...) {
    return PARAMTRANS_STOPPED;
  }
#endif
#if defined(OWN_LOGGER) && !defined(C_ENTRIES_ONLY)
  Tracewell::sync();
#endif
  return PARAMTRANS_VERSION_MAJOR > 0 ? PARAMTRANS_WRITTEN : PARAMTRANS_STOPPED;
}
