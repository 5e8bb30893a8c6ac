/*
 * Passes a call to a new thread through a Call on the caller's stack, then waits for the thread
 * before reading the result. If the thread can't be set up, the body runs on the calling thread
 * instead.
 */
#include "largeStack.h"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace driver {

namespace {

struct Call {
  int (*body)(int, char**);
  int argc;
  char** argv;
  int result;
};

#if defined(_WIN32)
DWORD WINAPI start(void* argument) {
  Call& call = *static_cast<Call*>(argument);
  call.result = call.body(call.argc, call.argv);
  return 0;
}
#else
void* start(void* argument) {
  Call& call = *static_cast<Call*>(argument);
  // An exception can't cross to the waiting thread, so body must catch its own.
  call.result = call.body(call.argc, call.argv);
  return nullptr;
}
#endif

}  // namespace

int runOnLargeStack(std::size_t size, int (*body)(int, char**), int argc, char** argv) {
  Call call{body, argc, argv, 0};
#if defined(_WIN32)
  // Without the flag, size would be the stack's initial commit, not its reservation.
  const HANDLE thread =
      ::CreateThread(nullptr, size, start, &call, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) return body(argc, argv);
  ::WaitForSingleObject(thread, INFINITE);
  ::CloseHandle(thread);
#else
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return body(argc, argv);
  pthread_t thread;
  // A refused size skips the creation, so body never runs on a smaller new stack.
  const bool made = ::pthread_attr_setstacksize(&attributes, size) == 0 &&
                    ::pthread_create(&thread, &attributes, start, &call) == 0;
  ::pthread_attr_destroy(&attributes);
  if (!made) return body(argc, argv);
  ::pthread_join(thread, nullptr);
#endif
  return call.result;
}

}  // namespace driver
