#pragma once

#include <functional>
#include <string>
#include <vector>

#include "files/fileSteps.h"

// A test seam of the file layer: makes one step of the file operations fail as if the system
// had refused it, so that every failure path can be walked without a broken disk. Dormant
// unless a test installs a fault; the check is one thread-local read per step.
namespace paramtrans::files {

// While it lives, every step step made on this thread fails with code (an errno value on POSIX, a
// GetLastError() value on Windows) instead of reaching the system. Faults nest; the innermost one
// for a step is in force.
class InjectedFileFault {
 public:
  InjectedFileFault(FileStep step, int code);
  ~InjectedFileFault();
  InjectedFileFault(const InjectedFileFault&) = delete;
  InjectedFileFault& operator=(const InjectedFileFault&) = delete;

  int hits() const { return hits_; }  // how often the step was refused

 private:
  friend int injectedFault(FileStep step);
  FileStep step_;
  int code_;
  int hits_ = 0;
  InjectedFileFault* outer_;
};

// While it lives, action runs each time the step step is about to be made on this thread,
// before any fault of that step: a test stops a save there (a process killed mid-save) or
// makes another save while this one is under way. An action does not run again from inside
// itself.
class FileStepAction {
 public:
  FileStepAction(FileStep step, std::function<void()> action);
  ~FileStepAction();
  FileStepAction(const FileStepAction&) = delete;
  FileStepAction& operator=(const FileStepAction&) = delete;

 private:
  friend int injectedFault(FileStep step);
  FileStep step_;
  std::function<void()> action_;
  bool running_ = false;
  FileStepAction* outer_;
};

// One call of the system that makes a save durable, as a FileCallRecorder saw it made: a flush
// of a file (kFlush) or of a folder (kFlushFolder), or a move over a document (kReplace), and
// the path of what it was made on as the system is given it.
struct FileCall {
  FileStep step;
  std::string path;
};

// While it lives, every such call made on this thread is recorded, in order, as it is made: a
// test sees that the temporary file was flushed before the move and the folder after it, not
// only that the steps were reported done.
class FileCallRecorder {
 public:
  FileCallRecorder();
  ~FileCallRecorder();
  FileCallRecorder(const FileCallRecorder&) = delete;
  FileCallRecorder& operator=(const FileCallRecorder&) = delete;

  const std::vector<FileCall>& calls() const { return calls_; }

 private:
  friend void recordFileCall(FileStep step, const std::string& path);
  std::vector<FileCall> calls_;
  FileCallRecorder* outer_;
};

// Hands a call about to be made to this thread's innermost recorder, if there is one.
void recordFileCall(FileStep step, const std::string& path);

// Runs the actions of step, then gives the code the step is to fail with on this thread, or 0 when
// it is to reach the system.
int injectedFault(FileStep step);

}  // namespace paramtrans::files
