// libFuzzer target: bytes -> both settings documents read by the document reader over the
// parsed bytes and by the staged reader over the bytes themselves, which must agree.
#include <cstddef>
#include <cstdint>

#include "fuzzInputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::runStagedReading(data, size);
  return 0;
}
