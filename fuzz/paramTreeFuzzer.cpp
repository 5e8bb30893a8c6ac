// libFuzzer target: bytes -> document -> parameter node tree -> every typed cast.
#include <cstddef>
#include <cstdint>

#include "fuzzInputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::runParamTree(data, size);
  return 0;
}
