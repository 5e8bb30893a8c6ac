// The failure collector and the fault seam of the file layer, the same on every system.
#include "jsonio/fileSystem.h"

#include "jsonio/fileFaults.h"

#include <utility>

namespace paramtrans::jsonio {

namespace {

// The innermost collector of this thread; none while the library runs inside a host.
thread_local FileFailureCollector* innermostCollector = nullptr;

// The innermost fault a test installed on this thread.
thread_local InjectedFileFault* innermostFault = nullptr;

}  // namespace

FileFailureCollector::FileFailureCollector() : outer_(innermostCollector) {
  innermostCollector = this;
}

FileFailureCollector::~FileFailureCollector() {
  innermostCollector = outer_;
}

void noteFileFailure(FileFailure failure) {
  if (innermostCollector != nullptr) innermostCollector->failures_.push_back(std::move(failure));
}

InjectedFileFault::InjectedFileFault(std::string step, int code)
    : step_(std::move(step)), code_(code), outer_(innermostFault) {
  innermostFault = this;
}

InjectedFileFault::~InjectedFileFault() {
  innermostFault = outer_;
}

int injectedFault(const char* step) {
  for (InjectedFileFault* fault = innermostFault; fault != nullptr; fault = fault->outer_) {
    if (fault->step_ == step) {
      ++fault->hits_;
      return fault->code_;
    }
  }
  return 0;
}

}  // namespace paramtrans::jsonio
