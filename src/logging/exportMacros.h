#pragma once

// Symbol visibility of the translator and of the logging library it talks to.
// PARAMTRANS_API marks what the translator itself exports; TRACEWELL_API marks what the
// logging library exports (and the translator imports).
#if defined(_WIN32)
#if defined(PARAMTRANS_BUILDING_LIBRARY)
#define PARAMTRANS_API __declspec(dllexport)
#else
#define PARAMTRANS_API __declspec(dllimport)
#endif
#if defined(TRACEWELL_BUILDING_LOGGER)
#define TRACEWELL_API __declspec(dllexport)
#else
#define TRACEWELL_API __declspec(dllimport)
#endif
#else
#define PARAMTRANS_API __attribute__((visibility("default")))
#define TRACEWELL_API __attribute__((visibility("default")))
#endif
