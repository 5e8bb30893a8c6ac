#ifndef PARAMTRANS_PARAMTRANS_H
#define PARAMTRANS_PARAMTRANS_H

/* The parameter translator of the inspection application.
 *
 * bool transParamsToSettings(userConfigPath, settingsDir, outputDir)
 *
 * Reads PCBOnlineSettings.json and PCBLearnSettings.json from settingsDir over built-in
 * defaults, lays the user config at userConfigPath over them and writes both documents, under
 * the same names, into outputDir.
 *
 * Arguments: three NUL-terminated byte strings, none of them null (UTF-8 on Linux, the ANSI
 * code page on Windows). Both folders must exist: outputDir is never created, and it may be
 * settingsDir itself (the documents are then rewritten in place, after both were read).
 *
 * Result: true only when both documents were written into outputDir. False, with nothing
 * written, when the user config cannot be opened; false when either document cannot be
 * written (the other one is still attempted). A settings document that is missing, not JSON
 * or has a member of the wrong type is no failure: its defaults take the place of what could
 * not be read, and the log says so.
 *
 * Exceptions: a C++ caller receives the JSON library's exceptions (nlohmann::json's
 * exception types, all derived from std::exception) for
 *   - a user config that is not valid JSON, or nested deeper than 128 levels (parse_error),
 *     or that holds a number a double cannot hold, such as 1e400 (out_of_range),
 *   - a string, number, boolean or non-empty array in the user config where an object must
 *     be: the root, a section, a sub-section or a node (invalid_iterator),
 *   - a text that cannot be written as UTF-8 (type_error),
 * and std::filesystem::filesystem_error when the status of a settings document cannot be
 * queried for another reason than its absence (a link loop, a folder on the way that may not
 * be searched, a name too long).
 * The remaining steps do not run then and nothing more is written. No exception may cross the
 * frames of a C caller: a C host must pass only user configs that cannot raise (valid JSON of
 * the expected shape), or call the function from a C++ wrapper that catches std::exception.
 *
 * Output: every step is logged to "DebugMessage/Quarvel.log" under the process's working
 * directory. Besides the log, the function prints the one line "save <path> failed!" to
 * standard output when a document cannot be written.
 *
 * Threads: the function runs on the caller's thread, starts no threads, takes no locks and
 * keeps nothing between calls; concurrent calls share only the log and the files their paths
 * name in common.
 *
 * Version: paramtrans/version.h, included below, defines PARAMTRANS_VERSION_MAJOR, _MINOR,
 * _PATCH and PARAMTRANS_VERSION_STRING ("MAJOR.MINOR.PATCH"). */

#include "paramtrans/version.h"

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
