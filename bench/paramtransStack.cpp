// The stack one call takes, on a user config whose parameter holds a chain of sections levels
// deep (scripts/bench.sh runs it).
//
//   paramtrans_stack write LEVELS CONFIG      a Paper config whose "General" /
//                                             "ContourizeMiddleThreshold" is such a chain, the
//                                             innermost node at level LEVELS of the document
//   paramtrans_stack call CONFIG SETTINGS OUT one call of transParamsToSettings on a thread of
//                                             its own; prints the bytes of its stack it touched
//
// The thread's stack is a block of 256 MB filled with a pattern before the call; what the call
// touched is the part between the block's top and the lowest byte that no longer holds it.
#include <pthread.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "benchFiles.h"
#include "paramtrans/paramtrans.h"

namespace {

constexpr std::size_t kStackBytes = std::size_t{256} << 20;
constexpr unsigned char kPattern = 0xA5;

struct Call {
  const char* config;
  const char* settings;
  const char* out;
  bool written = false;
};

void* runCall(void* argument) {
  auto* call = static_cast<Call*>(argument);
  call->written = transParamsToSettings(call->config, call->settings, call->out);
  return nullptr;
}

int usage() {
  std::fprintf(stderr, "usage: paramtrans_stack write LEVELS CONFIG | call CONFIG SETTINGS OUT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "write" && argc == 4) {
    const int sections = std::atoi(argv[2]) - 3;  // the document, "General", the innermost node
    if (sections < 0) return usage();
    std::string text = R"({"Version": "Paper", "General": {"ContourizeMiddleThreshold": )";
    for (int i = 0; i < sections; ++i)
      text += R"({"ValueType": "SECTION", "Range": {"Value": 1}, "Value": )";
    text += R"({"Value": 1})" + std::string(static_cast<std::size_t>(sections), '}') + "}}";
    bench_files::writeText(argv[3], text);
    return 0;
  }
  if (mode != "call" || argc != 5) return usage();

  void* block =
      mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return 1;
  std::memset(block, kPattern, kStackBytes);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstack(&attributes, block, kStackBytes);
  Call call{argv[2], argv[3], argv[4]};
  pthread_t thread;
  if (pthread_create(&thread, &attributes, runCall, &call) != 0) return 1;
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);

  const auto* bytes = static_cast<const unsigned char*>(block);
  std::size_t untouched = 0;
  while (untouched < kStackBytes && bytes[untouched] == kPattern) ++untouched;
  std::printf("%s: %zu KiB of stack\n", call.written ? "written" : "not written",
              (kStackBytes - untouched) / 1024);
  return call.written ? 0 : 1;
}
