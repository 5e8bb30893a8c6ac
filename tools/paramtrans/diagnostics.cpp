#include "diagnostics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <regex>
#include <set>
#include <stdexcept>
#include <variant>

#include "explain/documents/documentLoad.h"
#include "explain/documents/settingsExplain.h"
#include "explain/source/sourceMap.h"
#include "jsonio/jsonFile.h"
#include "logging/log.h"
#include "settings/inspect/InspectSettings.h"
#include "settings/learn/LearnSettings.h"
#include "store/settingsStore.h"

namespace driver {

using paramtrans::kLogFile;
using paramtrans::jsonio::kMaxJsonDepth;
using paramtrans::jsonio::parseJsonText;
using paramtrans::settings::InspectSettings;
using paramtrans::settings::LearnSettings;
using paramtrans::store::inspectSettingsPath;
using paramtrans::store::kInspectSettingsFileName;
using paramtrans::store::kLearnSettingsFileName;
using paramtrans::store::learnSettingsPath;

namespace files = paramtrans::files;
using paramtrans::Json;
using paramtrans::explain::Finding;
using paramtrans::explain::KeySegment;
using paramtrans::explain::LoadState;
using paramtrans::explain::Reason;
using paramtrans::explain::Report;
using paramtrans::explain::SourcePlace;

namespace {

// As an array it cannot be added to a string literal, which is why the sums below wrap the next
// piece in std::string.
const char kPrefix[] = "paramtrans: ";

// What ends a folder's part of a path as the system is given it: Windows takes both.
#if defined(_WIN32)
const char kSeparators[] = "\\/";
#else
const char kSeparators[] = "/";
#endif

// Keeps the order of first appearance. Two documents that fail for the same missing folder thus
// give one line.
void addOnce(Lines& lines, const std::string& line) {
  if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
}

// The two documents of a folder as the system is given their paths.
std::vector<std::string> documentsIn(const std::string& folder) {
  return {files::systemPath(inspectSettingsPath(folder.c_str())),
          files::systemPath(learnSettingsPath(folder.c_str()))};
}

// An exact comparison of text: two spellings of one file do not match.
bool contains(const std::vector<std::string>& paths, const std::string& path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// The document that a temporary file of a save replaces (".<name>.xxxx-xxxx-xxxx-xxxx.tmp"
// beside it) or whose folder the path is, or the path itself.
std::string savedDocument(const std::string& path, const std::vector<std::string>& documents) {
  for (const std::string& document : documents) {
    const size_t slash = document.find_last_of(kSeparators);
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string prefix =
        document.substr(0, nameStart) + "." + document.substr(nameStart) + ".";
    if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
        path.size() >= 4 && path.compare(path.size() - 4, 4, ".tmp") == 0) {
      return document;
    }
    // The folder a save opens before it makes anything in it.
    if (slash != std::string::npos && path == document.substr(0, slash)) return document;
  }
  return path;
}

// The GB2312 spellings of paths that have one and differ from the paths themselves: a file
// operation tries them second, and their failures repeat the failures of the paths as given.
std::vector<std::string> respellings(const std::vector<std::string>& paths) {
  std::vector<std::string> respelled;
  for (const std::string& path : paths) {
    const std::string gb2312 = files::utf8PathToGb2312(path);
    if (gb2312.empty()) continue;
    const std::string other = files::systemPath(gb2312);
    if (other != files::systemPath(path)) respelled.push_back(other);
  }
  return respelled;
}

bool exists(const std::string& folder) {
  try {
    return files::pathStatus(folder).exists;
  } catch (const std::exception&) {
    return true;  // it may exist; the failures themselves say more
  }
}

// What the system finds at path, for a line that names it: "is a file", "is a FIFO", "does
// not exist"; links are followed.
std::string whatItIs(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  switch (fs::status(files::systemPath(path), error).type()) {
    case fs::file_type::not_found:
      return "does not exist";
    case fs::file_type::regular:
      return "is a file";
    case fs::file_type::directory:
      return "is a folder";
    case fs::file_type::fifo:
      return "is a FIFO";
    case fs::file_type::socket:
      return "is a socket";
    case fs::file_type::block:
    case fs::file_type::character:
      return "is a device";
    default:
      return "is neither a file nor a folder";
  }
}

// A path that exists but is no folder: what it is; empty for a folder, a missing path and one
// whose status cannot be told.
std::string whatItIsIfNoFolder(const std::string& path) {
  try {
    const files::PathStatus status = files::pathStatus(path);
    if (!status.exists || status.isDirectory) return std::string();
  } catch (const std::exception&) {
    return std::string();
  }
  return whatItIs(path);
}

// A path that exists but is no regular file (a FIFO, a socket, a device): what it is; empty
// otherwise.
std::string whatItIsIfSpecial(const std::string& path) {
  const std::string what = whatItIs(path);
  return what == "is a file" || what == "is a folder" || what == "does not exist" ? std::string()
                                                                                  : what;
}

std::string quoted(const std::string& key) {
  return "\"" + key + "\"";
}

// A finding's place in the user config as the report writes it: "DRC" / "Island" / "Array"[0].
std::string placeOfFinding(const Finding& finding) {
  std::string text;
  for (const KeySegment& segment : finding.parameter) {
    // A segment is either an index or a key. An index is attached to the key before it without a
    // separator, and the first key gets none either.
    if (const std::size_t* index = std::get_if<std::size_t>(&segment)) {
      text += "[" + std::to_string(*index) + "]";
    } else {
      text += (text.empty() ? "" : " / ") + quoted(std::get<std::string>(segment));
    }
  }
  return text;
}

// "is a number where an object must be", found being describeType's word for the value.
std::string whereAnObjectMustBe(const char* found) {
  // The word must not be null, as it is added to a string; callers test for that first.
  return std::string("is ") + found + " where an object must be";
}

std::string placeText(const SourcePlace& at) {
  return "line " + std::to_string(at.line) + ", column " + std::to_string(at.column);
}

// " (at line L, column C)" when the place is known.
std::string atPlace(const std::optional<SourcePlace>& at) {
  return at ? " (at " + placeText(*at) + ")" : std::string();
}

// What the JSON library's own error text says. Its errors reach the driver as that text only
// (the entry lets the library's exception through, and explain keeps its what()), and a parse
// error gives its place nowhere else. This is the one reading of that text: the error's id
// ("[json.exception.parse_error.101] ...") and "at line L, column C".
struct JsonLibraryError {
  std::string id;  // "parse_error", "out_of_range", "invalid_iterator", ...; empty for none
  std::optional<SourcePlace> at;
};

JsonLibraryError readJsonLibraryError(const std::string& what) {
  JsonLibraryError error;
  // Anchored at the start, so that a similar piece of text quoted later in a message is not taken
  // for the id. Being static, the expressions are built once, on the first call.
  static const std::regex kId(R"(^\[json\.exception\.([a-z_]+)\.)");
  static const std::regex kPlace("at line ([0-9]+), column ([0-9]+)");
  std::smatch match;
  if (std::regex_search(what, match, kId)) error.id = match[1].str();
  try {
    if (std::regex_search(what, match, kPlace)) {
      // Both conversions finish before the assignment. If one of them overflows, the place stays
      // empty while the id found above is kept.
      error.at = SourcePlace{static_cast<std::size_t>(std::stoull(match[1].str())),
                             static_cast<std::size_t>(std::stoull(match[2].str()))};
    }
  } catch (const std::out_of_range&) {
    // a count past any text's size is no place
  }
  return error;
}

bool sameFolder(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(files::systemPath(a), files::systemPath(b), error) && !error;
}

}  // namespace

namespace {

// Of the documents that an explanation holds, the sections written under another name (which
// the warnings of a run in place list), when the run writes where it reads; else nothing.
void keepRenamedSections(paramtrans::explain::Explanation& explanation, bool inPlace) {
  // The two pointers stand in the same order as the reports, which pairs a document with its
  // renamed sections by index.
  const auto& reports = explanation.model.documents;
  Json* documents[] = {&explanation.inspectDocument, &explanation.learnDocument};
  for (size_t i = 0; i < 2; ++i) {
    // Starting from an empty object means that a run with a separate output folder ends up with
    // two empty documents and gives back their memory.
    Json kept = Json::object();
    if (inPlace && i < reports.size() && documents[i]->is_object()) {
      for (const paramtrans::explain::Renamed& renamed : reports[i].renamed) {
        const std::string& as = renamed.as;
        const auto section = documents[i]->find(as);
        // The section can be moved out because the old document is replaced right after the loop.
        // A renamed section that the document does not hold is left out.
        if (section != documents[i]->end()) kept[as] = std::move(*section);
      }
    }
    *documents[i] = std::move(kept);
  }
}

// A document as the run wrote it, read quietly; an empty object when it cannot be read.
Json writtenDocument(const std::string& path) {
  const files::FileFailureCollector quiet;  // its failures are no failures of the run
  Json document = Json::object();
  std::string text;
  if (!files::readWholeFile(path, text)) return document;
  try {
    parseJsonText(text, document);
  } catch (const std::exception&) {
    document = Json::object();
  }
  return document;
}

paramtrans::explain::TextProblem textProblem(const std::string& path) {
  const files::FileFailureCollector probe;  // its failures are no failures of the run
  std::string text;
  if (!paramtrans::jsonio::readUnderEitherSpelling(path, text)) return {};
  return paramtrans::explain::textProblemOf(text);
}

// What a scan of a file's text finds that keeps it from being JSON, after the file's name:
// "is UTF-16 text, which is not read: save it as UTF-8"; empty when the scan finds nothing.
std::string whyTextIsNotJson(const paramtrans::explain::TextProblem& problem) {
  using Kind = paramtrans::explain::TextProblem::Kind;
  switch (problem.kind) {
    case Kind::kUtf16:
      return "is UTF-16 text, which is not read: save it as UTF-8";
    case Kind::kUtf32:
      return "is UTF-32 text, which is not read: save it as UTF-8";
    case Kind::kNulByte:
      return "holds a NUL byte (a byte 0) at " + placeText(problem.at) +
             ", which ends what is read";
    case Kind::kTooDeep:
      return "nests arrays and objects deeper than " + std::to_string(kMaxJsonDepth) +
             " levels (at " + placeText(problem.at) + ")";
    case Kind::kNumberOutOfRange:
      return "holds the number " + problem.token + " at " + placeText(problem.at) +
             ", out of the range of a double";
    case Kind::kNone:
    case Kind::kOther:
      break;
  }
  return std::string();
}

}  // namespace

namespace {

constexpr std::size_t kRoomForOutOfMemory = std::size_t{8} << 20;
void* gRoom = nullptr;

void onOutOfMemory() {
  if (gRoom == nullptr) {
    // No room could be kept: there may be none for the exception itself (the C++ runtime
    // then ends the process), nor for any line after it.
    std::fputs("paramtrans: error: out of memory\n", stderr);
    std::_Exit(2);
  }
  std::free(gRoom);
  gRoom = nullptr;
  std::set_new_handler(nullptr);
  throw std::bad_alloc();
}

}  // namespace

void keepRoomForOutOfMemory() {
  if (gRoom != nullptr) return;
  gRoom = std::malloc(kRoomForOutOfMemory);
  std::set_new_handler(onOutOfMemory);
}

std::string errorText(const std::exception& error) {
  return dynamic_cast<const std::bad_alloc*>(&error) != nullptr ? "out of memory" : error.what();
}

RunWatch::RunWatch(const RunPaths& paths)
    : paths_(paths),
      inPlace_(!paths.outputDir.empty() && sameFolder(paths.settingsDir, paths.outputDir)) {
  try {
    explanation_ = paramtrans::explain::explainTranslation(paths.userConfig, paths.settingsDir,
                                                           paramtrans::explain::Detail::kLoads);
  } catch (const std::bad_alloc&) {
    outOfMemory_ = true;  // the run may have room yet: it needs less than the explanation
    keepRoomForOutOfMemory();
  } catch (const std::exception&) {
    // the run itself raises the same error and the driver reports it
  }
}

void RunWatch::staged(const paramtrans::usercfg::StagedUserConfig& userConfig,
                      const InspectSettings& inspect, const LearnSettings& learn) {
  // The translation's own staged config explained as it stands: its remarks, its values and the
  // trace of its conversion, without a second parse.
  if (!explanation_) return;
  explainedInFull_ = true;
  try {
    paramtrans::explain::explainStaged(*explanation_, userConfig, inspect, learn, inPlace_);
  } catch (const std::bad_alloc&) {
    explanation_.reset();
    outOfMemory_ = true;
    keepRoomForOutOfMemory();
    return;
  } catch (const std::exception&) {
    explanation_.reset();
    return;  // the run itself raises the same error and the driver reports it
  }
  // The documents written are held through the run only for the warnings of a run in place.
  keepRenamedSections(*explanation_, inPlace_);
}

// Does nothing when beforeSaves has already explained the run, even if that attempt failed.
void RunWatch::explainAfterError() {
  if (!explainedInFull_) explainInFull();
}

void RunWatch::explainInFull() {
  explainedInFull_ = true;
  outOfMemory_ = false;
  explanation_.reset();
  try {
    explanation_ = paramtrans::explain::explainTranslation(paths_.userConfig, paths_.settingsDir,
                                                           paramtrans::explain::Detail::kMistakes);
  } catch (const std::bad_alloc&) {
    outOfMemory_ = true;
    keepRoomForOutOfMemory();
    return;
  } catch (const std::exception&) {
    return;  // the run itself raises the same error and the driver reports it
  }
  // The documents written are held through the run only for the warnings of a run in place.
  keepRenamedSections(*explanation_, inPlace_);
}

void RunWatch::readWritten() {
  // Only a light explanation needs this step. A full one already holds the documents, cut down to
  // their renamed sections.
  if (!explanation_ || explainedInFull_) return;
  // The documents as written are the ones the translation made; only their renamed sections
  // are kept.
  if (inPlace_) {
    // Makes sense only after the saves, as it reads back what they wrote. The documents go through
    // the same reduction as those of a full explanation, so inPlaceWarnings need not know which
    // way was taken.
    explanation_->inspectDocument = writtenDocument(inspectSettingsPath(paths_.outputDir.c_str()));
    explanation_->learnDocument = writtenDocument(learnSettingsPath(paths_.outputDir.c_str()));
  }
  keepRenamedSections(*explanation_, inPlace_);
}

std::vector<FileFailure> readFailures(const std::string& path) {
  files::FileFailureCollector collector;
  std::string text;
  if (!files::readWholeFile(path, text) && collector.failures().empty()) {
    return {FileFailure{paramtrans::files::FileStep::kOpen, files::systemPath(path), 0,
                        "cannot be read"}};
  }
  return collector.failures();
}

namespace {

// An output document as the library's "save <path> failed!" line names it, then the path the
// system was given when that is spelt otherwise (on POSIX, where the library's backslash is a
// "/"), so that both streams name the file alike.
std::string outputName(const std::string& folder, const std::string& path) {
  for (const std::string& named :
       {inspectSettingsPath(folder.c_str()), learnSettingsPath(folder.c_str())}) {
    if (files::systemPath(named) != path) continue;
    return named == path ? path : named + " (" + path + ")";
  }
  return path;
}

}  // namespace

Lines failureLines(const RunPaths& paths, const std::vector<FileFailure>& failures) {
  const std::vector<std::string> inputs = documentsIn(paths.settingsDir);
  const std::vector<std::string> outputs =
      paths.outputDir.empty() ? std::vector<std::string>() : documentsIn(paths.outputDir);
  std::set<std::string> failedOutputs;
  std::vector<std::string> given = {paths.userConfig};
  given.insert(given.end(), outputs.begin(), outputs.end());
  const std::vector<std::string> respelled = respellings(given);
  // An output folder that is missing or no folder is the one cause of both saves' failures.
  std::string outputFolderLine;
  if (!paths.outputDir.empty()) {
    const std::string what =
        exists(paths.outputDir) ? whatItIsIfNoFolder(paths.outputDir) : "does not exist";
    if (!what.empty()) {
      outputFolderLine = kPrefix + std::string("the output folder ") + paths.outputDir + " " +
                         what + (what == "does not exist" ? "" : ", not a folder");
    }
  }
  Lines lines;
  for (const FileFailure& failure : failures) {
    if (contains(respelled, savedDocument(failure.path, respelled))) continue;
    const std::string path = savedDocument(failure.path, outputs);
    if (contains(inputs, path) && !contains(outputs, path)) continue;  // a warning, not a cause
    if (!outputFolderLine.empty() && contains(outputs, path)) {
      addOnce(lines, outputFolderLine);
    } else if (path == files::systemPath(paths.userConfig)) {
      addOnce(lines, kPrefix + paths.userConfig + ": " + failure.reason);
    } else if (const std::string what = whatItIsIfSpecial(path);
               contains(outputs, path) && !what.empty()) {
      // The system's reason for a FIFO or a socket ("No such device or address") names
      // neither.
      failedOutputs.insert(path);
      addOnce(lines, kPrefix + outputName(paths.outputDir, path) + " " + what +
                         ", not a file: it is left as it is");
    } else if (contains(outputs, path)) {
      failedOutputs.insert(path);
      addOnce(lines, kPrefix + outputName(paths.outputDir, path) + ": " + failure.reason);
    } else {
      addOnce(lines, kPrefix + path + ": " + failure.reason);
    }
  }
  // One document saved and the other not: the folder now holds a new document beside an old one
  // (or none), which a reader should know.
  if (failedOutputs.size() == 1) {
    const bool inspectFailed = *failedOutputs.begin() == outputs[0];
    const std::string written = inspectFailed ? kLearnSettingsFileName : kInspectSettingsFileName;
    const std::string failed = inspectFailed ? kInspectSettingsFileName : kLearnSettingsFileName;
    lines.push_back(kPrefix + std::string("note: ") + written + " was written to " +
                    paths.outputDir + "; " + failed + " was not");
  }
  if (lines.empty() && !outputFolderLine.empty()) lines.push_back(outputFolderLine);
  if (lines.empty()) {
    lines.push_back(kPrefix + std::string("the documents were not all written to ") +
                    paths.outputDir);
  }
  return lines;
}

namespace {

std::uintmax_t sizeOfFile(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(files::systemPath(path), error);
  return error ? 0 : size;
}

std::string absoluteLogPath() {
  std::error_code error;
  std::filesystem::path log = std::filesystem::absolute(kLogFile, error);
  if (error) log = kLogFile;
  return log.lexically_normal().string();
}

}  // namespace

LogWatch::LogWatch() : identity_(files::fileIdentity(kLogFile)), size_(sizeOfFile(kLogFile)) {}

// Written: the same file grew, or a file made (or put in its place) during the run holds
// entries. Every run of the library logs at least its first entry.
bool LogWatch::written() const {
  if (whatItIs(kLogFile) != "is a file") return false;
  const std::uintmax_t size = sizeOfFile(kLogFile);
  return files::fileIdentity(kLogFile) == identity_ ? size > size_ : size > 0;
}

std::string whereTheLogIs() {
  return kPrefix + std::string("the log is ") + absoluteLogPath();
}

std::string logNotWritten() {
  const std::string folder = std::filesystem::path(kLogFile).parent_path().string();
  std::string why;
  if (const std::string what = whatItIsIfNoFolder(folder); !what.empty()) {
    why = " (" + folder + " " + what + ", not a folder)";
  } else if (const std::string what = whatItIs(kLogFile);
             what != "is a file" && what != "does not exist") {
    why = " (" + kLogFile + " " + what + ")";
  }
  return kPrefix + std::string("warning: the log ") + absoluteLogPath() + " could not be written" +
         why;
}

std::vector<DocumentWarning> documentFallbacks(const RunPaths& paths,
                                               const paramtrans::explain::Explanation* explanation,
                                               const std::vector<FileFailure>& failures) {
  const std::vector<std::string> inputs = documentsIn(paths.settingsDir);
  std::vector<DocumentWarning> warnings;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const std::string& path = inputs[i];
    const auto add = [&](const std::string& what) { warnings.push_back({path, path + what}); };
    const auto failed = std::find_if(failures.begin(), failures.end(),
                                     [&](const FileFailure& f) { return f.path == path; });
    if (failed != failures.end()) {
      add(": " + failed->reason + "; its defaults are used");
      continue;
    }
    if (!exists(path)) {
      // A name that the system refuses counts as no file to the status query, as it does to
      // the library; opening the document tells which it is.
      const std::vector<FileFailure> probed = readFailures(path);
      if (probed.empty() || files::meansNotFound(probed.front().code)) {
        add(" was not found; its defaults are used");
      } else {
        add(": " + probed.front().reason + "; its defaults are used");
      }
      continue;
    }
    if (explanation == nullptr) continue;
    const auto& documents = explanation->model.documents;
    if (i >= documents.size()) continue;
    const paramtrans::explain::DocumentLoad& document = documents[i];
    const std::string error = document.error.value_or(std::string());
    if (document.state == LoadState::kUnreadable) {
      const std::vector<FileFailure> probed = readFailures(path);
      const std::string reason = probed.empty() ? "cannot be read" : probed.front().reason;
      add(": " + reason + "; its defaults are used");
    } else if (document.state == LoadState::kInvalid) {
      const std::string why = whyTextIsNotJson(textProblem(path));
      const std::string place = placeOfParseError(error);
      add(" " +
          (why.empty() ? "is not valid JSON (" + (place.empty() ? error : place) + ")" : why) +
          "; its defaults are used");
    } else if (document.state == LoadState::kStopped) {
      const std::string at = document.stoppedAt.value_or(std::string());
      add(": reading stopped" + (at.empty() ? "" : " at " + quoted(at)) + ": " + error +
          "; the members after it take their defaults");
    }
  }
  return warnings;
}

Lines documentWarnings(const RunPaths& paths, const paramtrans::explain::Explanation* explanation,
                       const std::vector<FileFailure>& failures) {
  Lines lines;
  for (const DocumentWarning& warning : documentFallbacks(paths, explanation, failures)) {
    lines.push_back(kPrefix + std::string("warning: ") + warning.text);
  }
  return lines;
}

// May still include a finding about the version; mistakesLine leaves that one out of its count.
std::vector<Finding> realMistakes(const Report& report) {
  std::vector<Finding> mistakes;
  for (const Finding& finding : report.notUsed) {
    // A value the lookup cannot search stops the translation: an error, not a finding.
    if (paramtrans::explain::isMistake(finding.reason) &&
        finding.reason != Reason::kNotSearchable) {
      mistakes.push_back(finding);
    }
  }
  return mistakes;
}

// Wider than realMistakes: findings that are no mistakes are listed too. Each one is copied before
// its text is escaped, because the report must stay as it is for other output.
Lines findingLines(const RunPaths& paths, const Report& report) {
  Lines lines;
  for (const Finding& finding : report.notUsed) {
    if (finding.reason == Reason::kNotSearchable) continue;
    Finding shown = finding;
    shown.line = paramtrans::explain::escapeNonUtf8(finding.line);
    lines.push_back(paramtrans::explain::diagnosticLine(paths.userConfig, shown));
  }
  return lines;
}

// Takes the first finding about the version and returns an empty string when there is none, which
// the caller must test for.
std::string versionWarning(const RunPaths& paths, const Report& report) {
  for (const Finding& finding : report.notUsed) {
    if (!finding.aboutVersion()) continue;
    Finding shown = finding;
    shown.line = finding.line + ": the documents are written as loaded";
    // Overrides the finding's own severity: here the run went on and wrote its documents.
    shown.severity = paramtrans::explain::Severity::kWarning;
    return kPrefix + paramtrans::explain::diagnosticLine(paths.userConfig, shown);
  }
  return std::string();
}

Lines runWarnings(const RunPaths& paths, const Report& report) {
  Lines lines;
  for (const Finding& finding : report.notUsed) {
    if (!paramtrans::explain::isRunWarning(finding.reason)) continue;
    Finding shown = finding;
    shown.line = paramtrans::explain::escapeNonUtf8(finding.line);
    lines.push_back(kPrefix + paramtrans::explain::diagnosticLine(paths.userConfig, shown));
  }
  return lines;
}

std::string mistakesLine(const RunPaths& paths, const Report& report) {
  size_t count = 0;
  // A finding about the version has a warning of its own from versionWarning and would otherwise
  // be announced twice.
  for (const Finding& finding : realMistakes(report)) count += finding.aboutVersion() ? 0 : 1;
  if (count == 0) return std::string();
  // Both paths and the program name are quoted for the shell, so that the command can be pasted
  // even if a path holds a blank. Three mistakes give "has 3 mistakes that the translation
  // skipped; to see them: ...".
  return kPrefix + std::string("warning: the user config ") + paths.userConfig + " has " +
         std::to_string(count) + (count == 1 ? " mistake" : " mistakes") +
         " that the translation skipped; to see " + (count == 1 ? "it" : "them") + ": " +
         shellQuote(paths.program) + " --explain " + shellQuote(paths.userConfig) + " " +
         shellQuote(paths.settingsDir);
}

Lines errorNotes(const RunPaths& paths, const paramtrans::explain::Explanation* explanation,
                 const std::string& what) {
  const std::string note = kPrefix + std::string("note: ");
  const std::string user = "the user config " + paths.userConfig;
  const std::string id = readJsonLibraryError(what).id;
  if (id == "parse_error" || id == "out_of_range") {
    return {note + whyNotJson(paths, what) + "; nothing was written"};
  }
  if (id == "invalid_iterator") {
    Lines lines;
    if (explanation != nullptr) {
      for (const Finding& finding : explanation->model.notUsed) {
        if (finding.reason != Reason::kNotSearchable || finding.found == nullptr) continue;
        lines.push_back(note + "in " + user + ", " + placeOfFinding(finding) + " " +
                        whereAnObjectMustBe(finding.found) + atPlace(finding.at));
      }
      // The root itself: the version lookup already stops there.
      const auto& version = explanation->model.version;
      if (lines.empty() && version && version->rootIs != nullptr) {
        lines.push_back(note + "in " + user + ", the root " + whereAnObjectMustBe(version->rootIs) +
                        atPlace(version->rootAt));
      }
    }
    if (lines.empty()) {
      lines.push_back(note + user + " holds a value where an object must be (its root, a " +
                      "section, a sub-section or a node)");
    }
    lines.push_back(note + "nothing was written");
    return lines;
  }
  return {note + "the translation of " + paths.userConfig + " stopped; nothing more was written"};
}

std::string whyNotJson(const RunPaths& paths, const std::string& what) {
  const std::string user = "the user config " + paths.userConfig;
  const std::string why = whyTextIsNotJson(textProblem(paths.userConfig));
  if (!why.empty()) return user + " " + why;
  const std::string place = placeOfParseError(what);
  return user + " is not valid JSON" + (place.empty() ? "" : " (" + place + ")");
}

// Empty when the text holds no place; callers then choose another wording.
std::string placeOfParseError(const std::string& what) {
  const std::optional<SourcePlace> at = readJsonLibraryError(what).at;
  return at ? "at " + placeText(*at) : std::string();
}

namespace {

// A report without an explanation: the run stopped with what.
Report stoppedRun(const RunPaths& paths, const std::string& what) {
  // Fills only what is common to stopped runs. The documents and the version are left for the
  // caller to add.
  Report report;
  report.userConfig = paths.userConfig;
  report.settingsDir = paths.settingsDir;
  report.translation.emplace();
  report.translation->stopped = true;
  report.translation->error = what;
  report.translation->line = "the translation stops with an error and writes nothing: " + what;
  return report;
}

}  // namespace

// The settings documents are loaded although the user config cannot be parsed, so that the report
// still covers them. The settings and JSON values declared here only receive the results and are
// then dropped.
Report parseErrorReport(const RunPaths& paths, const std::string& what) {
  InspectSettings inspect;
  LearnSettings learn;
  Json inspectFile;
  Json learnFile;
  Report report = stoppedRun(paths, what);
  report.documents.push_back(paramtrans::explain::loadAndExplain(
      inspectSettingsPath(paths.settingsDir.c_str()), inspect, inspectFile));
  report.documents.push_back(paramtrans::explain::loadAndExplain(
      learnSettingsPath(paths.settingsDir.c_str()), learn, learnFile));
  report.version.emplace();
  report.version->line = whyNotJson(paths, what);
  using Kind = paramtrans::explain::TextProblem::Kind;
  const paramtrans::explain::TextProblem problem = textProblem(paths.userConfig);
  // The same distinction as in whyNotJson, so that the place in the report belongs to the problem
  // named in its text. Otherwise the place comes from the library's message.
  if (problem.kind != Kind::kNone && problem.kind != Kind::kOther) {
    report.translation->at = problem.at;
  } else {
    report.translation->at = readJsonLibraryError(what).at;
  }
  return report;
}

Lines filesystemNotes(const RunPaths& paths, const std::filesystem::filesystem_error& error) {
  const std::string note = kPrefix + std::string("note: ");
  const std::string reason = error.code().message();
  const std::string path = error.path1().string();
  const std::vector<std::string> documents = documentsIn(paths.settingsDir);
  // The path of the exception is compared with the documents as the system was given them. A match
  // means that the user config is not to blame, and the note says so.
  for (size_t i = 0; i < documents.size(); ++i) {
    if (documents[i] != path) continue;
    return {note + "the settings document " + path + " cannot be queried (" + reason +
                ": the folder " + paths.settingsDir + " or the way to it); it is that " +
                "document's problem, not the user config's",
            note + "nothing was written"};
  }
  return {note + path + " cannot be queried (" + reason + ")", note + "nothing was written"};
}

std::optional<std::string> notASettingsFolder(const RunPaths& paths) {
  try {
    const files::PathStatus status = files::pathStatus(paths.settingsDir);
    if (status.exists && status.isDirectory) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;  // the run names the query that failed
  }
  const std::string what = whatItIs(paths.settingsDir);
  if (what != "does not exist") {
    return kPrefix + std::string("the settings folder ") + paths.settingsDir + " " + what +
           ", not a folder";
  }
  // The system may call a name it refuses (an invalid name, access denied) missing in its
  // status; opening it tells the reason apart from an absence.
  const std::vector<FileFailure> probed = readFailures(paths.settingsDir);
  if (!probed.empty() && !files::meansNotFound(probed.front().code)) {
    return kPrefix + std::string("the settings folder ") + paths.settingsDir +
           " cannot be opened: " + probed.front().reason;
  }
  // The user config and the saves also try a path's GB2312 spelling; the settings documents
  // are looked for under the path as given only, so in code page 936 a settings folder passed
  // in UTF-8 is not found. The line names the spelling that exists.
  const std::vector<std::string> respelled = respellings({paths.settingsDir});
  const std::string missed =
      !respelled.empty() && exists(respelled.front())
          ? " (settings documents are looked for under the path as given only, not under its "
            "GB2312 spelling " +
                respelled.front() + ", which exists)"
          : "";
  return kPrefix + std::string("the settings folder ") + paths.settingsDir + " " + what + missed;
}

std::optional<std::string> notARegularFile(const RunPaths& paths) {
  std::error_code error;
  const std::filesystem::file_status status =
      std::filesystem::status(files::systemPath(paths.userConfig), error);
  if (error || !std::filesystem::exists(status) || std::filesystem::is_regular_file(status) ||
      std::filesystem::is_directory(status)) {
    return std::nullopt;  // the file layer says what is wrong with it, if anything
  }
  return kPrefix + paths.userConfig +
         " is not a regular file (a pipe, a device or a socket), which the driver would read "
         "more than once: give the user config as a file";
}

namespace {

// The first few of a list of key paths, quoted, and how many more there are.
std::string firstFew(const std::vector<std::string>& keys) {
  // Five keys give "a", "b", "c" and 2 more; an empty list gives an empty text.
  const size_t shown = std::min<size_t>(keys.size(), 3);
  std::string text;
  for (size_t i = 0; i < shown; ++i) text += (i == 0 ? "" : ", ") + quoted(keys[i]);
  if (keys.size() > shown) text += " and " + std::to_string(keys.size() - shown) + " more";
  return text;
}

}  // namespace

// Warns about what a second run over the same folder would lose. It needs the explanation's
// documents to hold the sections as written, which RunWatch provides.
Lines inPlaceWarnings(const RunPaths& paths, const paramtrans::explain::Explanation& explanation) {
  Lines lines;
  if (paths.outputDir.empty() || !sameFolder(paths.settingsDir, paths.outputDir)) return lines;
  const std::vector<std::string> documents = documentsIn(paths.settingsDir);
  const auto& reports = explanation.model.documents;
  const paramtrans::explain::Listing defaults = paramtrans::explain::listFields(InspectSettings{});
  for (size_t i = 0; i < documents.size() && i < reports.size(); ++i) {
    const std::string warning = kPrefix + std::string("warning: ") + documents[i] + ": ";
    const Json& written = i == 0 ? explanation.inspectDocument : explanation.learnDocument;
    for (const paramtrans::explain::Renamed& renamed : reports[i].renamed) {
      const std::string& from = renamed.key;
      const std::string& as = renamed.as;
      // The values this run carries that the next run in place no longer reads.
      std::vector<std::string> lost;
      // Gives a copy, which the reference keeps alive for the loop, or an empty object if the
      // section is absent. The document itself must be an object, as the library throws otherwise;
      // keepRenamedSections sees to that.
      const Json& section = written.value(as, Json::object());
      for (const auto& member : section.items()) {
        // The default is looked up under the old name, the one that was read.
        const std::string key = from + "." + member.key();
        const std::optional<Json> byDefault = paramtrans::explain::listedValue(defaults, key);
        // A value equal to its default is no loss: the next run would arrive at the same value
        // without the section.
        if (byDefault && *byDefault == member.value()) continue;
        // Shows both values, for example "Old.size: 5 -> 3", where 5 is in effect now and 3 would
        // be after the next run.
        lost.push_back(key + ": " + member.value().dump() + " -> " +
                       paramtrans::explain::showValue(byDefault));
      }
      std::string line = warning + quoted(from) + " was read and is written as " + quoted(as) +
                         ", which no load reads: ";
      if (lost.empty()) {
        line += "its values are the defaults, so a second translation in place loses nothing";
      } else {
        line += "a second translation in place gives ";
        for (size_t k = 0; k < lost.size(); ++k) line += (k == 0 ? "" : ", ") + lost[k];
        line += lost.size() == 1 ? " (its default)" : " (their defaults)";
      }
      lines.push_back(line);
    }
    // These members were in the document before and are gone once it has been overwritten, so the
    // warning speaks of what has happened, not of a next run.
    std::vector<std::string> dropped;
    for (const paramtrans::explain::NotCarried& member : reports[i].notCarried) {
      dropped.push_back(member.key);
    }
    if (!dropped.empty()) {
      lines.push_back(warning + std::to_string(dropped.size()) +
                      (dropped.size() == 1 ? " member that the translation does not write is"
                                           : " members that the translation does not write are") +
                      " gone from it now: " + firstFew(dropped));
    }
  }
  return lines;
}

// For a run that stopped before reading could be explained. Unlike parseErrorReport it opens no
// document; it fills in entries that carry the error, so the report has the same shape.
Report stoppedReport(const RunPaths& paths, const std::string& what) {
  Report report = stoppedRun(paths, what);
  for (const std::string& path : documentsIn(paths.settingsDir)) {
    const size_t slash = path.find_last_of(kSeparators);
    // The reference stays valid through this pass, as nothing else is added to the list before the
    // next one.
    paramtrans::explain::DocumentLoad& document = report.documents.emplace_back();
    document.file = slash == std::string::npos ? path : path.substr(slash + 1);
    document.path = path;
    document.state = LoadState::kUnreadable;
    document.error = what;
    document.line = path + ": not read, the run stopped: " + what;
    document.membersLooked = false;
  }
  report.version.emplace();
  report.version->line = "not read: the run stopped before it";
  return report;
}

std::string shellQuote(const std::string& word) {
#if defined(_WIN32)
  // cmd.exe: backslashes and drive letters are plain; a word with a space or a character the
  // shell reads is double-quoted (no Windows path holds a double quote).
  const std::string safeMarks = "_@%+=:,./-\\";
#else
  const std::string safeMarks = "_@%+=:,./-";
#endif
  // An empty word has to be quoted or it would vanish from the command. The letters are tested by
  // range, so the locale has no say, and bytes outside ASCII lead to quoting.
  const bool safe = !word.empty() && std::all_of(word.begin(), word.end(), [&](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           safeMarks.find(c) != std::string::npos;
  });
  if (safe) return word;
#if defined(_WIN32)
  return "\"" + word + "\"";
#else
  std::string quotedWord = "'";
  for (const char c : word) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quoting is closed, an escaped quote is
      // added and the quoting opened again: it's becomes 'it'\''s'.
      quotedWord += "'\\''";
    } else {
      quotedWord += c;
    }
  }
  return quotedWord + "'";
#endif
}

}  // namespace driver
