// libFuzzer target: bytes -> the node builder over the value they hold, fed by the text's events,
// by its parsed document and by the staging of a config around it: a refusal exactly when a
// part the node parser searches cannot be searched, and otherwise every node of the tree of the
// kind and validity that the kind table gives.
#include <cstddef>
#include <cstdint>

#include "fuzzInputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::runNodeTreeBuilder(data, size);
  return 0;
}
