/*
 * Renders the report, or a single finding, as plain text. The report grows by appending to one
 * string through small lambdas, so the order of the calls is the order of the sections. The
 * messages come ready made from the model's fields; what is added here is headings, indents,
 * "(none)" and the escaping of bytes that are not UTF-8.
 */
#include "explain/report/report.h"

namespace paramtrans::explain {

std::string diagnosticLine(const std::string& file, const Finding& finding) {
  std::string place = file;
  if (finding.at) {
    place += ":" + std::to_string(finding.at->line) + ":" + std::to_string(finding.at->column);
  }
  return place + ": " + (finding.severity == Severity::kError ? "error" : "warning") + ": " +
         finding.line;
}

std::string reportText(const Report& report) {
  const auto shown = [](const std::string& text) { return escapeNonUtf8(text); };
  const std::string userConfig = shown(report.userConfig);
  std::string text = "paramtrans --explain: " + userConfig + " over the settings in " +
                     shown(report.settingsDir) + "\n";
  const auto heading = [&](const char* title) { text += std::string("\n") + title + "\n"; };
  const auto line = [&](const std::string& l, int indent = 2) {
    text += std::string(indent, ' ') + shown(l) + "\n";
  };

  heading("Version");
  if (report.version) line(report.version->line);

  heading("Settings documents");
  for (const DocumentLoad& document : report.documents) {
    line(document.line);
    for (const Renamed& section : document.renamed) line(section.line, 4);
    for (const NotCarried& member : document.notCarried) line(member.line, 4);
  }

  heading("Changes (key path: value in the settings folder -> value written)");
  // The line of a stopped translation takes the place of "(none)", which would read as a run that
  // changed nothing.
  if (report.translation && report.translation->stopped) {
    line(report.translation->line);
  } else if (report.changes.empty()) {
    line("(none)");
  }
  for (const DocumentChanges& document : report.changes) {
    line(document.document);
    if (document.changes.empty()) line("(none)", 4);
    for (const Change& change : document.changes) line(change.line, 4);
  }

  heading("Used");
  if (report.used.empty()) line("(none)");
  for (const Use& use : report.used) line(use.line);
  // Each finding as compilers write theirs, at the start of its line, so that an editor or a
  // CI log finds its place.
  heading("Not used");
  if (report.notUsed.empty()) line("(none)");
  for (const Finding& finding : report.notUsed) {
    // The report is const, so a copy takes the escaped message; userConfig was escaped above.
    Finding escaped = finding;
    escaped.line = shown(finding.line);
    text += diagnosticLine(userConfig, escaped) + "\n";
  }

  // Without an outcome even the heading is left out, unlike "Version", whose heading is written
  // regardless.
  if (report.output) {
    heading("Output");
    line(report.output->line);
  }
  return text;
}

}  // namespace paramtrans::explain
