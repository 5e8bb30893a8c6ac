#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// The one seam between the translator and the operating system's files. Everything above it
// is portable C++17; fileSystemPosix.cpp and fileSystemWindows.cpp implement it, and CMake
// builds the one that fits the target.
//
// Paths come in as the caller's byte strings. Each implementation turns such a text into the
// file it opens: on POSIX a run of backslashes is one "/", on Windows the text is a path in the
// process's ANSI code page and goes to the system as it stands. Logged and compared texts are
// never changed by this.
namespace paramtrans::jsonio {

// What the system said when one step of a file operation failed.
struct FileFailure {
  std::string step;    // "resolve", "open", "read", "create", "set owner", "set mode",
                       // "write", "flush", "close", "open folder", "replace", "flush folder",
                       // "status"
  std::string path;    // the path that step worked on, as given to the system
  int code = 0;        // errno on POSIX, GetLastError() on Windows
  std::string reason;  // the system's own text for code ("No such file or directory")
};

// Collects the failures of file operations made on this thread while it lives; nothing is
// kept when no collector is installed, which is how the library runs inside a host. The
// driver installs one around a translation to tell its user which step failed and why.
// Collectors nest: the innermost one receives the failures.
class FileFailureCollector {
 public:
  FileFailureCollector();
  ~FileFailureCollector();
  FileFailureCollector(const FileFailureCollector&) = delete;
  FileFailureCollector& operator=(const FileFailureCollector&) = delete;

  const std::vector<FileFailure>& failures() const { return failures_; }

 private:
  friend void noteFileFailure(FileFailure failure);
  std::vector<FileFailure> failures_;
  FileFailureCollector* outer_;
};

// Hands a failure to this thread's innermost collector, if there is one.
void noteFileFailure(FileFailure failure);

// Reads the whole file at path into text. False when it cannot be opened or read, and for a
// folder, which is no file to read. On Windows the text ends at the first byte 0x1A, as a
// text-mode stream ends there.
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
// stays. A failure at any step leaves the old file byte for byte.
ReplaceOutcome replaceFileDurably(const std::string& path, std::string_view text);

// What a status query tells of a path.
struct PathStatus {
  bool exists = false;
  bool isDirectory = false;
  std::time_t lastWriteTime = 0;  // seconds since the epoch, when it exists
};

// The status of path. A query that fails for another reason than "there is no such file"
// raises std::filesystem::filesystem_error.
PathStatus pathStatus(const std::string& path);

// The path's UTF-8 bytes re-encoded as GB2312 (code page 936 on Windows), skipping what cannot
// be converted: byte sequences that are not UTF-8 and characters that GB2312 lacks.
std::string utf8PathToGb2312(const std::string& path);

// The text the system is given for path: on POSIX each run of backslashes becomes one "/", on
// Windows the path as it stands.
std::string systemPath(const std::string& path);

// Local time of a time stamp as "%Y-%m-%d %H:%M:%S", through the C runtime's thread-safe
// local-time conversion.
std::string formatLocalTime(std::time_t time);

}  // namespace paramtrans::jsonio
