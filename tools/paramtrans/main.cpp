// paramtrans: runs one translation from the command line, checks or explains one, or prints
// the JSON Schema of a variant's user config. Standard error says what went wrong and where.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "checkReport.h"
#include "diagnostics.h"
#include "entry/translation.h"
#include "explain/documents/folderDiff.h"
#include "explain/explainTranslation.h"
#include "explain/tables/userConfigSchema.h"
#include "files/fileSystem.h"
#include "largeStack.h"
#include "paramtrans/paramtrans.h"
#include "standardOutput.h"

namespace {

using driver::Lines;
using driver::RunPaths;
namespace files = paramtrans::files;

constexpr int kDone = 0;
constexpr int kNotWritten = 1;
constexpr int kStopped = 2;
constexpr int kMistakes = 3;
constexpr int kNotStrict = 4;
constexpr int kUsageError = 64;  // EX_USAGE

void printSynopsis(std::ostream& out) {
  out << "usage: paramtrans [--strict] USER_CONFIG SETTINGS_DIR OUTPUT_DIR\n"
         "       paramtrans --check [--strict] [--json | --sarif] USER_CONFIG SETTINGS_DIR\n"
         "       paramtrans --explain [--json] USER_CONFIG SETTINGS_DIR [OUTPUT_DIR]\n"
         "       paramtrans --diff [--json] BEFORE_DIR AFTER_DIR\n"
         "       paramtrans --schema\n"
         "       paramtrans --schema copper|paper\n"
         "       paramtrans --version | --help\n";
}

void printUsage(std::ostream& out) {
  printSynopsis(out);
  out << "\n"
         "Reads PCBOnlineSettings.json and PCBLearnSettings.json from SETTINGS_DIR, lays the\n"
         "user config over them and writes both into OUTPUT_DIR, which must exist. A document\n"
         "missing from SETTINGS_DIR gets its defaults; a SETTINGS_DIR that does not exist or\n"
         "is no folder is refused in every mode (exit 1), before anything is read, written or\n"
         "logged. The log is appended to DebugMessage/Quarvel.log under the current\n"
         "directory. Standard error names each file that failed and why, each settings\n"
         "document that fell back to its defaults, and counts the user config's mistakes that\n"
         "the translation skipped.\n"
         "\n"
         "--check translates in memory and writes nothing (no document, no log): it prints\n"
         "each finding of the user config as FILE:LINE:COLUMN: error: MESSAGE (an unknown key,\n"
         "a node of the wrong kind or without a value, an unknown word, rank or \"ValueType\",\n"
         "an \"Enable\" that is not a boolean, a key hidden by the same key in another letter\n"
         "case, a \"Version\" that names no variant), \"warning\" for the harmless ones and\n"
         "for a number past the range of its setting (1e300 for a 32-bit float, 99999999999\n"
         "for a 32-bit integer), which holds the nearest end of the range instead; the\n"
         "translation warns of such a number too. --check --json prints the findings as\n"
         "one JSON document (file, line, column, severity, code, message, key path);\n"
         "--check --sarif as a SARIF 2.1.0 log, for editors and CI code scanning; both\n"
         "also when the check stops, and the exit status is the same.\n"
         "\n"
         "--strict fails a translation or --check that would exit 0 but took the defaults\n"
         "for a settings document (missing, unreadable, not JSON, read part-way), met a\n"
         "\"Version\" that names no variant or clamped a number: exit 4 after the warnings.\n"
         "\n"
         "--explain runs the same translation and prints what it did: the version recognised,\n"
         "how each settings document loaded (where a load stopped, members not carried), every\n"
         "setting changed (key path: old -> new), what each given parameter set, and each key,\n"
         "node, rank, word or sub-section that was not used and why. Without OUTPUT_DIR it\n"
         "writes no file and no log line; with it, the documents are written as above.\n"
         "--json prints the same report as one JSON document, always, also for a user config\n"
         "that is not JSON; the library's own standard-output lines then go to standard error.\n"
         "\n"
         "--diff compares the settings documents of two folders (the last deployment and\n"
         "this one) as the translation loads them: each setting that differs as\n"
         "\"key path: old -> new\", criterion entries added and removed, lists rebuilt, and\n"
         "each document that did not load whole; nothing when they are the same. --json\n"
         "prints it as one JSON document.\n"
         "\n"
         "--schema prints a JSON Schema (draft 2020-12) of user configs, for editors that\n"
         "validate and complete them: without a variant one schema for both, whose \"Version\"\n"
         "picks the variant's part.\n"
         "\n"
         "exit status: 0 done (both documents written, when there is an OUTPUT_DIR;\n"
         "               --check: no mistakes),\n"
         "             1 not (all) written, the user config could not be read, or\n"
         "               SETTINGS_DIR is no folder,\n"
         "             2 the translation stopped with an error (the user config is not JSON,\n"
         "               or holds a value where an object must be): nothing was written,\n"
         "             3 --check found mistakes in the user config,\n"
         "             4 --strict: a warning above (the documents are written as without it),\n"
         "             --diff: 0 the same settings, 1 they differ, 2 a folder is missing,\n"
         "               not a folder or cannot be queried,\n"
         "             64 wrong usage\n";
}

void printLinesTo(std::ostream& out, const Lines& lines) {
  for (const std::string& line : lines) out << line << '\n';
}

void printLines(const Lines& lines) {
  printLinesTo(std::cerr, lines);
}

int printError(const std::string& what, const RunPaths& paths,
               const paramtrans::explain::Explanation* explanation) {
  std::cerr << "paramtrans: error: " << what << '\n';
  try {
    printLines(driver::errorNotes(paths, explanation, what));
  } catch (const std::bad_alloc&) {
    // The error is told; its notes need memory that is not there.
  }
  return kStopped;
}

// A settings document whose status cannot be queried stops the run: named as its problem.
int printFilesystemError(const std::filesystem::filesystem_error& error, const RunPaths& paths) {
  std::cerr << "paramtrans: error: " << error.what() << '\n';
  printLines(driver::filesystemNotes(paths, error));
  return kStopped;
}

// A user config that is not a regular file, and a settings folder that is missing or no
// folder (a misspelt one would give both documents their defaults, written over the output's),
// are refused before anything reads them: the line that says why, printed; nothing when
// neither is refused.
std::optional<std::string> refusal(const RunPaths& paths) {
  std::optional<std::string> line = driver::notARegularFile(paths);
  if (!line) line = driver::notASettingsFolder(paths);
  if (line) std::cerr << *line << '\n';
  return line;
}

void warnOfAnUnwrittenLog(const driver::LogWatch& log) {
  if (!log.written()) std::cerr << driver::logNotWritten() << '\n';
}

// The run's exit status, after the one warning of a log that the run could not write.
int afterRun(const driver::LogWatch& log, int status) {
  warnOfAnUnwrittenLog(log);
  return status;
}

// The causes, then where the log is: never a log that the run did not write.
int notWritten(const RunPaths& paths, const std::vector<driver::FileFailure>& failures,
               const driver::LogWatch& log) {
  printLines(driver::failureLines(paths, failures));
  std::cerr << (log.written() ? driver::whereTheLogIs() : driver::logNotWritten()) << '\n';
  return kNotWritten;
}

// The library's call with the file layer's failures collected.
struct Outcome {
  bool written = false;
  // Can hold entries even when written is true: translate() passes them to the document warnings
  // after a successful run.
  std::vector<driver::FileFailure> failures;
};

// What the saves did besides replacing a document whole: an unread document kept as a copy,
// a document written in place.
void printFileNotes(const std::vector<files::FileNote>& notes) {
  for (const files::FileNote& note : notes) {
    if (note.kind == files::FileNote::Kind::kKeptUnread) {
      std::cerr << "paramtrans: note: " << note.path << " could not be read whole; the old "
                << "document is kept as " << note.copy << '\n';
    } else {
      std::cerr << "paramtrans: warning: " << note.path << " was written in place, not "
                << "atomically: its folder may not be written\n";
    }
  }
}

// The library's translation, as its entry runs it; hooks, when given, watch it.
Outcome runLibrary(const RunPaths& paths, paramtrans::TranslationHooks* hooks = nullptr) {
  Outcome outcome;
  files::FileFailureCollector collector;
  outcome.written = paramtrans::runTranslation(paths.userConfig.c_str(), paths.settingsDir.c_str(),
                                               paths.outputDir.c_str(), hooks);
  outcome.failures = collector.failures();
  printFileNotes(collector.notes());
  return outcome;
}

// Under --strict, a run that took defaults for a settings document, translated nothing or
// clamped a number fails after its warnings (the reasons) are printed.
int strictOutcome(bool strict, const Lines& reasons, const char* done) {
  if (!strict || reasons.empty()) return kDone;
  std::cerr << "paramtrans: error: --strict: " << reasons.size()
            << (reasons.size() == 1 ? " warning above" : " warnings above") << "; " << done << '\n';
  return kNotStrict;
}

Lines joined(Lines lines, const Lines& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

int translate(const RunPaths& paths, bool strict) {
  if (refusal(paths)) return kNotWritten;
  // The watch reads the settings documents in memory and logs nothing; made first, it sees them
  // as the translation reads them, also when it writes them in place.
  driver::RunWatch watch(paths);
  const driver::LogWatch log;
  Outcome outcome;
  try {
    outcome = runLibrary(paths, &watch);
  } catch (const std::filesystem::filesystem_error& error) {
    return afterRun(log, printFilesystemError(error, paths));
  } catch (const std::bad_alloc& error) {
    return afterRun(log, printError(driver::errorText(error), paths, nullptr));
  } catch (const std::exception& error) {
    watch.explainAfterError();
    const int status = printError(error.what(), paths, watch.explanation());
    if (watch.ranOutOfMemory()) {
      std::cerr << "paramtrans: note: out of memory explaining the error: its place is not shown\n";
    }
    return afterRun(log, status);
  }
  if (!outcome.written) return notWritten(paths, outcome.failures, log);
  watch.readWritten();
  const paramtrans::explain::Explanation* ex = watch.explanation();
  Lines reasons = driver::documentWarnings(paths, ex, outcome.failures);
  printLines(reasons);
  if (ex != nullptr && !ex->stopped) {
    const std::string version = driver::versionWarning(paths, ex->model);
    if (!version.empty()) {
      std::cerr << version << '\n';
      reasons.push_back(version);
    }
    const Lines clamped = driver::runWarnings(paths, ex->model);
    printLines(clamped);
    reasons = joined(reasons, clamped);
    const std::string mistakes = driver::mistakesLine(paths, ex->model);
    if (!mistakes.empty()) std::cerr << mistakes << '\n';
    printLines(driver::inPlaceWarnings(paths, *ex));
  }
  if (watch.ranOutOfMemory()) {
    // What the warnings are made of was not made: --strict cannot tell a clean run.
    reasons.push_back(
        "paramtrans: warning: out of memory explaining the run: its warnings "
        "are not all shown");
    std::cerr << reasons.back() << '\n';
  }
  // The log's warning before the strict verdict on the warnings above it, which it is not one of.
  warnOfAnUnwrittenLog(log);
  return strictOutcome(strict, reasons, "both documents were written");
}

// Explains the run and says why the user config cannot be read; nothing when it can.
std::optional<int> unreadableUserConfig(const RunPaths& paths,
                                        const paramtrans::explain::Explanation& explanation) {
  if (explanation.userConfigOpened) return std::nullopt;
  // A copy without the output folder describes a run that writes nothing, so the failure lines are
  // made for reading alone. The caller's paths stay as they were.
  RunPaths readOnly = paths;
  readOnly.outputDir.clear();
  printLines(driver::failureLines(readOnly, driver::readFailures(paths.userConfig)));
  return kNotWritten;
}

enum class CheckFormat { kText, kJson, kSarif };

// In --json and --sarif, the check's items as one document on standard output, whatever the
// outcome; the exit status as the text mode gives it.
int printCheck(CheckFormat format, const RunPaths& paths,
               const std::vector<driver::CheckItem>& items, int status) {
  if (format == CheckFormat::kText) return status;
  const nlohmann::json document = format == CheckFormat::kJson
                                      ? driver::checkJson(paths, items, status)
                                      : driver::checkSarif(items, status);
  std::cout << paramtrans::explain::printable(document).dump(2) << '\n';
  std::cout.flush();
  return status;
}

int check(const RunPaths& paths, bool strict, CheckFormat format) {
  const auto stopped = [&](int status, const std::string& code, const std::string& message,
                           std::optional<paramtrans::explain::SourcePlace> at = std::nullopt) {
    return printCheck(format, paths, {driver::stoppedItem(paths, code, message, at)}, status);
  };
  if (const std::optional<std::string> line = refusal(paths)) {
    const std::string prefix = "paramtrans: ";
    return stopped(kNotWritten, "refused", line->substr(prefix.size()));
  }
  paramtrans::explain::Explanation explanation;
  try {
    explanation = paramtrans::explain::explainTranslation(paths.userConfig, paths.settingsDir,
                                                          paramtrans::explain::Detail::kFindings);
  } catch (const std::filesystem::filesystem_error& error) {
    return stopped(printFilesystemError(error, paths), "stopped", error.what());
  } catch (const nlohmann::json::exception& error) {
    // The user config's parse: its text is not JSON, or holds a number out of range.
    const std::string what = driver::errorText(error);
    const int status = printError(what, paths, nullptr);
    if (format == CheckFormat::kText) return status;
    const paramtrans::explain::Report report = driver::parseErrorReport(paths, what);
    return stopped(status, "not-json", report.version->line, report.translation->at);
  } catch (const std::exception& error) {
    const std::string what = driver::errorText(error);
    return stopped(printError(what, paths, nullptr), "stopped", what);
  }
  if (const std::optional<int> status = unreadableUserConfig(paths, explanation)) {
    const std::vector<driver::FileFailure> failures = driver::readFailures(paths.userConfig);
    return stopped(*status, "unreadable",
                   "the user config " + paths.userConfig + " cannot be read" +
                       (failures.empty() ? std::string() : ": " + failures.front().reason));
  }
  const std::vector<driver::DocumentWarning> fallbacks =
      driver::documentFallbacks(paths, &explanation, {});
  const std::vector<driver::CheckItem> items =
      driver::checkItems(paths, explanation.model, fallbacks);
  if (explanation.stopped) {
    return printCheck(format, paths, items, printError(explanation.error, paths, &explanation));
  }
  const Lines documents = driver::documentWarnings(paths, &explanation, {});
  printLines(documents);
  const std::vector<paramtrans::explain::Finding> mistakes =
      driver::realMistakes(explanation.model);
  if (format == CheckFormat::kText) {
    printLinesTo(std::cout, driver::findingLines(paths, explanation.model));
    std::cout.flush();
  }
  // The clamped numbers are among the findings on standard output: counted, not printed again.
  const int status =
      !mistakes.empty()
          ? kMistakes
          : strictOutcome(strict, joined(documents, driver::runWarnings(paths, explanation.model)),
                          "nothing was written");
  return printCheck(format, paths, items, status);
}

// Bytes that are not UTF-8 (of a file's text, a key, a path) are shown escaped, so that the
// report is always one JSON document and its text prints as it stands.
void printReport(const paramtrans::explain::Report& report, bool json) {
  if (json) {
    std::cout << paramtrans::explain::printable(paramtrans::explain::toJson(report)).dump(4)
              << '\n';
  } else {
    std::cout << paramtrans::explain::reportText(report);
  }
  std::cout.flush();
}

int explainRun(const RunPaths& paths, bool json) {
  if (const std::optional<std::string> line = refusal(paths)) {
    const std::string prefix = "paramtrans: ";
    if (json) printReport(driver::stoppedReport(paths, line->substr(prefix.size())), json);
    return kNotWritten;
  }
  paramtrans::explain::Explanation explanation;
  try {
    explanation = paramtrans::explain::explainTranslation(paths.userConfig, paths.settingsDir);
  } catch (const nlohmann::json::exception& error) {
    // Only the user config's parse raises here: its text is not JSON, or holds a number out
    // of range.
    printReport(driver::parseErrorReport(paths, error.what()), json);
    return printError(error.what(), paths, nullptr);
  } catch (const std::filesystem::filesystem_error& error) {
    if (json) printReport(driver::stoppedReport(paths, error.what()), json);
    return printFilesystemError(error, paths);
  } catch (const std::exception& error) {
    const std::string what = driver::errorText(error);
    if (json) printReport(driver::stoppedReport(paths, what), json);
    return printError(what, paths, nullptr);
  }
  if (!explanation.userConfigOpened) {
    printReport(explanation.model, json);
    return *unreadableUserConfig(paths, explanation);
  }
  std::optional<std::string> error;
  Outcome outcome;
  const driver::LogWatch log;
  if (!paths.outputDir.empty()) {
    // In --json the report alone goes to standard output.
    std::optional<StandardOutputToError> redirect;
    if (json) redirect.emplace();
    try {
      outcome = runLibrary(paths);
      paramtrans::explain::noteOutput(explanation, paths.outputDir, outcome.written);
    } catch (const std::exception& e) {
      error = driver::errorText(e);
      paramtrans::explain::noteOutputError(explanation, paths.outputDir, *error);
    }
  } else if (explanation.stopped) {
    error = explanation.error;
  }
  printReport(explanation.model, json);
  if (paths.outputDir.empty()) return error ? printError(*error, paths, &explanation) : kDone;
  if (error) return afterRun(log, printError(*error, paths, &explanation));
  if (!outcome.written) return notWritten(paths, outcome.failures, log);
  return afterRun(log, kDone);
}

// --diff: 0 when both folders hold the same settings, 1 when they differ, 2 when a folder
// cannot be compared (none there, not a folder, a document whose status cannot be queried).
int diffFolders(const std::string& before, const std::string& after, bool json) {
  for (const std::string& folder : {before, after}) {
    std::string problem;
    try {
      const files::PathStatus status = files::pathStatus(folder);
      if (!status.exists) problem = "does not exist";
      if (status.exists && !status.isDirectory) problem = "is not a folder";
    } catch (const std::filesystem::filesystem_error& error) {
      problem = std::string("cannot be queried (") + error.code().message() + ")";
    }
    if (!problem.empty()) {
      std::cerr << "paramtrans: error: the settings folder " << folder << " " << problem << '\n';
      return kStopped;
    }
  }
  paramtrans::explain::FolderDiff diff;
  try {
    diff = paramtrans::explain::diffFolders(before, after);
  } catch (const std::exception& error) {
    std::cerr << "paramtrans: error: " << error.what() << '\n';
    return kStopped;
  }
  if (json) {
    std::cout << paramtrans::explain::printable(paramtrans::explain::toJson(diff)).dump(2) << '\n';
  } else {
    std::cout << paramtrans::explain::diffText(diff);
  }
  std::cout.flush();
  return diff.equal() ? kDone : kNotWritten;
}

int printSchema(const std::string& variant) {
  const nlohmann::json schema = variant.empty() ? paramtrans::explain::userConfigSchema()
                                                : paramtrans::explain::userConfigSchema(variant);
  // A null schema is the sign of an unknown variant, which counts as wrong usage and so gives 64.
  // An empty variant asks for the schema that covers both.
  if (schema.is_null()) {
    std::cerr << "paramtrans: --schema takes copper or paper, not \"" << variant << "\"\n";
    return kUsageError;
  }
  std::cout << schema.dump(4) << '\n';
  return kDone;
}

// Wrong usage: why, then the synopsis.
int usageError(const std::string& why) {
  std::cerr << "paramtrans: " << why << "\n";
  printSynopsis(std::cerr);
  std::cerr << "see 'paramtrans --help'\n";
  return kUsageError;
}

std::string operandCount(size_t count) {
  return std::to_string(count) + (count == 1 ? " operand" : " operands");
}

#if defined(__GNUC__)
// Made before the other static objects of the program (the library's names among them), so
// that an allocation of theirs that fails meets the driver's handler too.
struct RoomBeforeAnything {
  RoomBeforeAnything() { driver::keepRoomForOutOfMemory(); }
} gRoomBeforeAnything __attribute__((init_priority(101)));
#endif

int runDriver(int argc, char** argv) {
  bool help = false;
  bool version = false;
  bool checkMode = false;
  bool explainMode = false;
  bool json = false;
  bool schema = false;
  bool strict = false;
  bool sarif = false;
  bool diffMode = false;
  std::vector<std::string> operands;
  bool onlyOperands = false;
  // Each option a flag of its own, set where it is given.
  const struct {
    const char* name;
    bool* flag;
  } options[] = {{"--help", &help},           {"-h", &help},
                 {"--version", &version},     {"--check", &checkMode},
                 {"--explain", &explainMode}, {"--json", &json},
                 {"--schema", &schema},       {"--strict", &strict},
                 {"--sarif", &sarif},         {"--diff", &diffMode}};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (onlyOperands || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyOperands = true;
      continue;
    }
    bool known = false;
    for (const auto& option : options) {
      if (arg == option.name) *option.flag = known = true;
    }
    if (!known) {
      std::cerr << "paramtrans: unknown option '" << arg << "'; see 'paramtrans --help'\n";
      return kUsageError;
    }
  }
  const int modes = help + version + checkMode + explainMode + schema + diffMode;
  if (modes > 1) {
    return usageError("--help, --version, --check, --explain, --diff and --schema go alone");
  }
  if (json && !explainMode && !checkMode && !diffMode) {
    return usageError("--json goes with --explain, --check or --diff");
  }
  if (sarif && (!checkMode || json)) return usageError("--sarif goes with --check, without --json");
  if (strict && modes > 0 && !checkMode) {
    return usageError("--strict goes with a translation or --check");
  }
  if (help || version) {
    if (!operands.empty()) {
      return usageError(std::string(help ? "--help" : "--version") + " takes no operand, got " +
                        operandCount(operands.size()));
    }
    if (help) {
      printUsage(std::cout);
    } else {
      std::cout << "paramtrans " << PARAMTRANS_VERSION_STRING << '\n';
    }
    return kDone;
  }
  if (schema) {
    if (operands.size() > 1) {
      return usageError("--schema takes at most one operand (copper or paper), got " +
                        operandCount(operands.size()));
    }
    return printSchema(operands.empty() ? std::string() : operands[0]);
  }

  if (diffMode) {
    if (operands.size() != 2) {
      return usageError("--diff takes 2 operands (BEFORE_DIR AFTER_DIR), got " +
                        operandCount(operands.size()));
    }
    return diffFolders(operands[0], operands[1], json);
  }

  RunPaths paths;
  paths.program = argc > 0 ? argv[0] : "paramtrans";
  if (checkMode && operands.size() != 2) {
    return usageError("--check takes 2 operands (USER_CONFIG SETTINGS_DIR), got " +
                      operandCount(operands.size()));
  }
  if (explainMode && (operands.size() < 2 || operands.size() > 3)) {
    return usageError(
        "--explain takes 2 or 3 operands (USER_CONFIG SETTINGS_DIR [OUTPUT_DIR]), got " +
        operandCount(operands.size()));
  }
  if (modes == 0 && operands.size() != 3) {
    return usageError("a translation takes 3 operands (USER_CONFIG SETTINGS_DIR OUTPUT_DIR), got " +
                      operandCount(operands.size()));
  }
  paths.userConfig = operands[0];
  paths.settingsDir = operands[1];
  if (operands.size() == 3) paths.outputDir = operands[2];
  if (checkMode) {
    return check(paths, strict,
                 json    ? CheckFormat::kJson
                 : sarif ? CheckFormat::kSarif
                         : CheckFormat::kText);
  }
  if (explainMode) return explainRun(paths, json);
  return translate(paths, strict);
}

// The driver's command line, with memory that ran out anywhere in it told as such.
int runGuarded(int argc, char** argv) {
  try {
    return runDriver(argc, argv);
  } catch (const std::bad_alloc&) {
    // Wherever else memory ran out; the line itself allocates nothing.
    std::fputs("paramtrans: error: out of memory\n", stderr);
    return kStopped;
  }
}

}  // namespace

int main(int argc, char** argv) {
  driver::keepRoomForOutOfMemory();
  // The explanations walk a document's values recursively: the work runs on a stack that holds
  // them for the deepest documents the readers accept.
  return driver::runOnLargeStack(driver::kDriverStackSize, runGuarded, argc, argv);
}
