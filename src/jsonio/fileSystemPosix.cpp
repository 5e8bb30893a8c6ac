// The file seam on POSIX systems: descriptors, stat, rename and glibc's iconv.
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "jsonio/fileFaults.h"
#include "jsonio/fileSystem.h"
#include "jsonio/temporaryName.h"

namespace paramtrans::jsonio {

namespace {

// The system's text for an errno value; thread-safe, unlike strerror.
std::string reasonOf(int code) {
  return std::system_category().message(code);
}

// Hands the failure of one step, with the errno it left, to the innermost collector.
void fail(const char* step, const std::string& path, int code) {
  noteFileFailure(FileFailure{step, path, code, reasonOf(code)});
}

// Makes one step's call of the system, unless a test made the step fail: then errno holds the
// injected code and the call is not made. True when the step succeeded.
template <typename Call>
bool attempt(const char* step, Call call) {
  if (const int code = injectedFault(step)) {
    errno = code;
    return false;
  }
  return call();
}

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now; false when the system reports that the data could not be written.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

bool writeAll(int fd, std::string_view text, bool withLineBreak = true) {
  // The document and its final line break in one call.
  char lineBreak = '\n';
  iovec parts[2] = {{const_cast<char*>(text.data()), text.size()}, {&lineBreak, 1}};
  int count = withLineBreak ? 2 : 1;
  iovec* part = parts;
  while (count > 0) {
    const ssize_t written = ::writev(fd, part, count);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    if (written == 0) {
      errno = EIO;  // nothing taken and no reason given
      return false;
    }
    size_t done = static_cast<size_t>(written);
    while (count > 0 && done >= part->iov_len) {
      done -= part->iov_len;
      ++part;
      --count;
    }
    if (count > 0) {
      part->iov_base = static_cast<char*>(part->iov_base) + done;
      part->iov_len -= done;
    }
  }
  return true;
}

// What a save may do with its target: create it, or replace a file that we may write
// (opening it to append changes nothing in it). Anything else, a folder or a file without
// the right to write it, is no target to replace.
struct TargetState {
  bool replaceable = false;
  bool exists = false;
  bool isLink = false;    // refused as a symbolic link: the file it names is the target
  struct stat status {};  // of the existing target: what its replacement carries over
};

// The one status query of the target. With refuseLink, a target that is itself a symbolic
// link is not opened but reported as one, without a failure: nearly every target is a plain
// file, and asking first whether it is a link would cost every save a call of the system.
TargetState inspectTarget(const std::string& target, bool refuseLink) {
  TargetState state;
  // Not blocking: a pipe that nobody reads is refused at once instead of waiting for a reader.
  const int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | (refuseLink ? O_NOFOLLOW : 0);
  FileDescriptor probe(-1);
  if (!attempt("open", [&] {
        probe.reset(::open(target.c_str(), flags));
        return probe.valid() && ::fstat(probe.get(), &state.status) == 0;
      })) {
    const int error = errno;
    if (refuseLink && error == ELOOP && !probe.valid()) {
      state.isLink = true;
      return state;
    }
    state.replaceable = error == ENOENT && !probe.valid();
    if (!state.replaceable) fail("open", target, error);
    return state;
  }
  state.replaceable = true;
  state.exists = true;
  return state;
}

// The folder that holds target, as the system is given it.
std::string folderOf(const std::string& target) {
  const size_t slash = target.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return target.substr(0, slash);
}

// The name part of a path as the system is given it.
size_t nameStart(const std::string& target) {
  const size_t slash = target.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// A new temporary file beside target, created exclusively under a random name with the mode
// a new document gets (0666 less the umask), and locked for as long as lock lives: a save
// that takes the lock of another one's temporary file knows that its maker is gone (the
// system lets go of a killed process's locks). The lock is taken once the file is there, so
// a save that removed it as left over in that moment took it first: the name no longer leads
// to the file then, and another name is drawn.
bool createTemporary(const std::string& target, FileDescriptor& file, FileDescriptor& lock,
                     std::string& temporary) {
  const size_t start = nameStart(target);
  const std::string prefix = target.substr(0, start) + "." + target.substr(start) + ".";
  for (int tries = 0; tries < 8; ++tries) {
    temporary = temporaryName(prefix, tries > 0);
    if (attempt("create", [&] {
          file.reset(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
          return file.valid();
        })) {
      // A file system without locks keeps its temporary files from being taken for left over
      // all the same: no lock can be taken on them either.
      if (::flock(file.get(), LOCK_EX) == 0) {
        struct stat made {};
        struct stat named {};
        if (::fstat(file.get(), &made) != 0 || ::stat(temporary.c_str(), &named) != 0 ||
            made.st_dev != named.st_dev || made.st_ino != named.st_ino) {
          file.reset(-1);
          continue;
        }
      }
      // The lock belongs to the open file, which this second descriptor keeps open after the
      // file's own is closed to report its errors.
      lock.reset(::fcntl(file.get(), F_DUPFD_CLOEXEC, 0));
      return true;
    }
    if (errno != EEXIST) break;
  }
  return false;  // errno says why; the caller notes it
}

// Removes the temporary files that saves of target left when they were killed: those whose
// lock can be taken. A failure here changes nothing for the save that looks.
void removeLeftTemporaries(const std::string& target, const std::string& own) {
  const std::string folder = target.substr(0, nameStart(target));
  const std::string document = target.substr(nameStart(target));
  DIR* entries = ::opendir(folder.empty() ? "." : folder.c_str());
  if (entries == nullptr) return;
  while (const dirent* entry = ::readdir(entries)) {
    if (!isTemporaryNameOf(entry->d_name, document)) continue;
    const std::string temporary = folder + entry->d_name;
    if (temporary == own) continue;
    FileDescriptor left(::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!left.valid() || ::flock(left.get(), LOCK_EX | LOCK_NB) != 0) continue;
    // Still the file that was locked under that name: only then is it removed.
    struct stat locked {};
    struct stat named {};
    if (::fstat(left.get(), &locked) == 0 && S_ISREG(locked.st_mode) &&
        ::lstat(temporary.c_str(), &named) == 0 && named.st_dev == locked.st_dev &&
        named.st_ino == locked.st_ino) {
      ::unlink(temporary.c_str());
    }
  }
  ::closedir(entries);
}

// Copies the bytes of the document at target, as they are, to a new file beside it named
// "<name>.unread-<local time>" (a number added where that is taken), flushed to the disk.
// The folder's entry is flushed with the replace that follows.
bool keepCopy(const std::string& target, std::string& copy) {
  FileDescriptor from(-1);
  if (!attempt("keep copy", [&] {
        from.reset(::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        return from.valid();
      })) {
    fail("keep copy", target, errno);
    return false;
  }
  const std::string base = target + ".unread-" + formatLocalTimeForName(std::time(nullptr));
  FileDescriptor to(-1);
  for (int number = 1; !to.valid(); ++number) {
    copy = number == 1 ? base : base + "-" + std::to_string(number);
    to.reset(::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!to.valid() && (errno != EEXIST || number == 1000)) {
      fail("keep copy", copy, errno);
      return false;
    }
  }
  struct stat old {};
  if (::fstat(from.get(), &old) == 0) ::fchmod(to.get(), old.st_mode & 0777);
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(from.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      fail("keep copy", target, errno);
      ::unlink(copy.c_str());
      return false;
    }
    if (got == 0) break;
    if (!writeAll(to.get(), std::string_view(buffer, static_cast<size_t>(got)), false)) {
      fail("keep copy", copy, errno);
      ::unlink(copy.c_str());
      return false;
    }
  }
  if (!attempt("keep copy", [&] { return ::fsync(to.get()) == 0 && to.close(); })) {
    fail("keep copy", copy, errno);
    ::unlink(copy.c_str());
    return false;
  }
  return true;
}

// Writes the text into the open file, flushes it to the disk and closes it: the step that
// failed, or null.
const char* writeFlushAndClose(FileDescriptor& file, std::string_view text) {
  if (!attempt("write", [&] { return writeAll(file.get(), text); })) return "write";
  if (!attempt("flush", [&] { return ::fsync(file.get()) == 0; })) return "flush";
  if (!attempt("close", [&] { return file.close(); })) return "close";
  return nullptr;
}

// Writes the document into target itself: emptied, written, flushed. What a folder that may
// not be written leaves as the one way to save; a save cut short leaves it torn.
bool writeInPlace(const std::string& target, std::string_view text) {
  FileDescriptor file(-1);
  const char* failedStep = nullptr;
  if (!attempt("open", [&] {
        file.reset(::open(target.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC));
        return file.valid();
      })) {
    failedStep = "open";
  } else {
    failedStep = writeFlushAndClose(file, text);
  }
  noteFile(FileNote{FileNote::Kind::kWrittenInPlace, target, std::string()});
  if (failedStep == nullptr) return true;
  fail(failedStep, target, errno);
  return false;
}

// The file a save replaces: target itself, or the file that its chain of symbolic links names,
// however long. The replace then happens beside that file and the links stay as they are. A
// chain that loops, or longer than the system would follow, is refused.
bool resolveLinks(std::string& target) {
  constexpr int kMaxLinks = 40;  // as many as Linux follows in one path
  std::string text(256, '\0');
  for (int links = 0;; ++links) {
    ssize_t length = 0;
    const bool isLink = attempt("resolve", [&] {
      for (;;) {
        length = ::readlink(target.c_str(), &text[0], text.size());
        if (length < 0 || static_cast<size_t>(length) < text.size()) return length >= 0;
        text.resize(text.size() * 2);
      }
    });
    if (!isLink) {
      // No link (EINVAL), or nothing there yet: the later steps take it from here.
      if (errno == EINVAL || errno == ENOENT || errno == ENOTDIR) return true;
      fail("resolve", target, errno);
      return false;
    }
    if (links == kMaxLinks) {
      fail("resolve", target, ELOOP);
      return false;
    }
    const std::string named(text, 0, static_cast<size_t>(length));
    const size_t slash = target.rfind('/');
    if (named.empty()) return true;  // no file named: the later steps fail on it
    if (named.front() == '/' || slash == std::string::npos) {
      target = named;
    } else {
      target = target.substr(0, slash + 1) + named;  // relative to the link's own folder
    }
  }
}

// Gives the temporary file the owner, group and permission bits of the document it replaces,
// where they differ from what it was created with. An owner that the process may not give
// (it is not root) is no failure: the file keeps the process's owner, and the group too
// unless the process belongs to the old one, and the old mode all the same.
bool carryOver(int fd, const struct stat& old, const std::string& temporary) {
  struct stat created {};
  if (::fstat(fd, &created) != 0) {
    fail("set mode", temporary, errno);
    return false;
  }
  if (created.st_uid != old.st_uid || created.st_gid != old.st_gid) {
    const bool owned =
        attempt("set owner", [&] { return ::fchown(fd, old.st_uid, old.st_gid) == 0; });
    if (!owned && errno == EPERM && created.st_gid != old.st_gid) {
      ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);  // a group the process belongs to
    } else if (!owned && errno != EPERM) {
      fail("set owner", temporary, errno);
      return false;
    }
  }
  const mode_t mode = old.st_mode & 07777;
  if ((created.st_mode & 07777) == mode) return true;
  if (attempt("set mode", [&] { return ::fchmod(fd, mode) == 0; })) return true;
  fail("set mode", temporary, errno);
  return false;
}

// The folder of a replace, opened before the rename so that the folder flush after it cannot
// fail for want of a handle. A folder we may write but not read cannot be opened to flush; its
// rename is then left to the system, as writing in place would leave it.
struct Folder {
  std::string path;
  FileDescriptor handle{-1};
};

bool openFolder(Folder& folder) {
  if (attempt("open folder", [&] {
        folder.handle.reset(::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        return folder.handle.valid();
      })) {
    return true;
  }
  if (errno == EACCES) return true;
  fail("open folder", folder.path, errno);
  return false;
}

bool flushFolder(Folder& folder) {
  if (!folder.handle.valid()) return true;
  if (attempt("flush folder", [&] { return ::fsync(folder.handle.get()) == 0; })) return true;
  // Some file systems cannot flush a folder at all; there is nothing more to wait for.
  if (errno == EINVAL) return true;
  fail("flush folder", folder.path, errno);
  return false;
}

// Moves the temporary file over an existing target by exchanging the two, so that the old
// document stays at hand under the temporary name until the folder is flushed and can be put
// back if that fails. Where the file system cannot exchange, a plain rename replaces it.
enum class Moved { kNot, kRenamed, kExchanged };

Moved moveOver(const std::string& temporary, const std::string& target, bool exists) {
  Moved moved = Moved::kNot;
  attempt("replace", [&] {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    if (exists) {
      if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) ==
          0) {
        moved = Moved::kExchanged;
        return true;
      }
      if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != ENOENT) return false;
    }
#else
    (void)exists;
#endif
    if (::rename(temporary.c_str(), target.c_str()) != 0) return false;
    moved = Moved::kRenamed;
    return true;
  });
  if (moved == Moved::kNot) fail("replace", target, errno);
  return moved;
}

// Two backslashes and one name, "\\\\host": on Windows a network host without a share, which
// names no file. The store builds this path for a document of an empty folder; it has the
// same meaning here, rather than a file in the root folder.
bool namesHostOnly(const std::string& path) {
  return path.size() > 2 && path[0] == '\\' && path[1] == '\\' &&
         path.find_first_of("\\/", 2) == std::string::npos;
}

}  // namespace

std::string systemPath(const std::string& path) {
  if (namesHostOnly(path)) return path;  // shown as it is; no file is opened under it
  std::string native;
  native.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '\\') {
      native += path[i];
    } else if (i == 0 || path[i - 1] != '\\') {
      native += '/';  // the first backslash of a run; the rest of the run adds nothing
    }
  }
  return native;
}

bool readWholeFile(const std::string& path, std::string& text) {
  const std::string native = systemPath(path);
  if (namesHostOnly(path)) {
    fail("open", native, ENOENT);
    return false;
  }
  FileDescriptor file(-1);
  if (!attempt("open", [&] {
        file.reset(::open(native.c_str(), O_RDONLY | O_CLOEXEC));
        return file.valid();
      })) {
    fail("open", native, errno);
    return false;
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) {
    fail("read", native, errno);
    return false;
  }
  if (S_ISDIR(status.st_mode)) {
    fail("read", native, EISDIR);
    return false;
  }
  // The size is only a hint: the file may grow or shrink while it is read, and some files
  // report no size at all. A regular file that gives exactly the size it reported, and no
  // more although asked for more, is at its end: that saves asking once more for nothing.
  const size_t reported = S_ISREG(status.st_mode) ? static_cast<size_t>(status.st_size) : 0;
  std::string content;
  content.resize(S_ISREG(status.st_mode) ? reported + 1 : 4096);
  size_t length = 0;
  for (;;) {
    if (length == content.size()) content.resize(content.size() * 2);
    ssize_t got = 0;
    if (!attempt("read", [&] {
          got = ::read(file.get(), &content[length], content.size() - length);
          return got >= 0;
        })) {
      if (errno == EINTR) continue;
      fail("read", native, errno);
      return false;
    }
    if (got == 0) break;
    const bool shortRead = length + static_cast<size_t>(got) < content.size();
    length += static_cast<size_t>(got);
    if (shortRead && reported > 0 && length == reported) break;
  }
  content.resize(length);
  text = std::move(content);
  return true;
}

ReplaceOutcome replaceFileDurably(const std::string& path, std::string_view text,
                                  const FileIdentity& keepCopyOf) {
  std::string target = systemPath(path);
  if (target.empty() || target.back() == '/' || namesHostOnly(path)) {
    fail("create", target, target.empty() || namesHostOnly(path) ? ENOENT : EISDIR);
    return ReplaceOutcome::kNotOpened;
  }
  TargetState state = inspectTarget(target, true);
  if (state.isLink) {
    // The file that the link names is replaced, beside itself; the link stays.
    if (!resolveLinks(target)) return ReplaceOutcome::kNotOpened;
    state = inspectTarget(target, false);
  }
  if (!state.replaceable) return ReplaceOutcome::kNotOpened;

  // A document that could not be read whole is kept before anything replaces it.
  std::string copy;
  const bool unread =
      state.exists &&
      keepCopyOf == FileIdentity{true, static_cast<std::uint64_t>(state.status.st_dev),
                                 static_cast<std::uint64_t>(state.status.st_ino)};
  if (unread && !keepCopy(target, copy)) return ReplaceOutcome::kFailed;
  const auto dropCopy = [&copy] {
    if (!copy.empty()) ::unlink(copy.c_str());
  };

  // Create exclusively, write, flush, close, open the folder: a failure in any of these
  // removes the temporary file and leaves the target as it was.
  std::string temporary;
  FileDescriptor file(-1);
  FileDescriptor lock(-1);
  if (!createTemporary(target, file, lock, temporary)) {
    // A folder that may not be written, holding a document that may: the document itself is
    // written, as a save always did before it went through a temporary file.
    if (errno == EACCES && state.exists && S_ISREG(state.status.st_mode) && copy.empty()) {
      return writeInPlace(target, text) ? ReplaceOutcome::kReplaced : ReplaceOutcome::kFailed;
    }
    fail("create", temporary, errno);
    dropCopy();
    return ReplaceOutcome::kNotOpened;
  }
  Folder folder{folderOf(target)};
  const char* failedStep = nullptr;
  if (state.exists && !carryOver(file.get(), state.status, temporary)) {
    failedStep = "";  // noted by carryOver
  } else {
    failedStep = writeFlushAndClose(file, text);
    if (failedStep == nullptr && !openFolder(folder)) failedStep = "";  // noted by openFolder
  }
  if (failedStep != nullptr) {
    if (*failedStep != '\0') fail(failedStep, temporary, errno);
    ::unlink(temporary.c_str());
    dropCopy();
    return ReplaceOutcome::kFailed;
  }

  // Rename over the target, then flush the folder so that the rename (and the entry of a kept
  // copy) is on the disk too.
  const Moved moved = moveOver(temporary, target, state.exists);
  if (moved == Moved::kNot) {
    ::unlink(temporary.c_str());
    dropCopy();
    return ReplaceOutcome::kFailed;
  }
  if (!flushFolder(folder)) {
    // Put back what was there: the old document, or no document.
    if (moved == Moved::kExchanged) {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
      ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
#endif
      ::unlink(temporary.c_str());
      dropCopy();
    } else if (!state.exists) {
      ::unlink(target.c_str());
    } else if (!copy.empty()) {
      // The new document stayed: the copy holds the old one.
      noteFile(FileNote{FileNote::Kind::kKeptUnread, target, copy});
    }
    return ReplaceOutcome::kFailed;
  }
  if (moved == Moved::kExchanged) ::unlink(temporary.c_str());  // the old document
  lock.reset(-1);
  removeLeftTemporaries(target, temporary);
  if (!copy.empty()) noteFile(FileNote{FileNote::Kind::kKeptUnread, target, copy});
  return ReplaceOutcome::kReplaced;
}

FileIdentity fileIdentity(const std::string& path) {
  struct stat status {};
  if (namesHostOnly(path) || ::stat(systemPath(path).c_str(), &status) != 0) return {};
  return {true, static_cast<std::uint64_t>(status.st_dev),
          static_cast<std::uint64_t>(status.st_ino)};
}

PathStatus pathStatus(const std::string& path) {
  const std::string native = systemPath(path);
  PathStatus result;
  if (namesHostOnly(path)) return result;
  struct stat status {};
  if (!attempt("status", [&] { return ::stat(native.c_str(), &status) == 0; })) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return result;
    throw std::filesystem::filesystem_error("status", native,
                                            std::error_code(error, std::system_category()));
  }
  result.exists = true;
  result.isDirectory = S_ISDIR(status.st_mode);
  result.lastWriteTime = status.st_mtime;
  return result;
}

std::string utf8PathToGb2312(const std::string& path) {
  const iconv_t converter = ::iconv_open("GB2312", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::string();  // nothing to retry with
  std::string out(path.size() + 16, '\0');
  char* in = const_cast<char*>(path.data());
  size_t inLeft = path.size();
  char* next = &out[0];
  size_t outLeft = out.size();
  while (inLeft > 0) {
    if (::iconv(converter, &in, &inLeft, &next, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      const size_t used = static_cast<size_t>(next - out.data());
      out.resize(out.size() * 2);
      next = &out[used];
      outLeft = out.size() - used;
    } else if (errno == EILSEQ) {
      // Not UTF-8, or a character that GB2312 lacks: skip one byte and go on. The rest of a
      // skipped character are continuation bytes, which are skipped the same way.
      ++in;
      --inLeft;
    } else {
      break;  // EINVAL: an incomplete sequence ends the text
    }
  }
  ::iconv_close(converter);
  out.resize(static_cast<size_t>(next - out.data()));
  return out;
}

}  // namespace paramtrans::jsonio
