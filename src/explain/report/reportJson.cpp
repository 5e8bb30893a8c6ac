/*
 * Turns the report model into JSON and looks up the names of enumeration values in the header's
 * tables. The conversion of a whole report calls the overload for each of its parts, and lists go
 * through one template that picks the overload by element type. An optional field becomes a member
 * only when it holds a value, so readers test for the member's presence. Strings go in as they are
 * held; the library's dump raises an error by default on bytes that are not UTF-8, and printable()
 * is what escapes them.
 */
#include "explain/report/report.h"

#include "jsonio/jsonBasics.h"

// The JSON report: each part of the model as an object of the report's member names.

namespace paramtrans::explain {

const char* reasonName(Reason reason) {
  return nameIn(kReasonNames, reason);
}

bool isMistake(Reason reason) {
  const ReasonEntry* entry = entryIn(kReasonNames, reason);
  // A reason the table lacks counts as a mistake, so an enumerator added without an entry is taken
  // as an error, not as harmless.
  return entry == nullptr || entry->mistake;
}

const char* severityName(Severity severity) {
  return nameIn(kSeverityNames, severity);
}

bool isRunWarning(Reason reason) {
  // Narrower than !isMistake(): kDisabled is harmless too, but gives false here.
  return reason == Reason::kClamped;
}

const char* reasonName(NotCarriedReason reason) {
  return nameIn(kNotCarriedReasonNames, reason);
}

const char* changeKindName(ChangeKind kind) {
  return nameIn(kChangeKindNames, kind);
}

namespace {

using paramtrans::explain::toJson;  // the overloads of the header, beside these

// These come ahead of arrayOf because argument-dependent lookup does not look into an unnamed
// namespace: an overload first declared after the template would not be found from it. The
// using-declaration above keeps the header's overloads from being hidden by these; a KeyPath is
// made of std types alone, so its arguments would not lead to its overload.
Json toJson(const SourcePlace& place);
Json toJson(const Finding& finding);
Json toJson(const NotCarried& member);
Json toJson(const Renamed& section);
Json toJson(const VersionOutcome& version);
Json toJson(const SetItem& item);
Json toJson(const Use& use);
Json toJson(const TranslationOutcome& translation);

const char* stateName(LoadState state) {
  return nameIn(kLoadStateNames, state);
}

Json toJson(const SourcePlace& place) {
  // The library makes an object of a braced list when each element is a pair that starts with a
  // string.
  return {{"line", place.line}, {"column", place.column}};
}

template <class Item>
Json arrayOf(const std::vector<Item>& items) {
  // A default Json is null, so starting from an array is what makes an empty list come out as [].
  Json out = Json::array();
  for (const Item& item : items) out.push_back(toJson(item));
  return out;
}

Json toJson(const Finding& finding) {
  Json out = {{"parameter", toJson(finding.parameter)},
              {"reason", reasonName(finding.reason)},
              {"line", finding.line},
              {"severity", severityName(finding.severity)}};
  if (finding.nearest) out["nearest"] = *finding.nearest;
  if (finding.at) out["at"] = toJson(*finding.at);
  if (finding.readInsteadAt) out["readInsteadAt"] = toJson(*finding.readInsteadAt);
  // Left off when 0, so the member's presence alone marks a finding that stands for others.
  if (finding.leftOut != 0) out["leftOut"] = finding.leftOut;
  return out;
}

Json toJson(const NotCarried& member) {
  return {{"key", member.key},
          {"at", toJson(member.at)},
          {"reason", reasonName(member.reason)},
          {"line", member.line}};
}

Json toJson(const Renamed& section) {
  return {{"key", section.key}, {"as", section.as}, {"line", section.line}};
}

}  // namespace

// Stands outside the unnamed namespace to define the overload the header declares, which is why
// that namespace is closed and opened again around such functions.
Json toJson(const DocumentLoad& document) {
  Json out = {{"file", document.file},
              {"path", document.path},
              {"state", stateName(document.state)},
              {"line", document.line}};
  if (document.error) out["error"] = *document.error;
  if (document.stoppedAt) out["stoppedAt"] = *document.stoppedAt;
  // Leaving both lists off tells members that were not looked at from empty lists, which mean that
  // nothing was found.
  if (document.membersLooked) {
    out["notCarried"] = arrayOf(document.notCarried);
    out["renamed"] = arrayOf(document.renamed);
  }
  return out;
}

namespace {

// rootIs and rootAt are not rendered, so they reach no reader of the JSON.
Json toJson(const VersionOutcome& version) {
  Json out = {{"recognised", version.recognised}, {"line", version.line}};
  if (version.text) out["text"] = *version.text;
  if (version.variant) out["variant"] = *version.variant;
  return out;
}

Json toJson(const SetItem& item) {
  Json out = {{"document", item.document}, {"key", item.key}, {"line", item.line}};
  if (item.size) out["size"] = *item.size;
  if (item.value) out["value"] = *item.value;
  return out;
}

Json toJson(const Use& use) {
  return {{"parameter", toJson(use.parameter)},
          {"node", use.node},
          {"set", arrayOf(use.set)},
          {"line", use.line}};
}

}  // namespace

Json toJson(const DocumentChanges& document) {
  return {{"document", document.document}, {"changes", arrayOf(document.changes)}};
}

namespace {

Json toJson(const TranslationOutcome& translation) {
  // Any error, line or place held is passed over unless the translation stopped.
  if (!translation.stopped) return {{"stopped", false}};
  Json out = {{"stopped", true}, {"error", translation.error}, {"line", translation.line}};
  if (translation.at) out["at"] = toJson(*translation.at);
  return out;
}

}  // namespace

Json toJson(const KeyPath& path) {
  Json out = Json::array();
  for (const KeySegment& segment : path) {
    if (const std::string* key = std::get_if<std::string>(&segment)) {
      // Keys stay strings and indices numbers, so the key "0" and the index 0 remain distinct.
      out.push_back(*key);
    } else {
      out.push_back(std::get<std::size_t>(segment));
    }
  }
  return out;
}

Json toJson(const Change& change) {
  Json out = {{"key", change.key},
              {"kind", changeKindName(change.kind)},
              {"written", change.written},
              {"line", change.line}};
  // This tests the optional, not the JSON in it: an old value of null still gives "old": null.
  if (change.old) out["old"] = *change.old;
  if (change.now) out["new"] = *change.now;
  if (change.oldSize) out["oldSize"] = *change.oldSize;
  if (change.newSize) out["newSize"] = *change.newSize;
  if (change.writtenAs) out["writtenAs"] = *change.writtenAs;
  // A summary carries both counts even when they are 0; other kinds never show them.
  if (change.kind == ChangeKind::kSummary) {
    out["leftOut"] = change.leftOut;
    out["leftOutElements"] = change.leftOutElements;
  }
  return out;
}

Json toJson(const OutputOutcome& output) {
  Json out = {{"dir", output.dir}, {"written", output.written}, {"line", output.line}};
  if (output.matches) out["matches"] = *output.matches;
  if (output.error) out["error"] = *output.error;
  return out;
}

Json toJson(const Report& report) {
  Json out = {{"userConfig", report.userConfig},        {"settingsDir", report.settingsDir},
              {"documents", arrayOf(report.documents)}, {"used", arrayOf(report.used)},
              {"notUsed", arrayOf(report.notUsed)},     {"changes", arrayOf(report.changes)}};
  // These parts are missing when the report holds none, while the lists above are present even
  // when empty.
  if (report.version) out["version"] = toJson(*report.version);
  if (report.translation) out["translation"] = toJson(*report.translation);
  if (report.output) out["output"] = toJson(*report.output);
  return out;
}

}  // namespace paramtrans::explain
