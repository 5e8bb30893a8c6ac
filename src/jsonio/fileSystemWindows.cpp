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
  void reset(HANDLE handle) {
    if (valid()) ::CloseHandle(handle_);
    handle_ = handle;
  }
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

// Two backslashes and one name, "\\\\host": a network host without a share, which names no
// file. Refused here without asking the system, which under Wine may take it for a file in
// its own folder of network names.
bool namesHostOnly(const std::string& path) {
  return path.size() > 2 && path[0] == '\\' && path[1] == '\\' &&
         path.find_first_of("\\/", 2) == std::string::npos;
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
  FileIdentity identity;                // of the existing target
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
  state.identity = {true, info.dwVolumeSerialNumber,
                    (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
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

// A new temporary file beside target, created exclusively under a random name. While a handle
// that reads or writes it is open, a save that asks for the file alone (sharing nothing) is
// refused: that is the lock that tells a live save's temporary file from one that a killed
// save left. The file shares everything else, so that its security can be set and it can be
// moved while lock, a second handle, keeps it locked after its own handle is closed.
HANDLE createTemporary(const std::string& target, std::string& temporary, std::wstring& wide,
                       Handle& lock, DWORD& error) {
  const size_t folder = folderLength(target);
  const std::string prefix = target.substr(0, folder) + "." + target.substr(folder) + ".";
  error = ERROR_FILE_EXISTS;
  for (int name = 0; name < 8; ++name) {
    temporary = temporaryName(prefix, name > 0);
    wide = widen(temporary);
    HANDLE file = INVALID_HANDLE_VALUE;
    if (attempt("create", [&] {
          file = ::CreateFileW(wide.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
          return file != INVALID_HANDLE_VALUE;
        })) {
      lock.reset(::CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
      return file;
    }
    error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;  // error says why; the caller notes it
}

// The folder part of target and its document's name.
std::string folderOf(const std::string& target) {
  return target.substr(0, folderLength(target));
}

// Removes the temporary files that saves of target left when they were killed: those that can
// be opened sharing nothing, which no live save's handle allows. Opened to be deleted when
// closed, a file is taken and removed in one step. A failure here changes nothing for the save
// that looks.
void removeLeftTemporaries(const std::string& target, const std::string& own) {
  const std::string folder = folderOf(target);
  const std::string document = target.substr(folder.size());
  WIN32_FIND_DATAW found{};
  const std::wstring pattern = widen(folder + "." + document + ".*.tmp");
  if (pattern.empty()) return;
  const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    // The name as the code page spells it, to be matched as the save drew it.
    char name[MAX_PATH * 4];
    const int length =
        ::WideCharToMultiByte(CP_ACP, 0, found.cFileName, -1, name, sizeof name, nullptr, nullptr);
    if (length <= 1 ||
        !isTemporaryNameOf(std::string(name, static_cast<size_t>(length - 1)), document)) {
      continue;
    }
    const std::string temporary = folder + std::string(name, static_cast<size_t>(length - 1));
    if (temporary == own) continue;
    const HANDLE left =
        ::CreateFileW(widen(temporary).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                      FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (left != INVALID_HANDLE_VALUE) ::CloseHandle(left);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

// Copies the bytes of the document at target, as they are, to a new file beside it named
// "<name>.unread-<local time>" (a number added where that is taken), flushed to the disk.
bool keepCopy(const std::string& target, const std::wstring& wideTarget, std::string& copy) {
  HANDLE opened = INVALID_HANDLE_VALUE;
  attempt("keep copy", [&] {
    opened = ::CreateFileW(wideTarget.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    return opened != INVALID_HANDLE_VALUE;
  });
  Handle from(opened);
  if (!from.valid()) {
    fail("keep copy", target, ::GetLastError());
    return false;
  }
  const std::string base = target + ".unread-" + formatLocalTimeForName(std::time(nullptr));
  std::wstring wideCopy;
  Handle to(INVALID_HANDLE_VALUE);
  for (int number = 1; !to.valid(); ++number) {
    copy = number == 1 ? base : base + "-" + std::to_string(number);
    wideCopy = widen(copy);
    to.reset(::CreateFileW(wideCopy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    const DWORD error = ::GetLastError();
    if (!to.valid() &&
        ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || number == 1000)) {
      fail("keep copy", copy, error);
      return false;
    }
  }
  std::vector<char> buffer(65536);
  bool done = true;
  DWORD error = 0;
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(from.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      error = ::GetLastError();
      done = false;
      break;
    }
    if (got == 0) break;
    if (!writeAll(to.get(), std::string(buffer.data(), got))) {
      error = ::GetLastError();
      done = false;
      break;
    }
  }
  if (done && !attempt("keep copy", [&] { return ::FlushFileBuffers(to.get()) != 0; })) {
    error = ::GetLastError();
    done = false;
  }
  to.close();
  if (done) return true;
  fail("keep copy", copy, error);
  ::DeleteFileW(wideCopy.c_str());
  return false;
}

// Writes the document into target itself: emptied, written, flushed. What a folder that may
// not be written leaves as the one way to save; a save cut short leaves it torn.
bool writeInPlace(const std::string& target, const std::wstring& wideTarget,
                  const std::string& written) {
  HANDLE opened = INVALID_HANDLE_VALUE;
  const char* failedStep = nullptr;
  if (!attempt("open", [&] {
        opened = ::CreateFileW(wideTarget.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                               TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        return opened != INVALID_HANDLE_VALUE;
      })) {
    failedStep = "open";
  }
  Handle file(opened);
  if (failedStep == nullptr && !attempt("write", [&] { return writeAll(file.get(), written); })) {
    failedStep = "write";
  } else if (failedStep == nullptr &&
             !attempt("flush", [&] { return ::FlushFileBuffers(file.get()) != 0; })) {
    failedStep = "flush";
  }
  const DWORD error = ::GetLastError();
  noteFile(FileNote{FileNote::Kind::kWrittenInPlace, target, std::string()});
  if (failedStep == nullptr) return true;
  fail(failedStep, target, error);
  return false;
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

// Saves of one document, from any process of the session, take turns: while one replaces it,
// the handles another save opens on it would make Windows refuse that replace, again and again
// where many processes save the same document. Each save holds, while it lives, a mutex named
// after the document's full path; a save whose holder was killed gets it all the same. Where
// it cannot be had in time, the save goes on without it and retries its replace as before.
class SaveTurn {
 public:
  explicit SaveTurn(const std::wstring& target) {
    std::wstring full(MAX_PATH, L'\0');
    DWORD length =
        ::GetFullPathNameW(target.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
    if (length >= full.size()) {
      full.resize(length + 1);
      length =
          ::GetFullPathNameW(target.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
    }
    if (length == 0 || length >= full.size()) return;
    full.resize(length);
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a of the path's UTF-16 units
    for (const wchar_t unit : full) {
      hash = (hash ^ static_cast<std::uint64_t>(unit)) * 1099511628211ull;
    }
    wchar_t name[64];
    static const wchar_t kDigits[] = L"0123456789abcdef";
    const wchar_t prefix[] = L"Local\\paramtrans-save-";
    size_t at = 0;
    for (; prefix[at] != L'\0'; ++at) name[at] = prefix[at];
    for (int digit = 15; digit >= 0; --digit) name[at++] = kDigits[(hash >> (4 * digit)) & 0xF];
    name[at] = L'\0';
    mutex_ = ::CreateMutexW(nullptr, FALSE, name);
    if (mutex_ == nullptr) return;
    const DWORD waited = ::WaitForSingleObject(mutex_, 10000);
    held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
  }
  ~SaveTurn() {
    if (held_) ::ReleaseMutex(mutex_);
    if (mutex_ != nullptr) ::CloseHandle(mutex_);
  }
  SaveTurn(const SaveTurn&) = delete;
  SaveTurn& operator=(const SaveTurn&) = delete;

 private:
  HANDLE mutex_ = nullptr;
  bool held_ = false;
};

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
  if (namesHostOnly(path)) {
    fail("open", path, ERROR_BAD_NETPATH);
    return false;
  }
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

ReplaceOutcome replaceFileDurably(const std::string& path, std::string_view text,
                                  const FileIdentity& keepCopyOf) {
  const std::string& target = path;
  if (target.empty() || folderLength(target) == target.size() || namesHostOnly(target)) {
    fail("create", target,
         target.empty()          ? ERROR_PATH_NOT_FOUND
         : namesHostOnly(target) ? ERROR_BAD_NETPATH
                                 : ERROR_INVALID_NAME);
    return ReplaceOutcome::kNotOpened;
  }
  const std::wstring wideTarget = widen(target);
  const SaveTurn turn(wideTarget);
  const TargetState state = inspectTarget(target, wideTarget);
  if (!state.replaceable) return ReplaceOutcome::kNotOpened;

  // A document that could not be read whole is kept before anything replaces it.
  std::string copy;
  if (state.exists && keepCopyOf == state.identity && !keepCopy(target, wideTarget, copy)) {
    return ReplaceOutcome::kFailed;
  }
  const auto dropCopy = [&copy] {
    if (!copy.empty()) ::DeleteFileW(widen(copy).c_str());
  };

  const std::string written = withLineBreaks(text);
  std::string temporary;
  std::wstring wideTemporary;
  Handle lock(INVALID_HANDLE_VALUE);
  DWORD createError = 0;
  Handle file(createTemporary(target, temporary, wideTemporary, lock, createError));
  if (!file.valid()) {
    // A folder that may not be written, holding a document that may: the document itself is
    // written, as a save always did before it went through a temporary file.
    if (createError == ERROR_ACCESS_DENIED && state.exists && copy.empty()) {
      return writeInPlace(target, wideTarget, written) ? ReplaceOutcome::kReplaced
                                                       : ReplaceOutcome::kFailed;
    }
    fail("create", temporary, createError);
    dropCopy();
    return ReplaceOutcome::kNotOpened;
  }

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
  lock.reset(INVALID_HANDLE_VALUE);
  if (!done) {
    ::SetFileAttributesW(wideTemporary.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(wideTemporary.c_str());
    dropCopy();
    return ReplaceOutcome::kFailed;
  }
  removeLeftTemporaries(target, temporary);
  if (!copy.empty()) noteFile(FileNote{FileNote::Kind::kKeptUnread, target, copy});
  return ReplaceOutcome::kReplaced;
}

FileIdentity fileIdentity(const std::string& path) {
  if (namesHostOnly(path)) return {};
  // Asking for no access reaches also a file that may not be read, and a folder.
  const HANDLE opened = ::CreateFileW(widen(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  Handle file(opened);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.valid() || !::GetFileInformationByHandle(file.get(), &info)) return {};
  return {true, info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

PathStatus pathStatus(const std::string& path) {
  PathStatus result;
  if (namesHostOnly(path)) return result;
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
