// libFuzzer target: bytes -> the driver's screen of the library's staged parse, which must never
// pass a user config in which the explanation finds a mistake.
#include <cstddef>
#include <cstdint>

#include "fuzzInputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::runMistakeScreen(data, size);
  return 0;
}
