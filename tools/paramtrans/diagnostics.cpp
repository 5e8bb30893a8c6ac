#include "diagnostics.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>

#include "explain/settingsExplain.h"
#include "logging/log.h"
#include "settings/inspect/InspectSettings.h"
#include "settings/learn/LearnSettings.h"
#include "store/settingsStore.h"

namespace driver {

namespace jsonio = paramtrans::jsonio;
using Json = nlohmann::json;

namespace {

const char kPrefix[] = "paramtrans: ";

// What ends a folder's part of a path as the system is given it: Windows takes both.
#if defined(_WIN32)
const char kSeparators[] = "\\/";
#else
const char kSeparators[] = "/";
#endif

void addOnce(Lines& lines, const std::string& line) {
  if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
}

// The two documents of a folder as the system is given their paths.
std::vector<std::string> documentsIn(const std::string& folder) {
  return {jsonio::systemPath(inspectSettingsPath(folder.c_str())),
          jsonio::systemPath(learnSettingsPath(folder.c_str()))};
}

bool contains(const std::vector<std::string>& paths, const std::string& path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// The document that a temporary file of a save replaces (".<name>.xxxx-xxxx-xxxx-xxxx.tmp"
// beside it), or the path itself.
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
  }
  return path;
}

// The GB2312 spellings of paths that differ from the paths themselves: a file operation tries
// them second, and their failures repeat the failures of the paths as given.
std::vector<std::string> respellings(const std::vector<std::string>& paths) {
  std::vector<std::string> respelled;
  for (const std::string& path : paths) {
    const std::string other = jsonio::systemPath(jsonio::utf8PathToGb2312(path));
    if (other != jsonio::systemPath(path)) respelled.push_back(other);
  }
  return respelled;
}

bool exists(const std::string& folder) {
  try {
    return jsonio::pathStatus(folder).exists;
  } catch (const std::exception&) {
    return true;  // it may exist; the failures themselves say more
  }
}

std::string quoted(const std::string& key) {
  return "\"" + key + "\"";
}

// A finding's place in the user config as the report writes it: "DRC" / "Island" / "Array"[0].
std::string placeOfFinding(const Json& finding) {
  std::string text;
  for (const Json& segment : finding.value("parameter", Json::array())) {
    if (segment.is_number()) {
      text += "[" + segment.dump() + "]";
    } else {
      text += (text.empty() ? "" : " / ") + quoted(segment.get<std::string>());
    }
  }
  return text;
}

// "is a number, not an object; ..." as "is a number where an object must be".
std::string whereAnObjectMustBe(std::string found) {
  found = found.substr(0, found.find_first_of(";:"));
  const std::string notAnObject = ", not an object";
  const size_t at = found.find(notAnObject);
  if (at != std::string::npos) found.replace(at, notAnObject.size(), " where an object must be");
  return found;
}

}  // namespace

std::optional<paramtrans::explain::Explanation> preview(const RunPaths& paths) {
  try {
    return paramtrans::explain::explainTranslation(paths.userConfig, paths.settingsDir,
                                                   paramtrans::explain::Detail::kFindings);
  } catch (const std::exception&) {
    return std::nullopt;  // the run itself raises the same error and the driver reports it
  }
}

std::vector<FileFailure> readFailures(const std::string& path) {
  jsonio::FileFailureCollector collector;
  std::string text;
  if (!jsonio::readWholeFile(path, text) && collector.failures().empty()) {
    return {FileFailure{"open", jsonio::systemPath(path), 0, "cannot be read"}};
  }
  return collector.failures();
}

Lines failureLines(const RunPaths& paths, const std::vector<FileFailure>& failures) {
  const std::vector<std::string> inputs = documentsIn(paths.settingsDir);
  const std::vector<std::string> outputs =
      paths.outputDir.empty() ? std::vector<std::string>() : documentsIn(paths.outputDir);
  std::vector<std::string> given = {paths.userConfig};
  given.insert(given.end(), outputs.begin(), outputs.end());
  const std::vector<std::string> respelled = respellings(given);
  const bool outputMissing = !paths.outputDir.empty() && !exists(paths.outputDir);
  Lines lines;
  for (const FileFailure& failure : failures) {
    if (contains(respelled, savedDocument(failure.path, respelled))) continue;
    const std::string path = savedDocument(failure.path, outputs);
    if (contains(inputs, path) && !contains(outputs, path)) continue;  // a warning, not a cause
    if (outputMissing && contains(outputs, path)) {
      addOnce(lines,
              kPrefix + std::string("the output folder ") + paths.outputDir + " does not exist");
    } else if (path == jsonio::systemPath(paths.userConfig)) {
      addOnce(lines, kPrefix + paths.userConfig + ": " + failure.reason);
    } else {
      addOnce(lines, kPrefix + path + ": " + failure.reason);
    }
  }
  if (lines.empty() && outputMissing) {
    lines.push_back(kPrefix + std::string("the output folder ") + paths.outputDir +
                    " does not exist");
  }
  if (lines.empty()) {
    lines.push_back(kPrefix + std::string("the documents were not all written to ") +
                    paths.outputDir);
  }
  return lines;
}

std::string logLine() {
  std::error_code error;
  std::filesystem::path log = std::filesystem::absolute(kLogFile, error);
  if (error) log = kLogFile;
  return kPrefix + std::string("the log is ") + log.lexically_normal().string();
}

Lines documentWarnings(const RunPaths& paths, const paramtrans::explain::Explanation* explanation,
                       const std::vector<FileFailure>& failures) {
  const std::vector<std::string> inputs = documentsIn(paths.settingsDir);
  Lines lines;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const std::string& path = inputs[i];
    const auto failed = std::find_if(failures.begin(), failures.end(),
                                     [&](const FileFailure& f) { return f.path == path; });
    const std::string warning = kPrefix + std::string("warning: ") + path;
    if (failed != failures.end()) {
      lines.push_back(warning + ": " + failed->reason + "; its defaults are used");
      continue;
    }
    if (!exists(path)) {
      lines.push_back(warning + " was not found; its defaults are used");
      continue;
    }
    if (explanation == nullptr) continue;
    const Json& documents = explanation->report["documents"];
    if (!documents.is_array() || i >= documents.size()) continue;
    const Json& document = documents[i];
    const std::string state = document.value("state", std::string());
    const std::string error = document.value("error", std::string());
    if (state == "unreadable") {
      const std::vector<FileFailure> probed = readFailures(path);
      const std::string reason = probed.empty() ? "cannot be read" : probed.front().reason;
      lines.push_back(warning + ": " + reason + "; its defaults are used");
    } else if (state == "invalid") {
      const std::string place = placeOfParseError(error);
      lines.push_back(warning + " is not valid JSON (" + (place.empty() ? error : place) +
                      "); its defaults are used");
    } else if (state == "stopped") {
      const std::string at = document.value("stoppedAt", std::string());
      lines.push_back(warning + ": reading stopped" + (at.empty() ? "" : " at " + quoted(at)) +
                      ": " + error + "; the members after it take their defaults");
    }
  }
  return lines;
}

std::vector<Json> realMistakes(const Json& report) {
  static const std::set<std::string> kMistakes = {
      "unknown-key",  "wrong-kind",         "no-value", "unknown-word",
      "unknown-rank", "enable-not-boolean", "shadowed"};
  std::vector<Json> mistakes;
  for (const Json& finding : report.value("notUsed", Json::array())) {
    if (kMistakes.count(finding.value("reason", std::string())) != 0) mistakes.push_back(finding);
  }
  return mistakes;
}

std::string mistakesLine(const RunPaths& paths, const Json& report) {
  const size_t count = realMistakes(report).size();
  if (count == 0) return std::string();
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
  const auto is = [&](const char* name) {
    return what.rfind(std::string("[json.exception.") + name + ".", 0) == 0;
  };
  if (is("parse_error")) {
    const std::string place = placeOfParseError(what);
    return {note + user + " is not valid JSON" + (place.empty() ? "" : " (" + place + ")") +
            "; nothing was written"};
  }
  if (is("invalid_iterator")) {
    Lines lines;
    if (explanation != nullptr) {
      for (const Json& finding : explanation->report.value("notUsed", Json::array())) {
        if (finding.value("reason", std::string()) != "not-searchable") continue;
        const std::string place = placeOfFinding(finding);
        std::string found = finding.value("line", std::string());
        if (found.compare(0, place.size() + 2, place + ": ") == 0) {
          found = found.substr(place.size() + 2);
        }
        lines.push_back(note + "in " + user + ", " + place + " " + whereAnObjectMustBe(found));
      }
      // The root itself: the version lookup already stops there.
      const std::string root = "the user config is ";
      const std::string version =
          explanation->report.value("version", Json::object()).value("line", std::string());
      if (lines.empty() && version.rfind(root, 0) == 0) {
        lines.push_back(note + "in " + user + ", the root " +
                        whereAnObjectMustBe(version.substr(root.size() - 3)));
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

std::string placeOfParseError(const std::string& what) {
  static const std::regex kPlace("at line [0-9]+, column [0-9]+");
  std::smatch match;
  return std::regex_search(what, match, kPlace) ? match.str() : std::string();
}

Json parseErrorReport(const RunPaths& paths, const std::string& what) {
  InspectSettings inspect;
  LearnSettings learn;
  Json inspectFile;
  Json learnFile;
  Json report = {
      {"userConfig", paths.userConfig},
      {"settingsDir", paths.settingsDir},
      {"documents",
       Json::array({paramtrans::explain::loadAndExplain(
                        inspectSettingsPath(paths.settingsDir.c_str()), inspect, inspectFile),
                    paramtrans::explain::loadAndExplain(
                        learnSettingsPath(paths.settingsDir.c_str()), learn, learnFile)})},
      {"used", Json::array()},
      {"notUsed", Json::array()},
      {"changes", Json::array()},
  };
  const std::string place = placeOfParseError(what);
  report["version"] = {{"recognised", false},
                       {"line", "the user config " + paths.userConfig + " is not valid JSON" +
                                    (place.empty() ? "" : " (" + place + ")")}};
  Json translation = {{"stopped", true},
                      {"error", what},
                      {"line", "the translation stops with an error and writes nothing: " + what}};
  static const std::regex kNumbers("at line ([0-9]+), column ([0-9]+)");
  std::smatch match;
  if (std::regex_search(what, match, kNumbers)) {
    translation["at"] = {{"line", std::stoul(match[1].str())},
                         {"column", std::stoul(match[2].str())}};
  }
  report["translation"] = translation;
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
      quotedWord += "'\\''";
    } else {
      quotedWord += c;
    }
  }
  return quotedWord + "'";
#endif
}

}  // namespace driver
