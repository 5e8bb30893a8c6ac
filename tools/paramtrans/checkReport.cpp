/*
 * Turns the outcome of a config check into one list of items and renders that list as plain JSON
 * or as a SARIF log. The items come from a finished report plus the settings fallbacks, or from
 * the single error that stopped the check, so both renderers see the same shape either way. The
 * exit status is handed in and only reported, not worked out from the items. The SARIF side also
 * reads the named files again to convert byte columns, and turns their paths into URIs.
 */
#include "checkReport.h"

#include <map>
#include <variant>

#include "files/fileSystem.h"
#include "paramtrans/paramtrans.h"

namespace driver {

using paramtrans::explain::Finding;
using paramtrans::explain::Reason;
using paramtrans::explain::Report;
using paramtrans::explain::Severity;
using paramtrans::explain::severityName;
using paramtrans::explain::SourcePlace;
namespace files = paramtrans::files;
using Json = nlohmann::json;

namespace {

const char kSettingsDefaults[] = "settings-defaults";

// What each code says, for the rules of a SARIF log.
// The description of each rule in a SARIF log: the findings' reasons as their table describes
// them, and the driver's own codes.
const std::map<std::string, const char*>& ruleTexts() {
  // Built on the first call and kept for the life of the process, so the references handed out
  // stay valid.
  static const std::map<std::string, const char*> texts = [] {
    std::map<std::string, const char*> made = {
        {kSettingsDefaults, "A settings document that fell back to its defaults"},
        {"not-json", "A user config that is not JSON: nothing is translated"},
        {"unreadable", "A user config that cannot be read"},
        {"refused",
         "A user config that is no regular file, or a settings folder that is missing or no "
         "folder"},
        {"stopped", "The check stopped with an error"},
    };
    // emplace keeps an entry that is already there, so if a reason shared a name with one of the
    // driver's own codes above, the driver's text would stay.
    for (const paramtrans::explain::ReasonEntry& reason : paramtrans::explain::kReasonNames) {
      made.emplace(reason.name, reason.summary);
    }
    return made;
  }();
  return texts;
}

// A byte column of a text's line as a column of Unicode code points (UTF-8 continuation
// bytes are no code points of their own); the byte column when the text does not reach it.
std::size_t codePointColumn(const std::string& text, const SourcePlace& at) {
  // Byte columns count from after a UTF-8 byte-order mark, as editors do.
  std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  for (std::size_t line = 1; line < at.line; ++line) {
    start = text.find('\n', start);
    if (start == std::string::npos) return at.column;
    ++start;
  }
  // A column one past the last byte is still accepted, as a place at the very end of the text.
  // Column 0 is returned as it is, because the subtraction needs at least 1.
  if (at.column == 0 || start + at.column - 1 > text.size()) return at.column;
  std::size_t column = 1;
  // Counts the bytes before the place that begin a code point. For a line starting with "é" in
  // quotes, the closing quote is at byte column 4; of the three bytes before it one is a
  // continuation byte, so the result is 3.
  for (std::size_t i = start; i < start + at.column - 1; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0u) != 0x80u) ++column;
  }
  return column;
}

// Joins keys with "/" and attaches an index directly to what precedes it: the keys DRC, Island,
// Array and the index 0 give DRC/Island/Array[0].
std::string keyPathText(const paramtrans::explain::KeyPath& path) {
  std::string text;
  for (const paramtrans::explain::KeySegment& segment : path) {
    if (const std::size_t* index = std::get_if<std::size_t>(&segment)) {
      text += "[" + std::to_string(*index) + "]";
    } else {
      text += (text.empty() ? "" : "/") + std::get<std::string>(segment);
    }
  }
  return text;
}

}  // namespace

std::vector<CheckItem> checkItems(const RunPaths& paths, const Report& report,
                                  const std::vector<DocumentWarning>& fallbacks) {
  std::vector<CheckItem> items;
  for (const Finding& finding : report.notUsed) {
    CheckItem item;
    item.file = paths.userConfig;
    item.at = finding.at;
    item.severity = finding.severity;
    item.code = paramtrans::explain::reasonName(finding.reason);
    item.message = finding.line;
    item.keyPath = finding.parameter;
    item.nearest = finding.nearest;
    items.push_back(std::move(item));
  }
  for (const DocumentWarning& fallback : fallbacks) {
    CheckItem item;
    item.file = fallback.path;
    // Must be set here, since an item starts out as an error. The place stays empty, which gives
    // null line and column in the JSON and no region in SARIF.
    item.severity = Severity::kWarning;
    item.code = kSettingsDefaults;
    item.message = fallback.text;
    items.push_back(std::move(item));
  }
  return items;
}

CheckItem stoppedItem(const RunPaths& paths, const std::string& code, const std::string& message,
                      std::optional<SourcePlace> at) {
  // Severity keeps its default of error, so a stopped check counts one error.
  CheckItem item;
  item.file = paths.userConfig;
  item.at = at;
  item.code = code;
  item.message = message;
  return item;
}

Json checkJson(const RunPaths& paths, const std::vector<CheckItem>& items, int exitStatus) {
  Json findings = Json::array();
  std::size_t errors = 0;
  for (const CheckItem& item : items) {
    // Whatever is not an error ends up in the warnings total below: three items with one error
    // give two warnings.
    errors += item.severity == Severity::kError ? 1 : 0;
    Json finding = {
        {"file", item.file},
        {"line", item.at ? Json(item.at->line) : Json()},
        {"column", item.at ? Json(item.at->column) : Json()},
        {"severity", severityName(item.severity)},
        {"code", item.code},
        {"message", item.message},
        {"keyPath", paramtrans::explain::toJson(item.keyPath)},
    };
    // Left out altogether when there is no suggestion, unlike line and column, which are then
    // null.
    if (item.nearest) finding["nearest"] = *item.nearest;
    findings.push_back(std::move(finding));
  }
  return {{"userConfig", paths.userConfig},    {"settingsDir", paths.settingsDir},
          {"exitStatus", exitStatus},          {"errors", errors},
          {"warnings", items.size() - errors}, {"findings", std::move(findings)}};
}

Json checkSarif(const std::vector<CheckItem>& items, int exitStatus) {
  // The texts of the files the items are in, read once each, for their columns.
  std::map<std::string, std::optional<std::string>> texts;
  const auto textOf = [&](const std::string& file) -> const std::optional<std::string>& {
    auto found = texts.find(file);
    if (found == texts.end()) {
      const files::FileFailureCollector quiet;  // its failures are no failures of the check
      std::string text;
      // A failed read is stored too, as an empty optional, so the file is not tried again for its
      // next item. References into a std::map survive later insertions, so the returned one stays
      // good.
      found = texts
                  .emplace(file, files::readWholeFile(file, text)
                                     ? std::optional<std::string>(std::move(text))
                                     : std::nullopt)
                  .first;
    }
    return found->second;
  };
  Json rules = Json::array();
  std::map<std::string, std::size_t> ruleIndex;
  Json results = Json::array();
  for (const CheckItem& item : items) {
    auto rule = ruleIndex.find(item.code);
    if (rule == ruleIndex.end()) {
      const auto text = ruleTexts().find(item.code);
      // The size is taken before the push, so it is the position the new rule will get. Items with
      // codes A, B, A yield indexes 0, 1, 0 and two rules.
      rule = ruleIndex.emplace(item.code, rules.size()).first;
      rules.push_back(
          {{"id", item.code},
           {"shortDescription", {{"text", text == ruleTexts().end() ? item.code : text->second}}}});
    }
    Json physical = {{"artifactLocation", {{"uri", pathUri(item.file)}}}};
    if (item.at && item.at->line > 0) {
      const std::optional<std::string>& text = textOf(item.file);
      physical["region"] = {
          {"startLine", item.at->line},
          {"startColumn", text ? codePointColumn(*text, *item.at) : item.at->column}};
    }
    Json location = {{"physicalLocation", std::move(physical)}};
    if (!item.keyPath.empty()) {
      // The explicit array is needed because the JSON library reads a braced list of string-keyed
      // pairs as an object.
      location["logicalLocations"] =
          Json::array({{{"fullyQualifiedName", keyPathText(item.keyPath)}, {"kind", "member"}}});
    }
    results.push_back({{"ruleId", item.code},
                       {"ruleIndex", rule->second},
                       {"level", severityName(item.severity)},
                       {"message", {{"text", item.message}}},
                       {"locations", Json::array({std::move(location)})}});
  }
  // Assembled after the loop, once the rules are complete. Exit statuses 1 and 2 mark the run as
  // unsuccessful; another status, such as 0 or 3, leaves it successful.
  Json run = {
      {"tool",
       {{"driver",
         {{"name", "paramtrans"}, {"version", PARAMTRANS_VERSION_STRING}, {"rules", rules}}}}},
      {"columnKind", "unicodeCodePoints"},
      {"invocations", Json::array({{{"executionSuccessful", exitStatus != 1 && exitStatus != 2},
                                    {"exitCode", exitStatus}}})},
      {"results", std::move(results)},
  };
  return {{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
          {"version", "2.1.0"},
          {"runs", Json::array({std::move(run)})}};
}

std::string pathUri(const std::string& path) {
  std::string slashed = path;
#if defined(_WIN32)
  for (char& c : slashed) {
    if (c == '\\') c = '/';
  }
  const bool drive = slashed.size() >= 3 && slashed[1] == ':' && slashed[2] == '/';
  const bool unc = slashed.compare(0, 2, "//") == 0;
  const bool absolute = drive || unc;
  const std::string scheme = drive ? "file:///" : unc ? "file:" : "";
#else
  const bool absolute = !slashed.empty() && slashed[0] == '/';
  const std::string scheme = absolute ? "file://" : "";
#endif
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = scheme;
  for (const char c : slashed) {
    // char may be signed, and a byte above 0x7F would then give a negative index into kHex.
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                            (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                            c == '~' || c == '/';
    // A colon stays in an absolute path (a drive's "C:"); in a relative one it would read as
    // a scheme.
    if (unreserved || (c == ':' && absolute)) {
      uri += c;
    } else {
      // Works byte by byte, so a UTF-8 "é" (C3 A9) becomes %C3%A9.
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0x0Fu];
    }
  }
  return uri;
}

}  // namespace driver
