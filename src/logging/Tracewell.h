#pragma once

// Every member passes std::string. With Microsoft's C++ ABI a caller must share the logging
// library's runtime: the release one (/MD, _ITERATOR_DEBUG_LEVEL 0), unless the package was
// built Debug (PARAMTRANS_DEBUG_DLL).
#if defined(_MSC_VER) && !defined(PARAMTRANS_BUILDING_LIBRARY) && \
    !defined(TRACEWELL_BUILDING_LOGGER)
#if defined(_DEBUG) || (defined(_ITERATOR_DEBUG_LEVEL) && _ITERATOR_DEBUG_LEVEL != 0)
#ifndef PARAMTRANS_DEBUG_DLL
#error \
    "tracewell stand-in: Tracewell's members pass std::string, and this host is compiled with _DEBUG or iterator debugging while tracewell.dll has the release runtime (/MD, _ITERATOR_DEBUG_LEVEL 0). Build the host Release or RelWithDebInfo, or call paramtrans through transParamsToSettingsWithStatus without this header."
#endif
#elif defined(PARAMTRANS_DEBUG_DLL)
#error \
    "tracewell stand-in: Tracewell's members pass std::string, and tracewell.dll is a Debug build (/MDd) while this host is not. Link the release build."
#endif
#endif

#include <string>

#include "exportMacros.h"

// The host application's logging class. Only static operations; nobody constructs one.
// The three-argument put and sync live in the logging library; the two-argument put and the
// assignment operators are defined and exported by the translator.
class Tracewell {
 public:
  TRACEWELL_API static void put(const std::string& logFile, const std::string& function,
                                const std::string& message);
  TRACEWELL_API static void sync();

  PARAMTRANS_API static void put(const std::string& function, const std::string& message);
  PARAMTRANS_API Tracewell& operator=(const Tracewell& other);
  PARAMTRANS_API Tracewell& operator=(Tracewell&& other) noexcept;
};
