#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "diagnostics.h"
#include "explain/report/report.h"

// What --check finds, for machines: --check --json prints it as one JSON document, --check
// --sarif as a SARIF 2.1.0 log, which editors and CI code scanning show at each finding's place.
// Each item is a finding of the user config (its code the --explain reason, "unknown-key"),
// a settings document that fell back to its defaults ("settings-defaults"), or why the check
// stopped ("not-json", "not-searchable", "unreadable", "refused", "stopped").

namespace driver {

struct CheckItem {
  std::string file;  // as the user gave it, or the settings document's path
  std::optional<paramtrans::explain::SourcePlace> at;
  paramtrans::explain::Severity severity = paramtrans::explain::Severity::kError;
  std::string code;
  std::string message;
  paramtrans::explain::KeyPath keyPath;  // in the user config; empty for a settings document
  std::optional<std::string> nearest;    // the known key or variant most likely meant
};

// The findings of a check's report, then the settings documents' fallbacks.
std::vector<CheckItem> checkItems(const RunPaths& paths, const paramtrans::explain::Report& report,
                                  const std::vector<DocumentWarning>& fallbacks);

// The one item of a check that stopped: code and message, at its place in the user config.
CheckItem stoppedItem(const RunPaths& paths, const std::string& code, const std::string& message,
                      std::optional<paramtrans::explain::SourcePlace> at);

// {"userConfig", "settingsDir", "exitStatus", "errors", "warnings", "findings": [{"file",
// "line", "column", "severity", "code", "message", "keyPath", "nearest"}]}; line and column are
// null where the place is not known.
nlohmann::json checkJson(const RunPaths& paths, const std::vector<CheckItem>& items,
                         int exitStatus);

// A SARIF 2.1.0 log of one run: a rule for each code used, a result for each item, with its
// place (columns counted in Unicode code points of the file's line) and its key path.
nlohmann::json checkSarif(const std::vector<CheckItem>& items, int exitStatus);

// A path as a URI reference, for SARIF's artifactLocation: relative paths stay relative,
// absolute ones become file: URIs; each byte outside the unreserved characters and "/" is
// percent-encoded, and a backslash is a "/" on Windows.
std::string pathUri(const std::string& path);

}  // namespace driver
