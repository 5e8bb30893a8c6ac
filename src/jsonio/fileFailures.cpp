// The failure collector of the file seam, the same on every system.
#include "jsonio/fileSystem.h"

#include <utility>

namespace paramtrans::jsonio {

namespace {

// The innermost collector of this thread; none while the library runs inside a host.
thread_local FileFailureCollector* innermostCollector = nullptr;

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

}  // namespace paramtrans::jsonio
