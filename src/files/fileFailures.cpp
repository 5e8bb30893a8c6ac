// The failure collector and the fault seam of the file layer, the same on every system.
#include "files/fileSystem.h"

#include "files/fileFaults.h"

#include <utility>

namespace paramtrans::files {

namespace {

// The innermost collector of this thread; none while the library runs inside a host.
thread_local FileFailureCollector* innermostCollector = nullptr;

// The innermost fault a test installed on this thread.
thread_local InjectedFileFault* innermostFault = nullptr;

// The innermost step action a test installed on this thread.
thread_local FileStepAction* innermostAction = nullptr;

// The innermost call recorder a test installed on this thread.
thread_local FileCallRecorder* innermostRecorder = nullptr;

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

bool isTemporaryNameOf(const std::string& name, const std::string& document) {
  // "." document "." xxxx-xxxx-xxxx-xxxx ".tmp"
  const size_t start = document.size() + 2;
  if (name.size() != start + 19 + 4 || name[0] != '.' ||
      name.compare(1, document.size(), document) != 0 || name[start - 1] != '.' ||
      name.compare(start + 19, 4, ".tmp") != 0) {
    return false;
  }
  for (size_t i = 0; i < 19; ++i) {
    const char c = name[start + i];
    const bool dash = i % 5 == 4;
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

InjectedFileFault::InjectedFileFault(FileStep step, int code)
    : step_(step), code_(code), outer_(innermostFault) {
  innermostFault = this;
}

InjectedFileFault::~InjectedFileFault() {
  innermostFault = outer_;
}

FileStepAction::FileStepAction(FileStep step, std::function<void()> action)
    : step_(step), action_(std::move(action)), outer_(innermostAction) {
  innermostAction = this;
}

FileStepAction::~FileStepAction() {
  innermostAction = outer_;
}

FileCallRecorder::FileCallRecorder() : outer_(innermostRecorder) {
  innermostRecorder = this;
}

FileCallRecorder::~FileCallRecorder() {
  innermostRecorder = outer_;
}

void recordFileCall(FileStep step, const std::string& path) {
  if (innermostRecorder != nullptr) innermostRecorder->calls_.push_back(FileCall{step, path});
}

int injectedFault(FileStep step) {
  for (FileStepAction* action = innermostAction; action != nullptr; action = action->outer_) {
    if (action->step_ == step && !action->running_) {
      action->running_ = true;
      action->action_();
      action->running_ = false;
      break;
    }
  }
  for (InjectedFileFault* fault = innermostFault; fault != nullptr; fault = fault->outer_) {
    if (fault->step_ == step) {
      ++fault->hits_;
      return fault->code_;
    }
  }
  return 0;
}

}  // namespace paramtrans::files
