// The fault seam of the file layer, the same on every system.
#include "files/fileFaults.h"

#include <utility>

namespace paramtrans::files {

namespace {

// The innermost fault a test installed on this thread.
thread_local InjectedFileFault* innermostFault = nullptr;

// The innermost step action a test installed on this thread.
thread_local FileStepAction* innermostAction = nullptr;

// The innermost call recorder a test installed on this thread.
thread_local FileCallRecorder* innermostRecorder = nullptr;

}  // namespace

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
