// libFuzzer target: bytes -> the driver's own warnings, explained from the library's staged
// config, which must tell every mistake that --check lists.
#include <cstddef>
#include <cstdint>

#include "fuzzInputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::runExplanation(data, size);
  return 0;
}
