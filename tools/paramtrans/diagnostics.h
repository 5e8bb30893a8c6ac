#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "entry/translation.h"
#include "explain/explainTranslation.h"
#include "files/fileSystem.h"

// What the driver adds on standard error to the library's results: the causes of a failed run
// (from the file layer's failures), the settings that fell back to defaults and the user
// config's mistakes (from the explain machinery), and notes on an error. Every function returns
// whole lines, each starting "paramtrans: ", without the line break.

namespace driver {

using paramtrans::settings::InspectSettings;
using paramtrans::settings::LearnSettings;

using Lines = std::vector<std::string>;
using paramtrans::files::FileFailure;

// The paths of one run as the user gave them, and how the driver was called.
struct RunPaths {
  std::string program;  // argv[0], for the commands suggested
  std::string userConfig;
  std::string settingsDir;
  std::string outputDir;  // empty when nothing is written
};

// The driver's part in the library's run, for the warnings after it, without a second parse of
// the user config: how both settings documents load, asked before the run; from the library's
// own parse, whether the user config may hold a mistake; and only when it may, the run's whole
// explanation, made in memory before any document is saved, so that it sees the settings
// documents as the translation read them, also when it writes them in place.
class RunWatch : public paramtrans::TranslationHooks {
 public:
  explicit RunWatch(const RunPaths& paths);

  void staged(const paramtrans::usercfg::StagedUserConfig& userConfig,
              const InspectSettings& inspect, const LearnSettings& learn) override;

  // After the run raised an error, before which nothing was saved: the explanation made now.
  void explainAfterError();
  // After a run that wrote both documents: when it wrote where it read, the sections of the
  // documents written under another name, which the warnings of a run in place name.
  void readWritten();

  // What the warnings are made of: nothing when it cannot be made (a user config that is not
  // JSON, a system error, too little memory).
  const paramtrans::explain::Explanation* explanation() const {
    return explanation_ ? &*explanation_ : nullptr;
  }
  // Whether an explanation was left unmade for want of memory.
  bool ranOutOfMemory() const { return outOfMemory_; }

 private:
  void explainInFull();

  RunPaths paths_;
  bool inPlace_ = false;
  bool explainedInFull_ = false;
  bool outOfMemory_ = false;
  std::optional<paramtrans::explain::Explanation> explanation_;
};

// Keeps a block of memory that the first allocation to fail frees before it fails as it would
// have, so that what runs after it has room: the unwinding (the JSON library's destructors
// allocate, inside noexcept, where a failure ends the process) and the driver's report. Made
// again by each call once it was used; when it cannot be, the next allocation to fail ends
// the run with exit 2 and "paramtrans: error: out of memory".
void keepRoomForOutOfMemory();

// An error's text for the driver's lines: "out of memory" for a failed allocation.
std::string errorText(const std::exception& error);

// Why a file cannot be read, asked of the file layer again; none when it can.
std::vector<FileFailure> readFailures(const std::string& path);

// One line for each cause of a run that did not write both documents, then none more: the
// caller adds whereTheLogIs(). Failures on the settings documents that were only read are left
// out.
Lines failureLines(const RunPaths& paths, const std::vector<FileFailure>& failures);

// Whether a run of the library wrote its log, told by the log file before and after the run:
// the logger swallows its failures (a "DebugMessage" that is a file, a working folder that may
// not be written), as the host's own does.
class LogWatch {
 public:
  LogWatch();  // made before the run
  bool written() const;

 private:
  paramtrans::files::FileIdentity identity_;
  std::uintmax_t size_ = 0;
};

// "paramtrans: the log is <absolute path>".
std::string whereTheLogIs();

// The one warning for a run whose log could not be written, with what is in its way when that
// can be told.
std::string logNotWritten();

// A settings document that fell back to its defaults, in whole or in part: its path as the
// system is given it, and what happened, starting with that path.
struct DocumentWarning {
  std::string path;
  std::string text;
};

// Each settings document that was missing, could not be read, was not JSON or stopped part-way;
// failures are those of the run, explanation its preview (if any).
std::vector<DocumentWarning> documentFallbacks(const RunPaths& paths,
                                               const paramtrans::explain::Explanation* explanation,
                                               const std::vector<FileFailure>& failures);

// A warning line for each of documentFallbacks.
Lines documentWarnings(const RunPaths& paths, const paramtrans::explain::Explanation* explanation,
                       const std::vector<FileFailure>& failures);

// The findings of the report that are mistakes of the user config, not harmless ones.
std::vector<paramtrans::explain::Finding> realMistakes(const paramtrans::explain::Report& report);

// The one line that counts the mistakes and gives the command that shows them; empty for none.
std::string mistakesLine(const RunPaths& paths, const paramtrans::explain::Report& report);

// The notes after "paramtrans: error: <what>" for the JSON library's error text what: the
// file, and where a value must be an object.
Lines errorNotes(const RunPaths& paths, const paramtrans::explain::Explanation* explanation,
                 const std::string& what);

// The lines that --check prints, one for each finding of the report, as compilers write theirs:
// "FILE:LINE:COLUMN: error: MESSAGE", "warning" for a harmless finding.
Lines findingLines(const RunPaths& paths, const paramtrans::explain::Report& report);

// The warning of a run whose "Version" names no variant (nothing translated); empty when it
// names one.
std::string versionWarning(const RunPaths& paths, const paramtrans::explain::Report& report);

// A warning for each finding that the driver gives on every run (a number clamped to its
// setting's range).
Lines runWarnings(const RunPaths& paths, const paramtrans::explain::Report& report);

// When the run writes where it reads: what the next run in place no longer reads (the panel
// info, written under another name) and the members of the documents that it does not write.
Lines inPlaceWarnings(const RunPaths& paths, const paramtrans::explain::Explanation& explanation);

// The notes after the error line of a status query that failed: the document it was about.
Lines filesystemNotes(const RunPaths& paths, const std::filesystem::filesystem_error& error);

// The one line that refuses a settings folder that does not exist or is no folder, asked as
// the library asks whether a settings document is there (the file layer's status query of the
// path as given, backslashes read as it reads them; it makes no second query under the GB2312
// spelling): the library would read both documents' defaults and the run would write them.
// Nothing for a folder, or when its status cannot be queried (the run itself then says why).
std::optional<std::string> notASettingsFolder(const RunPaths& paths);

// The one line for a user config that is no regular file (a pipe, a device), which the driver
// reads more than once; nothing for a file, a folder or a missing path.
std::optional<std::string> notARegularFile(const RunPaths& paths);

// Why the user config is not JSON, from a scan of its own text: a UTF-16 or UTF-32 text, a NUL
// byte, too deep a nesting or a number out of range, each with its place; else the parser's
// place from what.
std::string whyNotJson(const RunPaths& paths, const std::string& what);

// The report of --explain --json for a run that stopped before anything could be read.
paramtrans::explain::Report stoppedReport(const RunPaths& paths, const std::string& what);

// "at line L, column C" from the JSON library's text of a parse error, or empty.
std::string placeOfParseError(const std::string& what);

// The report of --explain for a user config that is not JSON: the settings documents as they
// load, and the error with its line and column.
paramtrans::explain::Report parseErrorReport(const RunPaths& paths, const std::string& what);

// A word for the system's shell: as it is when it holds only safe characters, else quoted
// (single quotes for a POSIX shell, double quotes for cmd.exe).
std::string shellQuote(const std::string& word);

}  // namespace driver
