#pragma once

// While it lives, whatever the process writes to its standard output goes to its standard
// error instead: the library's "save ... failed!" line then stays out of a JSON report that
// the driver prints on standard output. Both C and C++ streams are flushed at either end.
class StandardOutputToError {
 public:
  StandardOutputToError();
  ~StandardOutputToError();
  StandardOutputToError(const StandardOutputToError&) = delete;
  StandardOutputToError& operator=(const StandardOutputToError&) = delete;

 private:
  int saved_ = -1;  // a duplicate of the original standard output, or -1
};
