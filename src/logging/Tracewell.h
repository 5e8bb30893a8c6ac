#pragma once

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
