#ifndef PARAMTRANS_PARAMTRANS_H
#define PARAMTRANS_PARAMTRANS_H

/* The parameter translator of the inspection application.
 *
 * transParamsToSettings reads PCBOnlineSettings.json and PCBLearnSettings.json from
 * settingsDir over built-in defaults, lays the user config at userConfigPath over them and
 * writes both documents into outputDir. Every step is logged to "DebugMessage/Quarvel.log"
 * under the working directory. Returns true only when both documents were written.
 * A user config that is not valid JSON, or holds a value where an object must be, raises the
 * JSON library's exception to a C++ caller; nothing more is written then. */

#if defined(_WIN32)
#if defined(PARAMTRANS_BUILDING_LIBRARY)
#define PARAMTRANS_ENTRY __declspec(dllexport)
#else
#define PARAMTRANS_ENTRY __declspec(dllimport)
#endif
#else
#define PARAMTRANS_ENTRY __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#else
#include <stdbool.h>
#endif

PARAMTRANS_ENTRY bool transParamsToSettings(const char* userConfigPath, const char* settingsDir,
                                            const char* outputDir);

#ifdef __cplusplus
}
#endif

#endif
