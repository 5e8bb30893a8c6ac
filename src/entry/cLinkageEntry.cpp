// The entry under its plain, unmangled name, with C linkage: the name that C callers link and
// that hosts look up with GetProcAddress or dlsym. This file must not see the public header,
// which declares the same name with C++ linkage for C++ callers. The JSON library's errors
// leave it as they leave the C++ entry: noexcept(false) (and, with MSVC, /EHc- on this file)
// keeps the compiler from taking an extern "C" function for one that cannot throw.
#include "entry/translation.h"
#include "logging/exportMacros.h"

extern "C" PARAMTRANS_API bool transParamsToSettings(const char* userConfigPath,
                                                     const char* settingsDir,
                                                     const char* outputDir) noexcept(false) {
  return paramtrans::runTranslation(userConfigPath, settingsDir, outputDir);
}
