// libFuzzer target: bytes -> inspect and learn settings read over new records -> written back.
#include <cstddef>
#include <cstdint>

#include "fuzzInputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::runSettingsDocument(data, size);
  return 0;
}
