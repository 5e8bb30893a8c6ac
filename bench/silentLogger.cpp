// A logging library that does nothing. Preloaded into the benchmark (LD_PRELOAD), its put and
// sync take the place of the stand-in's, so that the ratio benchmark shows what a call costs
// without its log: scripts/bench.sh runs the ratios so once more after the whole table.
#include "Tracewell.h"

void Tracewell::put(const std::string&, const std::string&, const std::string&) {}

void Tracewell::sync() {}
