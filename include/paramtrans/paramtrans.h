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
 * exception types, all derived from std::exception, named as its 3.7 releases name them: a
 * host compiled with those headers catches nlohmann::json::parse_error and the others) for
 *   - a user config that is not valid JSON, or nested deeper than 128 levels (parse_error),
 *     or that holds a number a double cannot hold, such as 1e400 (out_of_range),
 *   - a string, number, boolean or non-empty array in the user config where an object must
 *     be: the root, a section, a sub-section or a node (invalid_iterator),
 *   - a text that cannot be written as UTF-8 (type_error),
 * and std::filesystem::filesystem_error when the status of a settings document cannot be
 * queried for another reason than its absence (a link loop, a folder on the way that may not
 * be searched, a name too long).
 * The remaining steps do not run then and nothing more is written.
 *
 * Linkage: to C++ this header declares transParamsToSettings with C++ linkage, so that a
 * caller compiled with MSVC's default exception model (/EHsc, which takes every extern "C"
 * function for one that never throws) keeps its handlers around the call. The library
 * exports the same function under its plain name too, with C linkage, for C callers and for
 * hosts that look it up by name (GetProcAddress, dlsym). No exception may cross the frames of
 * a C caller: C hosts and other languages call transParamsToSettingsWithStatus below.
 *
 * Output: every step is logged to "DebugMessage/Quarvel.log" under the process's working
 * directory. Besides the log, the function prints the one line "save <path> failed!" to
 * standard output when a document cannot be written.
 *
 * Threads: the function runs on the caller's thread, starts no threads and keeps nothing
 * between calls. Its saves lock their own temporary files, and on Windows saves of one
 * document take turns across processes; concurrent calls share only the log and the files
 * their paths name in common.
 *
 * Version: paramtrans/version.h, included below, defines PARAMTRANS_VERSION_MAJOR, _MINOR,
 * _PATCH and PARAMTRANS_VERSION_STRING ("MAJOR.MINOR.PATCH").
 *
 * Debug hosts (Microsoft's C++ ABI): the DLL is built with the release runtime (/MD, and
 * _ITERATOR_DEBUG_LEVEL 0), and the C++ entry lets C++ standard-library objects (the JSON
 * library's exceptions) out of it. A C++ host compiled with a debug runtime (/MDd or /MTd,
 * which define _DEBUG) or with iterator debugging (_ITERATOR_DEBUG_LEVEL other than 0) has
 * other layouts of them, so its call of transParamsToSettings does not compile here: it says
 * so in a static_assert. Such a host calls transParamsToSettingsWithStatus, which passes byte
 * strings only and works with any runtime, or is built Release or RelWithDebInfo. A DLL built
 * Debug is the other way round; its CMake package defines PARAMTRANS_DEBUG_DLL for its hosts.
 * C callers are never affected. */

/* Found beside this header, whichever include folder the host names. */
#include "version.h"

#if defined(_WIN32)
#if defined(PARAMTRANS_BUILDING_LIBRARY)
#define PARAMTRANS_ENTRY __declspec(dllexport)
#else
#define PARAMTRANS_ENTRY __declspec(dllimport)
#endif
#else
#define PARAMTRANS_ENTRY __attribute__((visibility("default")))
#endif

#include <stddef.h>
#ifdef __cplusplus
#define PARAMTRANS_NOEXCEPT noexcept
#else
#include <stdbool.h>
#define PARAMTRANS_NOEXCEPT
#endif

/* What transParamsToSettingsWithStatus reports. */
enum ParamtransStatus {
  /* Both documents were written into outputDir (transParamsToSettings gives true). */
  PARAMTRANS_WRITTEN = 0,
  /* The call ran to its end without both documents written: the user config could not be
     opened (nothing written), or a document could not be written (transParamsToSettings gives
     false). The log says which. */
  PARAMTRANS_NOT_WRITTEN = 1,
  /* An error stopped the translation where transParamsToSettings raises an exception (or an
     argument was null); the error's text is in the caller's buffer. Nothing more was written
     after the error. */
  PARAMTRANS_STOPPED = 2
};

#if defined(__cplusplus) && defined(_MSC_VER) && !defined(PARAMTRANS_BUILDING_LIBRARY)
#if defined(_DEBUG) || (defined(_ITERATOR_DEBUG_LEVEL) && _ITERATOR_DEBUG_LEVEL != 0)
#define PARAMTRANS_HOST_DEBUG_RUNTIME 1
#else
#define PARAMTRANS_HOST_DEBUG_RUNTIME 0
#endif
#if defined(PARAMTRANS_DEBUG_DLL)
#define PARAMTRANS_DLL_DEBUG_RUNTIME 1
#else
#define PARAMTRANS_DLL_DEBUG_RUNTIME 0
#endif
#if PARAMTRANS_HOST_DEBUG_RUNTIME && !PARAMTRANS_DLL_DEBUG_RUNTIME
#define PARAMTRANS_RUNTIME_MISMATCH                                                            \
  "paramtrans: transParamsToSettings passes C++ standard-library objects (its exceptions), "   \
  "and this host's runtime is not the DLL's: the DLL is built with the release runtime (/MD, " \
  "_ITERATOR_DEBUG_LEVEL 0), this host with _DEBUG or iterator debugging. Call "               \
  "transParamsToSettingsWithStatus (byte strings only, any runtime) or build the host "        \
  "Release or RelWithDebInfo."
#elif !PARAMTRANS_HOST_DEBUG_RUNTIME && PARAMTRANS_DLL_DEBUG_RUNTIME
#define PARAMTRANS_RUNTIME_MISMATCH                                                          \
  "paramtrans: transParamsToSettings passes C++ standard-library objects (its exceptions), " \
  "and this host's runtime is not the DLL's: the DLL is a Debug build (/MDd), this host is " \
  "not. Link the release DLL, or call transParamsToSettingsWithStatus (byte strings only, "  \
  "any runtime)."
#endif
#endif

#ifdef __cplusplus
#ifdef PARAMTRANS_RUNTIME_MISMATCH
template <typename... Arguments>
struct ParamtransRuntimeMismatch {
  static constexpr bool kNone = false;
};
/* Takes the C++ entry's place in a host whose runtime the DLL does not share: a call does not
 * compile, and says why. */
template <typename... Arguments>
bool transParamsToSettings(Arguments...) {
  static_assert(ParamtransRuntimeMismatch<Arguments...>::kNone, PARAMTRANS_RUNTIME_MISMATCH);
  return false;
}
#else
PARAMTRANS_ENTRY bool transParamsToSettings(const char* userConfigPath, const char* settingsDir,
                                            const char* outputDir);
#endif
extern "C" {
#else
PARAMTRANS_ENTRY bool transParamsToSettings(const char* userConfigPath, const char* settingsDir,
                                            const char* outputDir);
#endif

/* The same translation as transParamsToSettings, for callers across which no exception may
 * pass: C, C#'s P/Invoke, Python's ctypes. It never throws. It returns one of ParamtransStatus
 * as an int. With PARAMTRANS_STOPPED, the error's text (the exception's what()) is copied into
 * errorText as valid UTF-8, each byte of it that is not part of a UTF-8 character written as
 * "\xHH" (the JSON library's parse error quotes what it read, which may end inside a
 * character), cut to errorTextSize - 1 bytes at a character boundary and always NUL-terminated;
 * with the other two results errorText holds the empty text. errorText may be null when
 * errorTextSize is 0. A null path gives PARAMTRANS_STOPPED without touching any file or the log. */
PARAMTRANS_ENTRY int transParamsToSettingsWithStatus(const char* userConfigPath,
                                                     const char* settingsDir, const char* outputDir,
                                                     char* errorText,
                                                     size_t errorTextSize) PARAMTRANS_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
