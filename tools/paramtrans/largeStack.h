#pragma once

#include <cstddef>

namespace driver {

// The stack the driver's work runs on. The explanations walk a document's values recursively,
// and the readers accept documents nested kMaxJsonDepth (10,000) levels deep: at that depth
// --check took between 1.5 and 2 MB of stack in an optimised Linux build, beyond the 1 MB of a
// Windows program's main thread, and a build with AddressSanitizer takes several times that.
// The size is reserved, not committed: only what is used takes memory.
inline constexpr std::size_t kDriverStackSize = std::size_t{256} << 20;

// Runs body(argc, argv) on a new thread whose stack holds size bytes and gives its result;
// where no such thread can be made (too little address space), on the calling thread.
int runOnLargeStack(std::size_t size, int (*body)(int, char**), int argc, char** argv);

}  // namespace driver
