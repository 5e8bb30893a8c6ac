// The file seam on POSIX systems: descriptors, stat, rename and glibc's iconv.
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "jsonio/fileSystem.h"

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
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

bool writeAll(int fd, std::string_view text) {
  // The document and its final line break in one call.
  char lineBreak = '\n';
  iovec parts[2] = {{const_cast<char*>(text.data()), text.size()}, {&lineBreak, 1}};
  int count = 2;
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
  mode_t permissions = 0;  // of the existing target, carried over to its replacement
};

TargetState inspectTarget(const std::string& target) {
  TargetState state;
  // Not blocking: a pipe that nobody reads is refused at once instead of waiting for a reader.
  FileDescriptor probe(::open(target.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC));
  if (!probe.valid()) {
    const int error = errno;
    state.replaceable = error == ENOENT;
    if (!state.replaceable) fail("open", target, error);
    return state;
  }
  struct stat status {};
  if (::fstat(probe.get(), &status) != 0) {
    fail("open", target, errno);
    return state;
  }
  state.replaceable = true;
  state.exists = true;
  state.permissions = status.st_mode & 07777;
  return state;
}

// The folder that holds target, as the system is given it.
std::string folderOf(const std::string& target) {
  const size_t slash = target.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return target.substr(0, slash);
}

// A new temporary file beside target, created exclusively under a random name.
FileDescriptor createTemporary(const std::string& target, std::string& temporary) {
  const size_t slash = target.rfind('/');
  const std::string prefix = target.substr(0, slash == std::string::npos ? 0 : slash + 1) + "." +
                             target.substr(slash == std::string::npos ? 0 : slash + 1) + ".";
  static const char kDigits[] = "0123456789abcdef";
  std::random_device random;
  int error = EEXIST;
  for (int attempt = 0; attempt < 8; ++attempt) {
    temporary = prefix;
    for (int group = 0; group < 4; ++group) {
      if (group > 0) temporary += '-';
      const unsigned bits = random();
      for (int digit = 0; digit < 4; ++digit) temporary += kDigits[(bits >> (4 * digit)) & 0xF];
    }
    temporary += ".tmp";
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.valid()) return FileDescriptor(file.release());
    error = errno;
    if (error != EEXIST) break;
  }
  fail("create", temporary, error);
  return FileDescriptor(-1);
}

// Flushes the folder's entries to the disk, so that a rename in it survives a power cut.
bool flushFolder(const std::string& folder) {
  FileDescriptor handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!handle.valid() || ::fsync(handle.get()) != 0) {
    fail("flush folder", folder, errno);
    return false;
  }
  return true;
}

}  // namespace

std::string systemPath(const std::string& path) {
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
  FileDescriptor file(::open(native.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) {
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
  // report no size at all.
  std::string content;
  content.resize(S_ISREG(status.st_mode) ? static_cast<size_t>(status.st_size) + 1 : 4096);
  size_t length = 0;
  for (;;) {
    if (length == content.size()) content.resize(content.size() * 2);
    const ssize_t got = ::read(file.get(), &content[length], content.size() - length);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      fail("read", native, errno);
      return false;
    }
    if (got == 0) break;
    length += static_cast<size_t>(got);
  }
  content.resize(length);
  text = std::move(content);
  return true;
}

ReplaceOutcome replaceFileDurably(const std::string& path, std::string_view text) {
  const std::string target = systemPath(path);
  if (target.empty() || target.back() == '/') {
    fail("create", target, target.empty() ? ENOENT : EISDIR);
    return ReplaceOutcome::kNotOpened;
  }
  const TargetState state = inspectTarget(target);
  if (!state.replaceable) return ReplaceOutcome::kNotOpened;

  std::string temporary;
  FileDescriptor file = createTemporary(target, temporary);
  if (!file.valid()) return ReplaceOutcome::kNotOpened;

  bool done = writeAll(file.get(), text);
  if (!done) fail("write", temporary, errno);
  if (done && state.exists && ::fchmod(file.get(), state.permissions) != 0) {
    fail("set mode", temporary, errno);
    done = false;
  }
  if (done && ::fsync(file.get()) != 0) {
    fail("flush", temporary, errno);
    done = false;
  }
  if (!file.close() && done) {
    fail("close", temporary, errno);
    done = false;
  }
  if (done && ::rename(temporary.c_str(), target.c_str()) != 0) {
    fail("replace", target, errno);
    done = false;
  }
  if (!done) {
    ::unlink(temporary.c_str());
    return ReplaceOutcome::kFailed;
  }
  return flushFolder(folderOf(target)) ? ReplaceOutcome::kReplaced : ReplaceOutcome::kFailed;
}

PathStatus pathStatus(const std::string& path) {
  const std::string native = systemPath(path);
  PathStatus result;
  struct stat status {};
  if (::stat(native.c_str(), &status) != 0) {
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

std::string formatLocalTime(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  char text[32];
  const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return std::string(text, n);
}

}  // namespace paramtrans::jsonio
