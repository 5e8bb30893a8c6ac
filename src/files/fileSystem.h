#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "files/fileFailures.h"

// The one seam between the translator and the operating system's files. Everything above it
// is portable C++17. fileSystem.cpp implements it: the replace algorithm, the same on every
// system, over the primitives of posix.inc or windows.inc, the one it includes for the target.
//
// Paths come in as the caller's byte strings. Each implementation turns such a text into the
// file it opens: on POSIX a run of backslashes is one "/", on Windows the text is a path in the
// process's ANSI code page and goes to the system as it stands. Logged and compared texts are
// never changed by this.
namespace paramtrans::files {

// Which file a path led to when it was asked: the device (volume) and the file's number on it.
// Two paths lead to the same file when both are known and equal.
struct FileIdentity {
  bool known = false;
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity& other) const {
    return known && other.known && device == other.device && file == other.file;
  }
};

// The identity of the file at path, also of one that may not be read; unknown when there is
// nothing there or the system does not tell.
FileIdentity fileIdentity(const std::string& path);

// Reads the whole file at path into text. False when it cannot be opened or read, and for
// anything but a regular file (a folder, a device, a pipe, a socket), which is opened without
// waiting and not read: its failure's reason names what it is ("is a FIFO"). On Windows the text
// ends at the first byte 0x1A, as a text-mode stream ends there.
bool readWholeFile(const std::string& path, std::string& text);

enum class ReplaceOutcome {
  kNotOpened,  // no file could be created for path (the caller may retry another spelling)
  kFailed,     // a later step failed; the old file is as it was and no temporary file is left
  kReplaced,   // the new text is on the disk under path
};

// Replaces the file at path by text and one line break (CR LF on Windows), durably: a new
// temporary file in the same folder is written and flushed to the disk, then moved over the
// target, and the folder's entry is flushed too. An existing target keeps its permission bits,
// and its owner and group where the process may give them (POSIX), or its attributes
// (Windows). A symbolic link is followed to the file it names, which is replaced; the link
// stays. A target that is there but is not a regular file (a folder, a device, a pipe, a
// socket, or a link to one) is refused (kNotOpened) and never opened. A failure at any step
// leaves the old file byte for byte.
//
// When the target is the file keepCopyOf names (a document that could not be read whole),
// its bytes are first copied, flushed, beside it as "<name>.unread-YYYYMMDD-HHMMSS" (local
// time, "-2", "-3", ... added where that name is taken); a copy that cannot be made fails the
// save and leaves the old file. Where the folder refuses a new file for want of permission
// but the target may be written, the target itself is emptied, written and flushed. Both are
// noted (FileNote).
//
// Each save holds the lock of its folder (see FolderLock) from before it creates its temporary
// file until it is done, so a temporary file of the same target that a save holding the lock
// finds was left by a save that was killed, or by one under way on this very thread; each save
// that replaced its target removes those left.
ReplaceOutcome replaceFileDurably(const std::string& path, std::string_view text,
                                  const FileIdentity& keepCopyOf = FileIdentity());

// While it lives, this thread holds the lock of the folder that every save into that folder
// takes: the saves this thread makes into it meanwhile share the lock, and no save of another
// thread or process comes between them. A translation holds it around its two saves, so the
// pair it leaves is one translation's. On POSIX the lock is on the folder itself (no lock file
// is made); a folder that cannot be opened, or whose file system has no locks, is not held, and
// each save then takes its own turn. On Windows it is a named mutex of the session, named after
// the folder's volume and file index, so that every spelling of the folder (letter case, short
// name, junction, subst drive) takes the same one; a folder that gives no handle is locked by
// its full path in capitals. Locks nest; their folders are matched as the system is given them.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool held() const { return held_; }

 private:
  friend struct FolderLocks;
  std::string key_;            // the folder as the system is given it, no closing separator
  std::intptr_t handle_ = -1;  // its descriptor (POSIX) or mutex (Windows)
  bool held_ = false;
  bool read_ = false;  // POSIX: a save's scan read its descriptor to the end
  int error_ = 0;      // why the folder could not be opened (errno, GetLastError())
  FolderLock* outer_;
};

// True when code, as a FileFailure gives it, says that there is nothing under the path: no
// such file, or no folder, drive or network share on the way to it. A name that the system
// refuses, or a file that it may not open, is something else.
bool meansNotFound(int code);

// What a status query tells of a path.
struct PathStatus {
  bool exists = false;
  bool isDirectory = false;
  std::time_t lastWriteTime = 0;  // seconds since the epoch, when it exists
};

// The status of path. A query that fails for another reason than "there is no such file"
// raises std::filesystem::filesystem_error.
PathStatus pathStatus(const std::string& path);

// The path's UTF-8 bytes re-encoded as GB2312 (code page 936 on Windows). Empty when any of
// it cannot be converted (bytes that are not UTF-8, a character that GB2312 lacks): such a
// path has no other spelling, as a spelling without those characters names another file.
std::string utf8PathToGb2312(const std::string& path);

// The text the system is given for path: on POSIX each run of backslashes becomes one "/", on
// Windows the path as it stands.
std::string systemPath(const std::string& path);

// Local time of a time stamp as "%Y-%m-%d %H:%M:%S", through the C runtime's thread-safe
// local-time conversion.
std::string formatLocalTime(std::time_t time);

// The same as "%Y%m%d-%H%M%S", for the names of kept copies.
std::string formatLocalTimeForName(std::time_t time);

}  // namespace paramtrans::files
