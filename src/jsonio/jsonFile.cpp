#include "jsonio/jsonFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include <boost/filesystem.hpp>
#include <boost/locale/encoding.hpp>

#include "jsonio/jsonSax.h"
#include "jsonio/nativePath.h"
#include "logging/log.h"

namespace fs = boost::filesystem;

namespace {

// Offset just past the bracket that opens level kMaxJsonDepth + 1 of the first value, or
// npos when the first value stays within the limit. Strings are skipped with their escapes.
// Only run once a document was found too deep, to name the place in the error.
size_t findTooDeepNesting(const std::string& text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        if (depth == 0) return std::string::npos;  // the first value is a string
        break;
      case '[':
      case '{':
        if (++depth > kMaxJsonDepth) return i + 1;
        break;
      case ']':
      case '}':
        if (--depth <= 0) return std::string::npos;  // the first value is complete
        break;
      case ' ':
      case '\t':
      case '\n':
      case '\r':
        break;
      default:
        if (depth == 0 && static_cast<unsigned char>(c) < 0x80) return std::string::npos;
        break;  // a byte-order mark before the value, or a scalar inside it
    }
  }
  return std::string::npos;
}

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor& operator=(FileDescriptor&&) = delete;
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

 private:
  int fd_;
};

// Reads the whole file at path into text. False when it cannot be opened or read, and for a
// folder, which is no file to read.
bool readFileAt(const fs::path& path, std::string& text) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return false;
  struct stat status {};
  if (::fstat(file.get(), &status) != 0 || S_ISDIR(status.st_mode)) return false;
  // The size is only a hint: the file may grow or shrink while it is read, and some files
  // report no size at all.
  std::string content;
  content.resize(S_ISREG(status.st_mode) ? static_cast<size_t>(status.st_size) + 1 : 4096);
  size_t length = 0;
  for (;;) {
    if (length == content.size()) content.resize(content.size() * 2);
    const ssize_t got = ::read(file.get(), &content[length], content.size() - length);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    length += static_cast<size_t>(got);
  }
  content.resize(length);
  text = std::move(content);
  return true;
}

bool readWholeFile(const std::string& path, std::string& text) {
  return readFileAt(toNativePath(path), text) ||
         readFileAt(toNativePath(utf8PathToGb2312(path)), text);
}

bool writeAll(int fd, const std::string& text) {
  // The document and its final line break in one call.
  char lineBreak = '\n';
  iovec parts[2] = {{const_cast<char*>(text.data()), text.size()}, {&lineBreak, 1}};
  int count = 2;
  iovec* part = parts;
  while (count > 0) {
    const ssize_t written = ::writev(fd, part, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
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

TargetState inspectTarget(const fs::path& target) {
  TargetState state;
  // Not blocking: a pipe that nobody reads is refused at once instead of waiting for a reader.
  FileDescriptor probe(::open(target.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC));
  if (!probe.valid()) {
    state.replaceable = errno == ENOENT;
    return state;
  }
  struct stat status {};
  if (::fstat(probe.get(), &status) != 0) return state;
  state.replaceable = true;
  state.exists = true;
  state.permissions = status.st_mode & 07777;
  return state;
}

// A new temporary file beside target, created exclusively under a random name.
FileDescriptor createTemporary(const fs::path& target, fs::path& temporary) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string pattern = "." + target.filename().string() + ".%%%%-%%%%-%%%%-%%%%.tmp";
  for (int attempt = 0; attempt < 8; ++attempt) {
    boost::system::error_code error;
    temporary = folder / fs::unique_path(pattern, error);
    if (error) break;
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.valid() || errno != EEXIST) return file;
  }
  return FileDescriptor(-1);
}

enum class SaveOutcome { notOpened, failed, replaced };

// Writes text and a line break into a new temporary file beside target and moves it over
// target. notOpened when the file cannot be created there (the caller may retry under another
// spelling of the path); failed when writing, closing or renaming went wrong after that.
SaveOutcome replaceFile(const fs::path& target, const std::string& text) {
  if (!target.has_filename()) return SaveOutcome::notOpened;
  const TargetState state = inspectTarget(target);
  if (!state.replaceable) return SaveOutcome::notOpened;

  fs::path temporary;
  FileDescriptor file = createTemporary(target, temporary);
  if (!file.valid()) return SaveOutcome::notOpened;
  bool written = writeAll(file.get(), text);
  if (written && state.exists) written = ::fchmod(file.get(), state.permissions) == 0;
  written = file.close() && written;
  if (written) written = ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!written) ::unlink(temporary.c_str());
  return written ? SaveOutcome::replaced : SaveOutcome::failed;
}

}  // namespace

void raiseTooDeepNesting(const std::string& text) {
  const size_t tooDeep = findTooDeepNesting(text);
  throw Json::parse_error::create(
      101, tooDeep == std::string::npos ? text.size() : tooDeep,
      "syntax error while parsing value - nesting depth exceeds the limit of " +
          std::to_string(kMaxJsonDepth),
      nullptr);
}

void parseJsonText(const std::string& text, Json& value) {
  Json parsed;
  nlohmann::detail::json_sax_dom_parser<Json> builder(parsed, true);
  parseJsonWith(text, builder);
  value = std::move(parsed);
}

bool loadJsonText(const char* path, std::string& text) {
  if (readWholeFile(path, text)) return true;
  logLine("loadJsonFile", std::string("load ") + path + " failed!");
  return false;
}

bool loadJsonFile(const char* path, Json& value) {
  std::string text;
  if (!loadJsonText(path, text)) return false;
  parseJsonText(text, value);
  return true;
}

bool saveJsonFile(const char* path, const Json& value) {
  // Serialise before touching the disk: a type error for text that is not valid UTF-8
  // leaves as it is, and every file stays as it was.
  return saveJsonText(path, value.dump(4));
}

bool saveJsonText(const char* path, const std::string& text) {
  SaveOutcome outcome = replaceFile(toNativePath(path), text);
  if (outcome == SaveOutcome::notOpened) {
    outcome = replaceFile(toNativePath(utf8PathToGb2312(path)), text);
  }
  if (outcome == SaveOutcome::replaced) return true;
  const std::string message = std::string("save ") + path + " failed!";
  logLine("saveJsonFile", message);
  std::cout << message << std::endl;
  return false;
}

std::string utf8PathToGb2312(const std::string& path) {
  try {
    return boost::locale::conv::from_utf<char>(path, "GB2312", boost::locale::conv::skip);
  } catch (const std::exception&) {
    return std::string();  // no converter for the character set: nothing to retry with
  }
}
