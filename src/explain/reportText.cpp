/*
 * Lays the JSON report out as plain text, section by section in a fixed order. The wording mostly
 * comes ready in the "line" members of the report, so this code decides only headings, indents and
 * the "(none)" placeholders; findings go through diagnosticLine instead.
 */
#include "explain/explainTranslation.h"

namespace paramtrans::explain {

using Json = nlohmann::json;

std::string reportText(const Json& report) {
  std::string text = "paramtrans --explain: " + report.value("userConfig", std::string()) +
                     " over the settings in " + report.value("settingsDir", std::string()) + "\n";
  const auto heading = [&](const char* title) { text += std::string("\n") + title + "\n"; };
  const auto line = [&](const std::string& l, int indent = 2) {
    text += std::string(indent, ' ') + l + "\n";
  };
  const auto lines = [&](const Json& items) {
    if (items.empty()) line("(none)");
    for (const Json& item : items) line(item["line"].get<std::string>());
  };

  heading("Version");
  if (report.contains("version")) line(report["version"]["line"].get<std::string>());

  heading("Settings documents");
  for (const Json& document : report["documents"]) {
    line(document["line"].get<std::string>());
    // Either part may be absent from a document, which then counts as an empty array.
    for (const char* part : {"renamed", "notCarried"}) {
      for (const Json& member : document.value(part, Json::array())) {
        line(member["line"].get<std::string>(), 4);
      }
    }
  }

  heading("Changes (key path: value in the settings folder -> value written)");
  // A stopped translation puts its own line here in place of "(none)". Document changes that the
  // report still holds are listed after it.
  if (report.contains("translation") && report["translation"]["stopped"].get<bool>()) {
    line(report["translation"]["line"].get<std::string>());
  } else if (report["changes"].empty()) {
    line("(none)");
  }
  for (const Json& document : report["changes"]) {
    line(document["document"].get<std::string>());
    if (document["changes"].empty()) line("(none)", 4);
    for (const Json& change : document["changes"]) line(change["line"].get<std::string>(), 4);
  }

  heading("Used");
  lines(report["used"]);
  // Each finding as compilers write theirs, at the start of its line, so that an editor or a
  // CI log finds its place.
  heading("Not used");
  if (report["notUsed"].empty()) line("(none)");
  for (const Json& finding : report["notUsed"]) {
    text += diagnosticLine(report.value("userConfig", std::string()), finding) + "\n";
  }

  // The heading depends on the member, so a report without "output" ends after the findings.
  if (report.contains("output")) {
    heading("Output");
    line(report["output"]["line"].get<std::string>());
  }
  return text;
}

}  // namespace paramtrans::explain
