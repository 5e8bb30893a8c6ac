// The file seam: the replace algorithm, the same on every system, over the primitives that
// posix.inc and windows.inc give it, each file the one its system compiles.
#include "files/fileSystem.h"

#include <optional>
#include <string>
#include <string_view>

#include "files/fileFaults.h"
#include "files/temporaryName.h"

namespace paramtrans::files {

namespace {

// The primitives' common ground, given by each system's file: the code the last failed call
// left (errno, GetLastError()), and the system's own text for such a code.
int lastError();
void setLastError(int code);
std::string reasonOf(int code);

// The folder locks this thread holds, innermost first, and what the system's file reads of
// them.
thread_local FolderLock* innermostFolderLock = nullptr;

}  // namespace

struct FolderLocks {
  static FolderLock* innermost() { return innermostFolderLock; }
  static void setInnermost(FolderLock* lock) { innermostFolderLock = lock; }
  static FolderLock* outer(const FolderLock& lock) { return lock.outer_; }
  static bool held(const FolderLock& lock) { return lock.held_; }
  static const std::string& key(const FolderLock& lock) { return lock.key_; }
  static std::intptr_t handle(const FolderLock& lock) { return lock.handle_; }
  static bool read(const FolderLock& lock) { return lock.read_; }
  static void setRead(FolderLock& lock) { lock.read_ = true; }
  static int error(const FolderLock& lock) { return lock.error_; }
};

namespace {

// Hands the failure of one step, with the code it left, to the innermost collector.
void fail(FileStep step, const std::string& path, int code) {
  noteFileFailure(FileFailure{step, path, code, reasonOf(code)});
}

// Makes one step's call of the system, unless a test made the step fail: then the last error
// is the injected code and the call is not made. True when the step succeeded.
template <typename Call>
bool attempt(FileStep step, Call call) {
  if (const int code = injectedFault(step)) {
    setLastError(code);
    return false;
  }
  return call();
}

}  // namespace

}  // namespace paramtrans::files

#if defined(_WIN32)
#include "files/windows.inc"
#else
#include "files/posix.inc"
#endif

namespace paramtrans::files {

namespace {

// Writes the document into the open file, flushes it to the disk and closes it: the step that
// failed, if one did; the last error says why.
std::optional<FileStep> writeFlushAndClose(File& file, const std::string& path,
                                           const Document& document) {
  if (!attempt(FileStep::kWrite, [&] { return writeDocument(file, document); })) {
    return FileStep::kWrite;
  }
  if (!attempt(FileStep::kFlush, [&] { return flushFile(file, path); })) return FileStep::kFlush;
  if (!attempt(FileStep::kClose, [&] { return file.close(); })) return FileStep::kClose;
  return std::nullopt;
}

// Writes the document into the target itself: emptied, written, flushed. What a folder that may
// not be written leaves as the one way to save; a save cut short leaves it torn.
bool writeInPlace(const Target& target, const Document& document) {
  File file;
  std::optional<FileStep> failed;
  if (!attempt(FileStep::kOpen, [&] { return openInPlace(target, file); })) {
    failed = FileStep::kOpen;
  } else {
    failed = writeFlushAndClose(file, target.path, document);
  }
  const int code = lastError();
  noteFile(FileNote{FileNote::Kind::kWrittenInPlace, target.path, std::string()});
  if (!failed) return true;
  fail(*failed, target.path, code);
  return false;
}

// A new temporary file beside the target, created exclusively under a random name in its
// folder. A name that is taken is met by drawing another one. False with the last error set
// when none could be made.
bool createTemporary(const Target& target, const Folder& folder, Temporary& temporary) {
  const size_t start = nameStart(target.path);
  const std::string prefix = target.path.substr(0, start) + "." + target.path.substr(start) + ".";
  for (int tries = 0; tries < 8; ++tries) {
    temporary.path = temporaryName(prefix, tries > 0);
    if (attempt(FileStep::kCreate, [&] { return createExclusive(folder, temporary); })) return true;
    if (!alreadyThere(lastError())) break;
  }
  return false;
}

}  // namespace

ReplaceOutcome replaceFileDurably(const std::string& path, std::string_view text,
                                  const FileIdentity& keepCopyOf) {
  Target target;
  if (!openTarget(path, target)) return ReplaceOutcome::kNotOpened;  // noted by openTarget

  // A document that could not be read whole is kept before anything replaces it.
  std::string copy;
  if (target.exists && keepCopyOf == target.identity && !keepCopy(target, copy)) {
    return ReplaceOutcome::kFailed;
  }
  const auto dropCopy = [&copy] {
    if (!copy.empty()) removeFile(copy);
  };

  // Open the folder (and take its lock), create exclusively, carry the old document's owner and
  // mode over, write, flush, close: a failure in any of these removes the temporary file and
  // leaves the target as it was. A folder that cannot be opened, or that refuses the temporary
  // file, has nothing made in it: the caller may try another spelling of the path.
  Folder folder;
  if (!openFolder(target, folder)) {  // noted by openFolder; nothing was made in it
    dropCopy();
    return ReplaceOutcome::kNotOpened;
  }
  const Document document(text);
  Temporary temporary;
  if (!createTemporary(target, folder, temporary)) {
    const int code = lastError();
    // A folder that may not be written, holding a document that may: the document itself is
    // written, as a save always did before it went through a temporary file.
    if (copy.empty() && mayWriteInPlace(target, code)) {
      return writeInPlace(target, document) ? ReplaceOutcome::kReplaced : ReplaceOutcome::kFailed;
    }
    fail(FileStep::kCreate, temporary.path, code);
    dropCopy();
    return ReplaceOutcome::kNotOpened;
  }
  bool ready = !target.exists || carryOver(target, temporary);  // noted by carryOver
  if (ready) {
    if (const std::optional<FileStep> failed =
            writeFlushAndClose(temporary.file, temporary.path, document)) {
      fail(*failed, temporary.path, lastError());
      ready = false;
    }
  }

  // Move over the target, then flush the folder so that the move (and the entry of a kept
  // copy) is on the disk too.
  const Moved moved = ready ? moveOver(temporary, target, folder) : Moved::kNot;  // noted
  if (moved == Moved::kNot) {
    discard(temporary, folder);
    dropCopy();
    return ReplaceOutcome::kFailed;
  }
  if (!flushFolder(folder)) {  // noted by flushFolder
    // Put back what was there: the old document, or no document.
    if (moved == Moved::kExchanged) {
      exchangeBack(temporary, target, folder);
      discard(temporary, folder);
      dropCopy();
    } else if (!target.exists) {
      removeFile(target.path);
    } else if (!copy.empty()) {
      // The new document stayed: the copy holds the old one.
      noteFile(FileNote{FileNote::Kind::kKeptUnread, target.path, copy});
    }
    return ReplaceOutcome::kFailed;
  }
  if (moved == Moved::kExchanged) discard(temporary, folder);  // the old document

  removeLeftTemporaries(target, temporary.path, folder);
  if (!copy.empty()) noteFile(FileNote{FileNote::Kind::kKeptUnread, target.path, copy});
  return ReplaceOutcome::kReplaced;
}

}  // namespace paramtrans::files
