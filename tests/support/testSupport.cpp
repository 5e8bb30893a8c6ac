/*
 * Gives a test a temporary folder to run in, helpers for files, logs and JSON, and ways to start
 * commands, child copies of the test program and threads with a chosen stack size. TempDirTest
 * makes its folder the current one of the whole process, so relative paths resolve there until
 * TearDown goes back. A child process learns its role from an environment variable that childRole
 * reads. Where Windows and POSIX systems differ, the functions choose their branch at compile
 * time.
 */
#include "testSupport.h"

#include "Tracewell.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>

#include <sys/utime.h>
#else
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>
#endif

namespace fs = std::filesystem;

namespace testing_support {

void TempDirTest::SetUp() {
  // Read before the current folder changes below, because TearDown returns to it.
  previous_ = fs::current_path();
  // A name nobody else holds: create_directory reports whether this call made the folder.
  std::random_device random;
  const fs::path base = fs::temp_directory_path();
  // If the folder already exists, create_directory gives false and another name is drawn; other
  // failures throw and end SetUp.
  do {
    char name[40];
    std::snprintf(name, sizeof name, "paramtrans-test-%04x-%04x-%04x", random() & 0xFFFF,
                  random() & 0xFFFF, random() & 0xFFFF);
    dir_ = base / name;
  } while (!fs::create_directory(dir_));
  // Links are resolved, so dir_ names the real folder even where the temporary folder is reached
  // through one.
  dir_ = fs::canonical(dir_);
  fs::current_path(dir_);
  // The logger looks its files up again after a sync: from here on the log is this folder's.
  Tracewell::sync();
}

void TempDirTest::TearDown() {
  // The logger lets go of this folder's log (Windows cannot remove a folder with an open file).
  Tracewell::sync();
  // The process has to leave the folder first: Windows does not remove the current folder of a
  // running process.
  fs::current_path(previous_);
  std::error_code error;
  // Gives the owner full rights again in case a test took them from the folder, which could block
  // the removal. Both calls report into error instead of throwing, so a failed clean-up does not
  // fail the test.
  fs::permissions(dir_, fs::perms::owner_all, error);
  fs::remove_all(dir_, error);
}

void TempDirTest::clearLog() const {
  // The sync comes before the removal so that the logger no longer holds the file being deleted.
  Tracewell::sync();
  fs::remove_all(dir_ / "DebugMessage");
}

std::vector<std::string> TempDirTest::logEntries() const {
  std::vector<std::string> entries;
  // If there is no log, the stream fails to open, the loop never runs and the result is empty.
  std::ifstream in((dir_ / "DebugMessage/Quarvel.log").string());
  std::string line;
  while (std::getline(in, line)) {
#if defined(_WIN32)
    if (!line.empty() && line.back() == '\r') line.pop_back();  // entries end in CR LF there
#endif
    // "YYYY-MM-DD HH:MM:SS.mmm " is 24 characters.
    entries.push_back(line.size() > 24 ? line.substr(24) : line);
  }
  return entries;
}

std::vector<std::string> TempDirTest::logMessages() const {
  std::vector<std::string> messages;
  for (const std::string& entry : logEntries()) {
    // The cut is at the first "] ", so "[x] a[0] b" gives "a[0] b"; an entry without one is kept
    // whole.
    const size_t close = entry.find("] ");
    messages.push_back(close == std::string::npos ? entry : entry.substr(close + 2));
  }
  return messages;
}

std::string readFile(const std::string& path) {
  // Binary mode keeps line ends as they are on disk. A missing file gives the same empty text as
  // an empty one.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string readText(const std::string& path) {
  std::string text = readFile(path);
#if defined(_WIN32)
  std::string lines;
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR is dropped only directly before an LF: "a\r\nb\r" becomes "a\nb\r".
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
  }
  text = std::move(lines);
#endif
  return text;
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

void setLastWriteTime(const std::string& path, std::time_t time) {
#if defined(_WIN32)
  struct _utimbuf times = {time, time};
  const int result = _utime(path.c_str(), &times);
#else
  struct utimbuf times = {time, time};
  const int result = utime(path.c_str(), &times);
#endif
  if (result != 0) throw std::system_error(errno, std::generic_category(), "utime " + path);
}

nlohmann::json readJson(const std::string& path) {
  return nlohmann::json::parse(readFile(path));
}

void writeJson(const std::string& path, const nlohmann::json& value) {
  // The text is complete before writeFile truncates anything, so an exception from dump leaves an
  // existing file untouched.
  writeFile(path, value.dump(4) + "\n");
}

std::string testDataPath(const std::string& name) {
  return std::string(PARAMTRANS_TEST_DATA_DIR) + "/" + name;
}

std::string examplesPath(const std::string& name) {
  return std::string(PARAMTRANS_EXAMPLES_DIR) + "/" + name;
}

std::string asWritten(const std::string& text) {
#if defined(_WIN32)
  std::string written;
  for (const char c : text) {
    // "a\nb" becomes "a\r\nb"; a CR already before the LF would be doubled.
    if (c == '\n') written += '\r';
    written += c;
  }
  return written;
#else
  return text;
#endif
}

int runCommand(const std::string& command) {
#if defined(_WIN32)
  // cmd.exe reads a "/" in the program's name as the start of a switch.
  std::string line = command;
  // Only the program's name is changed: "bin/tool a/b" becomes "bin\tool a/b". Without a space end
  // is npos and the whole line is converted.
  const size_t end = line.find(' ');
  for (size_t i = 0; i < line.size() && i < end; ++i) {
    if (line[i] == '/') line[i] = '\\';
  }
  // Under Wine on a loaded machine the command interpreter now and then fails to start:
  // system() then gives -1 and sets errno, and the command never ran. It is started again, at
  // most twice more; a program that ran gives its own exit code (a crash gives 0xC0000005 and
  // the like, never -1), which is returned as it is. The interpreter may also start and then
  // fail to start the program, which it reports as a command it cannot recognise (9009) although
  // the program is there: that too is tried again (a program that is missing gives 9009 each
  // time, and that is what is returned).
  constexpr int kNotRecognised = 9009;
  for (int attempt = 1;; ++attempt) {
    // Cleared on each attempt, since an old errno beside a status of -1 would look like a failed
    // start.
    errno = 0;
    const int status = std::system((line + " <NUL").c_str());
    const bool notStarted = (status == -1 && errno != 0) || status == kNotRecognised;
    if (!notStarted || attempt == 3) return status;
  }
#else
  // Standard input is empty, so a command that reads it gets end of file instead of waiting for
  // the terminal.
  const int status = std::system((command + " </dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

std::string commandPath(const std::string& program) {
  std::string path = program;
#if defined(_WIN32)
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
#endif
  return path;
}

std::string documentPath(const std::string& folder, const std::string& name) {
#if defined(_WIN32)
  return folder + "\\\\" + name;
#else
  return folder + "/" + name;
#endif
}

std::string systemReason(FileError error) {
#if defined(_WIN32)
  const DWORD code = error == FileError::kNotFound      ? ERROR_FILE_NOT_FOUND
                     : error == FileError::kIsAFolder   ? ERROR_ACCESS_DENIED
                     : error == FileError::kInvalidName ? ERROR_INVALID_NAME
                                                        : ERROR_PATH_NOT_FOUND;
  char text[512];
  DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, text, sizeof text, nullptr);
  // System messages end in a line break, which is trimmed here; a failed lookup has length 0 and
  // gives an empty text.
  while (length > 0 &&
         (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' ')) {
    --length;
  }
  return std::string(text, length);
#else
  const int code = error == FileError::kNotFound      ? ENOENT
                   : error == FileError::kIsAFolder   ? EISDIR
                   : error == FileError::kInvalidName ? EINVAL
                                                      : ENOTDIR;
  return std::generic_category().message(code);
#endif
}

std::string hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // The bytes must be unsigned, or those from 0x80 up could give a negative index. 0xB5 splits
  // into 11 and 5 and is written "B5 ".
  for (const unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 0xF];
    out += ' ';
  }
  return out;
}

namespace {
const char kRoleVariable[] = "PARAMTRANS_TEST_CHILD";
}  // namespace

std::string childRole() {
  const char* role = std::getenv(kRoleVariable);
  return role == nullptr ? std::string() : std::string(role);
}

#if defined(_WIN32)

ChildProcess::ChildProcess(const std::string& test, const std::string& role) {
  char program[MAX_PATH];
  const DWORD length = ::GetModuleFileNameA(nullptr, program, sizeof program);
  // A length equal to the buffer's size means that the path was cut short.
  if (length == 0 || length == sizeof program) throw std::runtime_error("no program path");
  std::string command = "\"" + std::string(program, length) + "\" --gtest_filter=" + test +
                        " --gtest_also_run_disabled_tests";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // The child inherits the environment as it is when it starts.
  ::SetEnvironmentVariableA(kRoleVariable, role.c_str());
  const BOOL made = ::CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                                     nullptr, &startup, &started);
  ::SetEnvironmentVariableA(kRoleVariable, nullptr);
  // The variable is cleared before this check, so a failed start leaves no role behind in the
  // parent.
  if (!made) throw std::runtime_error("cannot start " + command);
  ::CloseHandle(started.hThread);
  process_ = started.hProcess;
}

ChildProcess::~ChildProcess() {
  if (!ended_) kill();
  ::CloseHandle(process_);
}

int ChildProcess::wait() {
  // The exit code is fetched once; later calls answer from code_.
  if (!ended_) {
    ::WaitForSingleObject(process_, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process_, &code);
    code_ = static_cast<int>(code);
    ended_ = true;
  }
  return code_;
}

void ChildProcess::kill() {
  if (ended_) return;
  ::TerminateProcess(process_, 255);
  wait();
  // Replaces the 255 given to TerminateProcess, so a killed child reports -1 as it does on POSIX.
  code_ = -1;
}

#else

ChildProcess::ChildProcess(const std::string& test, const std::string& role) {
  char program[4096];
  // readlink writes no terminator, so one byte is held back for the zero added below.
  const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
  if (length <= 0) throw std::runtime_error("no program path");
  program[length] = '\0';
  const std::string filter = "--gtest_filter=" + test;
  // Output still buffered would otherwise be copied into the child by fork and could appear twice.
  std::fflush(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid_ == 0) {
    ::setenv(kRoleVariable, role.c_str(), 1);
    char also[] = "--gtest_also_run_disabled_tests";
    char* arguments[] = {program, const_cast<char*>(filter.c_str()), also, nullptr};
    ::execv(program, arguments);
    ::_exit(127);
  }
}

ChildProcess::~ChildProcess() {
  if (!ended_) kill();
}

int ChildProcess::wait() {
  if (!ended_) {
    int status = 0;
    // A signal can interrupt the wait before the child has ended; only then is it repeated.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ended_ = true;
  }
  return code_;
}

void ChildProcess::kill() {
  // Once the child has been waited for, the system may give its pid to another process, so no
  // signal may be sent.
  if (ended_) return;
  ::kill(pid_, SIGKILL);
  wait();
}

#endif

bool runOnStack(std::size_t bytes, const std::function<void()>& body) {
#if defined(_WIN32)
  // The flag makes bytes the reserved size of the stack, not the part committed at the start.
  // Passing body by address works because this function waits for the thread before it returns.
  const HANDLE thread = ::CreateThread(
      nullptr, bytes,
      [](void* argument) -> DWORD {
        (*static_cast<const std::function<void()>*>(argument))();
        return 0;
      },
      const_cast<std::function<void()>*>(&body), STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) return false;
  ::WaitForSingleObject(thread, INFINITE);
  ::CloseHandle(thread);
  return true;
#else
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return false;
  pthread_t thread;
  // The system may refuse the size, for example one below its minimum; then no thread starts, body
  // never runs and the result is false.
  const bool made = ::pthread_attr_setstacksize(&attributes, bytes) == 0 &&
                    ::pthread_create(
                        &thread, &attributes,
                        [](void* argument) -> void* {
                          (*static_cast<const std::function<void()>*>(argument))();
                          return nullptr;
                        },
                        const_cast<std::function<void()>*>(&body)) == 0;
  ::pthread_attr_destroy(&attributes);
  // The join keeps body alive for as long as the thread uses it, and true means that body has
  // finished.
  if (made) ::pthread_join(thread, nullptr);
  return made;
#endif
}

}  // namespace testing_support
