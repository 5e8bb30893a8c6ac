// The file seam on Windows: the Win32 API's wide functions, paths taken from the process's
// ANSI code page as they stand.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <climits>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "jsonio/fileSystem.h"
#include "jsonio/temporaryName.h"

#include "jsonio/fileFaults.h"

namespace paramtrans::jsonio {

namespace {

// The system's own text for an error code, without its closing line break.
std::string reasonOf(DWORD code) {
  char text[512];
  DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, text, sizeof text, nullptr);
  while (length > 0 &&
         (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' ')) {
    --length;
  }
  if (length == 0) return "error " + std::to_string(code);
  return std::string(text, length);
}

// Hands the failure of one step, with the code it left, to the innermost collector.
void fail(const char* step, const std::string& path, DWORD code) {
  noteFileFailure(FileFailure{step, path, static_cast<int>(code), reasonOf(code)});
}

// Makes one step's call of the system, unless a test made the step fail: then the last error
// is the injected code and the call is not made. True when the step succeeded.
template <typename Call>
bool attempt(const char* step, Call call) {
  if (const int code = injectedFault(step)) {
    ::SetLastError(static_cast<DWORD>(code));
    return false;
  }
  return call();
}

// The path's bytes read in the ANSI code page, as the system's narrow functions read them: a
// byte that names no character there becomes the code page's default character.
std::wstring widen(const std::string& path) {
  if (path.empty() || path.size() > static_cast<size_t>(INT_MAX)) return std::wstring();
  const int size = static_cast<int>(path.size());
  const int length = ::MultiByteToWideChar(CP_ACP, 0, path.data(), size, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, path.data(), size, &wide[0], length);
  return wide;
}

// Closes a handle when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (valid()) ::CloseHandle(handle_);
  }

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  // Closes now; false when the system reports an error.
  bool close() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return ::CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

// Others may read, write, rename and delete a file while it is open here: a reader never keeps
// another process from replacing a document.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool isNotFound(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
    case ERROR_INVALID_PARAMETER:
    case ERROR_BAD_PATHNAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return true;
    default:
      return false;
  }
}

// The document's text as a text-mode stream writes it: each LF as CR LF, then one CR LF.
std::string withLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8 + 2);
  size_t start = 0;
  for (size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', start)) {
    out.append(text.data() + start, lf - start);
    out += "\r\n";
    start = lf + 1;
  }
  out.append(text.data() + start, text.size() - start);
  out += "\r\n";
  return out;
}

bool writeAll(HANDLE file, const std::string& text) {
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!::WriteFile(file, data, chunk, &written, nullptr)) return false;
    if (written == 0) {
      ::SetLastError(ERROR_WRITE_FAULT);  // nothing taken and no reason given
      return false;
    }
    data += written;
    left -= written;
  }
  return true;
}

// What a save may do with its target: create it, or replace a file that may be written. A
// folder, a read-only file or one that another handle keeps from being written is no target
// to replace, as a text-mode stream could not open it for writing either.
struct TargetState {
  bool replaceable = false;
  bool exists = false;
  DWORD attributes = 0;                 // of the existing target, carried over
  std::vector<unsigned char> security;  // its security descriptor, carried over
  SECURITY_INFORMATION parts = 0;       // what of it was read
};

TargetState inspectTarget(const std::string& target, const std::wstring& wide) {
  TargetState state;
  // One handle for every look at the target: each open of it by name can make another
  // save's replace of it fail for that moment. Opening it to write changes nothing in it,
  // and tells whether another handle forbids writing.
  HANDLE opened = INVALID_HANDLE_VALUE;
  attempt("open", [&] {
    opened = ::CreateFileW(wide.c_str(), GENERIC_WRITE | READ_CONTROL, kShareAll, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return opened != INVALID_HANDLE_VALUE;
  });
  Handle probe(opened);
  if (!probe.valid()) {
    const DWORD error = ::GetLastError();
    state.replaceable = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    if (!state.replaceable) fail("open", target, error);
    return state;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(probe.get(), &info)) {
    fail("open", target, ::GetLastError());
    return state;
  }
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    fail("open", target, ERROR_ACCESS_DENIED);
    return state;
  }
  state.replaceable = true;
  state.exists = true;
  state.attributes =
      info.dwFileAttributes & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                               FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  // The owner and group travel when the process may set them; the access list always.
  const SECURITY_INFORMATION parts =
      OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  DWORD needed = 0;
  ::GetKernelObjectSecurity(probe.get(), parts, nullptr, 0, &needed);
  if (needed > 0) {
    state.security.assign(needed, 0);
    if (::GetKernelObjectSecurity(probe.get(), parts, state.security.data(), needed, &needed)) {
      state.parts = parts;
    } else {
      state.security.clear();
    }
  }
  return state;
}

// The length of the folder part of target, separators included: the temporary file goes
// there, under the same spelling.
size_t folderLength(const std::string& target) {
  const size_t separator = target.find_last_of("\\/:");
  return separator == std::string::npos ? 0 : separator + 1;
}

// A new temporary file beside target, created exclusively under a random name.
HANDLE createTemporary(const std::string& target, std::string& temporary, std::wstring& wide) {
  const size_t folder = folderLength(target);
  const std::string prefix = target.substr(0, folder) + "." + target.substr(folder) + ".";
  DWORD error = ERROR_FILE_EXISTS;
  for (int name = 0; name < 8; ++name) {
    temporary = temporaryName(prefix, name > 0);
    wide = widen(temporary);
    HANDLE file = INVALID_HANDLE_VALUE;
    if (attempt("create", [&] {
          file = ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
          return file != INVALID_HANDLE_VALUE;
        })) {
      return file;
    }
    error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  fail("create", temporary, error);
  return INVALID_HANDLE_VALUE;
}

// Gives the temporary file what the replaced document had: its attributes and its security
// descriptor. A descriptor whose owner the process may not set goes without owner and group.
bool carryOver(const TargetState& state, const std::string& temporary, const std::wstring& wide) {
  if (!state.security.empty()) {
    auto* descriptor =
        const_cast<PSECURITY_DESCRIPTOR>(static_cast<const void*>(state.security.data()));
    if (!attempt("set security", [&] {
          return ::SetFileSecurityW(wide.c_str(), state.parts, descriptor) ||
                 ::SetFileSecurityW(wide.c_str(), DACL_SECURITY_INFORMATION, descriptor);
        })) {
      fail("set security", temporary, ::GetLastError());
      return false;
    }
  }
  if (state.attributes != 0 && !attempt("set attributes", [&] {
        return ::SetFileAttributesW(wide.c_str(), state.attributes) != 0;
      })) {
    fail("set attributes", temporary, ::GetLastError());
    return false;
  }
  return true;
}

// Moves from over to, replacing it, written through to the disk before it returns. Another
// handle open on the target (a reader, another save looking at it) makes Windows refuse the
// replace for that moment: it is tried again for about a second, as storage code on Windows
// does, before the save counts as failed.
bool moveOver(const std::wstring& from, const std::wstring& to) {
  constexpr int kRetries = 20;  // about a second in all
  DWORD delay = 1;
  for (int retry = 0;; ++retry) {
    if (::MoveFileExW(from.c_str(), to.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    const DWORD error = ::GetLastError();
    const bool busy = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
                      error == ERROR_LOCK_VIOLATION;
    if (!busy || retry == kRetries) return false;
    ::Sleep(delay);
    if (delay < 64) delay *= 2;
  }
}

// A FILETIME (100-ns units since 1601-01-01) as seconds since the epoch, rounded down as
// POSIX gives a last-write time.
std::time_t toTimeT(const FILETIME& time) {
  const std::int64_t ticks = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  constexpr std::int64_t kEpoch = 116444736000000000;  // 1970-01-01 in FILETIME units
  constexpr std::int64_t kPerSecond = 10000000;
  std::int64_t since = ticks - kEpoch;
  std::int64_t seconds = since / kPerSecond;
  if (since % kPerSecond < 0) --seconds;
  return static_cast<std::time_t>(seconds);
}

}  // namespace

std::string systemPath(const std::string& path) {
  return path;
}

bool readWholeFile(const std::string& path, std::string& text) {
  const std::wstring wide = widen(path);
  HANDLE opened = INVALID_HANDLE_VALUE;
  attempt("open", [&] {
    opened = ::CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    return opened != INVALID_HANDLE_VALUE;
  });
  Handle file(opened);
  if (!file.valid()) {
    fail("open", path, ::GetLastError());
    return false;
  }
  // The size is only a hint: the file may grow or shrink while it is read.
  LARGE_INTEGER size{};
  std::string content;
  content.resize(::GetFileSizeEx(file.get(), &size) && size.QuadPart >= 0
                     ? static_cast<size_t>(size.QuadPart) + 1
                     : 4096);
  size_t length = 0;
  for (;;) {
    if (length == content.size()) content.resize(content.size() * 2);
    const size_t room = content.size() - length;
    DWORD got = 0;
    if (!attempt("read", [&] {
          return ::ReadFile(file.get(), &content[length],
                            room > (1u << 30) ? (1u << 30) : static_cast<DWORD>(room), &got,
                            nullptr) != 0;
        })) {
      fail("read", path, ::GetLastError());
      return false;
    }
    if (got == 0) break;
    length += got;
  }
  content.resize(length);
  // A text-mode stream ends the file at its first Ctrl-Z.
  const size_t end = content.find('\x1A');
  if (end != std::string::npos) content.resize(end);
  text = std::move(content);
  return true;
}

ReplaceOutcome replaceFileDurably(const std::string& path, std::string_view text) {
  const std::string& target = path;
  if (target.empty() || folderLength(target) == target.size()) {
    fail("create", target, target.empty() ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_NAME);
    return ReplaceOutcome::kNotOpened;
  }
  const std::wstring wideTarget = widen(target);
  const TargetState state = inspectTarget(target, wideTarget);
  if (!state.replaceable) return ReplaceOutcome::kNotOpened;

  std::string temporary;
  std::wstring wideTemporary;
  Handle file(createTemporary(target, temporary, wideTemporary));
  if (!file.valid()) return ReplaceOutcome::kNotOpened;

  const std::string written = withLineBreaks(text);
  bool done = attempt("write", [&] { return writeAll(file.get(), written); });
  if (!done) fail("write", temporary, ::GetLastError());
  if (done && !attempt("flush", [&] { return ::FlushFileBuffers(file.get()) != 0; })) {
    fail("flush", temporary, ::GetLastError());
    done = false;
  }
  const bool closed = file.close();
  if (done && !attempt("close", [&] { return closed; })) {
    fail("close", temporary, ::GetLastError());
    done = false;
  }
  if (done && state.exists) done = carryOver(state, temporary, wideTemporary);
  // One rename that replaces the old file: on any failure the old document is still there
  // under its name, as it was.
  if (done && !attempt("replace", [&] { return moveOver(wideTemporary, wideTarget); })) {
    fail("replace", target, ::GetLastError());
    done = false;
  }
  if (!done) {
    ::SetFileAttributesW(wideTemporary.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(wideTemporary.c_str());
    return ReplaceOutcome::kFailed;
  }
  return ReplaceOutcome::kReplaced;
}

PathStatus pathStatus(const std::string& path) {
  PathStatus result;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!attempt("status", [&] {
        return ::GetFileAttributesExW(widen(path).c_str(), GetFileExInfoStandard, &data) != 0;
      })) {
    const DWORD error = ::GetLastError();
    if (isNotFound(error)) return result;
    throw std::filesystem::filesystem_error(
        "status", path, std::error_code(static_cast<int>(error), std::system_category()));
  }
  result.exists = true;
  result.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  result.lastWriteTime = toTimeT(data.ftLastWriteTime);
  return result;
}

namespace {

// The next Unicode scalar of UTF-8 text at i in its shortest form, or -1 when the bytes there
// are no such sequence; i moves past what was read, or one byte on.
long nextScalar(const std::string& text, size_t& i) {
  const auto byte = [&text](size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(i);
  size_t length = 0;
  long scalar = 0;
  long least = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, scalar = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, scalar = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, scalar = lead & 0x07, least = 0x10000;
  }
  if (length == 0 || i + length > text.size()) {
    ++i;
    return -1;
  }
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return -1;
    }
    scalar = (scalar << 6) | (byte(i + k) & 0x3F);
  }
  if (scalar < least || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) {
    ++i;
    return -1;
  }
  i += length;
  return scalar;
}

}  // namespace

std::string utf8PathToGb2312(const std::string& path) {
  constexpr UINT kGb2312 = 936;
  std::string out;
  out.reserve(path.size());
  for (size_t i = 0; i < path.size();) {
    const long scalar = nextScalar(path, i);
    if (scalar < 0) continue;  // not UTF-8: skipped
    if (scalar < 0x80) {
      out += static_cast<char>(scalar);
      continue;
    }
    wchar_t units[2];
    int count = 1;
    if (scalar >= 0x10000) {
      units[0] = static_cast<wchar_t>(0xD800 + ((scalar - 0x10000) >> 10));
      units[1] = static_cast<wchar_t>(0xDC00 + ((scalar - 0x10000) & 0x3FF));
      count = 2;
    } else {
      units[0] = static_cast<wchar_t>(scalar);
    }
    // Exactly this character or nothing: no best fit, no default character.
    char bytes[8];
    BOOL usedDefault = FALSE;
    const int length = ::WideCharToMultiByte(kGb2312, WC_NO_BEST_FIT_CHARS, units, count, bytes,
                                             sizeof bytes, nullptr, &usedDefault);
    if (length > 0 && !usedDefault) out.append(bytes, static_cast<size_t>(length));
  }
  return out;
}

}  // namespace paramtrans::jsonio
