#pragma once

#include <cstddef>

// The steps of the file operations, in one table: a failure names the step that failed, a test
// makes a step fail or runs an action before it, and the driver tells its user which step it
// was, all by the same entry.
namespace paramtrans::files {

enum class FileStep : unsigned char {
  kResolve,        // following a symbolic link to the file it names
  kOpen,           // opening a file that is there (to read it, or to look at a target)
  kRead,           // reading a file
  kCreate,         // creating a new file: a save's temporary file
  kSetOwner,       // giving the temporary file the replaced document's owner and group
  kSetMode,        // ... its permission bits
  kSetSecurity,    // ... its security descriptor (Windows)
  kSetAttributes,  // ... its attributes (Windows)
  kWrite,          // writing the document
  kFlush,          // flushing the written file to the disk
  kClose,          // closing the written file
  kOpenFolder,     // opening the document's folder
  kReplace,        // moving the temporary file over the document
  kFlushFolder,    // flushing the folder's entries to the disk
  kStatus,         // asking for the status of a path
  kKeepCopy,       // keeping a copy of a document that was not read whole
};

struct FileStepEntry {
  FileStep step;
  const char* name;  // as a failure and the driver's messages name the step
};

// Every step once, in the order of the enumeration.
inline constexpr FileStepEntry kFileSteps[] = {
    {FileStep::kResolve, "resolve"},
    {FileStep::kOpen, "open"},
    {FileStep::kRead, "read"},
    {FileStep::kCreate, "create"},
    {FileStep::kSetOwner, "set owner"},
    {FileStep::kSetMode, "set mode"},
    {FileStep::kSetSecurity, "set security"},
    {FileStep::kSetAttributes, "set attributes"},
    {FileStep::kWrite, "write"},
    {FileStep::kFlush, "flush"},
    {FileStep::kClose, "close"},
    {FileStep::kOpenFolder, "open folder"},
    {FileStep::kReplace, "replace"},
    {FileStep::kFlushFolder, "flush folder"},
    {FileStep::kStatus, "status"},
    {FileStep::kKeepCopy, "keep copy"},
};
inline constexpr std::size_t kFileStepCount = sizeof kFileSteps / sizeof kFileSteps[0];

constexpr bool stepsInOrder() {
  for (std::size_t i = 0; i < kFileStepCount; ++i) {
    if (static_cast<std::size_t>(kFileSteps[i].step) != i) return false;
  }
  return true;
}
static_assert(stepsInOrder(), "kFileSteps lists each step at its enumerator's place");

// The step's name from the table.
constexpr const char* nameOf(FileStep step) {
  return kFileSteps[static_cast<std::size_t>(step)].name;
}

}  // namespace paramtrans::files
