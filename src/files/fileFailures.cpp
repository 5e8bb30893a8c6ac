// The failure collector of the file layer, the same on every system.
#include "files/fileFailures.h"

#include <utility>

namespace paramtrans::files {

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

void noteFile(FileNote note) {
  if (innermostCollector != nullptr) innermostCollector->notes_.push_back(std::move(note));
}

}  // namespace paramtrans::files
