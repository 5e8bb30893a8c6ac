/*
 * Repoints descriptor 1 at standard error on construction and puts it back on destruction, using a
 * saved duplicate.
 */
#include "standardOutput.h"

#include <cstdio>
#include <iostream>

#if defined(_WIN32)
#include <io.h>
#define PARAMTRANS_DUP _dup
#define PARAMTRANS_DUP2 _dup2
#define PARAMTRANS_CLOSE _close
#else
#include <unistd.h>
#define PARAMTRANS_DUP ::dup
#define PARAMTRANS_DUP2 ::dup2
#define PARAMTRANS_CLOSE ::close
#endif

namespace {

constexpr int kOutput = 1;
constexpr int kError = 2;

void flushAll() {
  std::cout.flush();
  std::fflush(stdout);
}

}  // namespace

StandardOutputToError::StandardOutputToError() {
  // Text buffered earlier must leave before the switch, or it would land on standard error.
  flushAll();
  saved_ = PARAMTRANS_DUP(kOutput);
  if (saved_ >= 0 && PARAMTRANS_DUP2(kError, kOutput) < 0) {
    PARAMTRANS_CLOSE(saved_);
    saved_ = -1;
  }
}

StandardOutputToError::~StandardOutputToError() {
  // Flushes while descriptor 1 still means standard error, so held text cannot reach the restored
  // output.
  flushAll();
  if (saved_ < 0) return;
  PARAMTRANS_DUP2(saved_, kOutput);
  PARAMTRANS_CLOSE(saved_);
}
