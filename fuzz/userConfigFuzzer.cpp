// libFuzzer target: selector byte + bytes -> user config imported over new settings records ->
// both records written back.
#include <cstddef>
#include <cstdint>

#include "fuzzInputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::runUserConfig(data, size);
  return 0;
}
