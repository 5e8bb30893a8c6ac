// libFuzzer target: bytes -> the user config's node tree built from the parsed document and from
// the parse's events, which must agree (trees, records, imports and errors).
#include <cstddef>
#include <cstdint>

#include "fuzzInputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::runNodeTreeBuilders(data, size);
  return 0;
}
