#pragma once

#include <string>
#include <vector>

#include "files/fileSteps.h"

// What the file operations tell of their failures and of what a save did besides replacing its
// document, and the collector that keeps both for whoever asked (the driver) on one thread.
namespace paramtrans::files {

// What the system said when one step of a file operation failed.
struct FileFailure {
  FileStep step = FileStep::kOpen;
  std::string path;    // the path that step worked on, as given to the system
  int code = 0;        // errno on POSIX, GetLastError() on Windows; 0 for a file that is
                       // there but is no regular file
  std::string reason;  // the system's own text for code ("No such file or directory"), or
                       // what the file is instead of a regular file ("is a FIFO")
};

// What a save did besides replacing its document as a whole, worth telling a user.
struct FileNote {
  enum class Kind {
    kKeptUnread,      // the old document, which was not read whole, was kept as copy
    kWrittenInPlace,  // no temporary file could be made in the folder: the document itself
                      // was emptied and written, so a save cut short leaves it torn
  };
  Kind kind = Kind::kKeptUnread;
  std::string path;  // the document, as given to the system
  std::string copy;  // kKeptUnread: the copy's path, as given to the system
};

// Collects the failures and notes of file operations made on this thread while it lives;
// nothing is kept when no collector is installed, which is how the library runs inside a
// host. The driver installs one around a translation to tell its user which step failed and
// why. Collectors nest: the innermost one receives the failures and the notes.
class FileFailureCollector {
 public:
  FileFailureCollector();
  ~FileFailureCollector();
  FileFailureCollector(const FileFailureCollector&) = delete;
  FileFailureCollector& operator=(const FileFailureCollector&) = delete;

  const std::vector<FileFailure>& failures() const { return failures_; }
  const std::vector<FileNote>& notes() const { return notes_; }

 private:
  friend void noteFileFailure(FileFailure failure);
  friend void noteFile(FileNote note);
  std::vector<FileFailure> failures_;
  std::vector<FileNote> notes_;
  FileFailureCollector* outer_;
};

// Hands a failure, or a note, to this thread's innermost collector, if there is one.
void noteFileFailure(FileFailure failure);
void noteFile(FileNote note);

}  // namespace paramtrans::files
