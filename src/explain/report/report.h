#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "explain/report/enumNames.h"
#include "explain/source/sourceMap.h"

// What `paramtrans --explain` finds, as fields: the version recognised, how each settings
// document loaded, what each parameter set, the findings on the user config, the changes to
// the documents and the outcome of the run. The text report (reportText) and the JSON report
// (toJson) render it; the driver reads its fields.

namespace paramtrans::explain {

// A key path into a JSON document: member keys and array indices.
using KeySegment = std::variant<std::string, std::size_t>;
using KeyPath = std::vector<KeySegment>;

// Where a finding or a use is in the user config: its key path, and the same as the report's
// lines write it, the keys in quotes joined by " / ", an index as "[i]".
struct Location {
  KeyPath segments;
  std::string text;

  Location key(const std::string& k) const {
    Location next = *this;
    next.segments.emplace_back(k);
    next.text += (text.empty() ? "\"" : " / \"") + k + "\"";
    return next;
  }
  Location index(std::size_t i) const {
    Location next = *this;
    next.segments.emplace_back(i);
    next.text += "[" + std::to_string(i) + "]";
    return next;
  }
};

// Why a member of the user config is not used as it is given.
enum class Reason {
  kUnknownKey,        // a key the tree does not have there
  kShadowed,          // hidden by the same key in another letter case
  kNotSearchable,     // a value the member lookup cannot search: the translation stops
  kNoValue,           // a node that holds no value
  kWrongKind,         // a node of another kind than the parameter needs
  kUnknownValueType,  // a "ValueType" that names no kind
  kUnknownWord,       // an enum's text that matches none of its words
  kUnknownRank,       // a child's rank that RankOptions does not have
  kEnableNotBoolean,  // a sub-section's "Enable" that is not a boolean
  kNeverUsed,         // read, but never used by the variant (harmless)
  kDisabled,          // inside a disabled sub-section (harmless)
  kOverwritten,       // a child overwritten by a later one of the same rank (harmless)
  kNoVersion,         // no "Version": nothing is translated
  kUnknownVersion,    // a "Version" that names no variant: nothing is translated
  kClamped,           // a number past the range of its setting, which holds the range's end
  kDuplicateKey,      // given again under the same name, and the later one read (harmless)
  kLast = kDuplicateKey,
};

// Each reason: its name in the reports, whether a finding of it is a mistake of the user config
// (an error) or harmless (a warning), and what such a finding is in a few words (the
// description of its rule in a SARIF log).
struct ReasonEntry {
  Reason value;
  const char* name;
  bool mistake;
  const char* summary;
};
inline constexpr ReasonEntry kReasonNames[] = {
    {Reason::kUnknownKey, "unknown-key", true,
     "A key that the variant's reader does not look at there"},
    {Reason::kShadowed, "shadowed", true, "A key hidden by the same key in another letter case"},
    {Reason::kNotSearchable, "not-searchable", true,
     "A value where an object must be: the translation stops"},
    {Reason::kNoValue, "no-value", true, "A node that holds no value"},
    {Reason::kWrongKind, "wrong-kind", true, "A node of another kind than its parameter needs"},
    {Reason::kUnknownValueType, "unknown-value-type", true,
     "A \"ValueType\" that names no node kind"},
    {Reason::kUnknownWord, "unknown-word", true, "An enum's text that matches none of its words"},
    {Reason::kUnknownRank, "unknown-rank", true, "A child's rank that RankOptions does not name"},
    {Reason::kEnableNotBoolean, "enable-not-boolean", true,
     "A sub-section's \"Enable\" that is not a boolean"},
    {Reason::kNeverUsed, "never-used", false, "A parameter read but never used by the variant"},
    {Reason::kDisabled, "disabled", false,
     "A sub-section disabled: its parameters are not applied"},
    {Reason::kOverwritten, "overwritten", false,
     "A child overwritten by a later one of the same rank"},
    {Reason::kNoVersion, "no-version", true, "No \"Version\": nothing is translated"},
    {Reason::kUnknownVersion, "unknown-version", true,
     "A \"Version\" that names no variant: nothing is translated"},
    {Reason::kClamped, "clamped", false,
     "A number past the range of its setting, which holds the range's end"},
    {Reason::kDuplicateKey, "duplicate-key", false,
     "A key given again under the same name: the later one is read"},
};

// The report's name of a reason: "unknown-key", "not-searchable", ...
const char* reasonName(Reason reason);

// Whether a finding of this reason is a mistake of the user config (an error), not a harmless
// finding (a warning): a parameter never used, a sub-section disabled, a child overwritten, a
// number clamped, a key given twice.
bool isMistake(Reason reason);

// Whether a finding of this reason is a warning that the driver gives on every run (a number
// clamped), not only a harmless finding that --check and --explain list.
bool isRunWarning(Reason reason);

enum class Severity { kError, kWarning, kLast = kWarning };

inline constexpr EnumName<Severity> kSeverityNames[] = {
    {Severity::kError, "error"},
    {Severity::kWarning, "warning"},
};

// "error", "warning".
const char* severityName(Severity severity);

// One member of the user config that is not used as given, and why.
struct Finding {
  KeyPath parameter;  // where it is: keys and indices from the root
  Reason reason = Reason::kUnknownKey;
  std::string line;                    // its place in quotes and what is wrong
  std::optional<std::string> nearest;  // the known key or variant most likely meant
  Severity severity = Severity::kError;
  std::optional<SourcePlace> at;  // its place in the text, when the text was scanned
  // A value the member lookup cannot search (kNotSearchable): what it is, "a number".
  const char* found = nullptr;
  // kDuplicateKey: the place of the member of the same name that is read instead.
  std::optional<SourcePlace> readInsteadAt;
  // A finding that stands for this many findings of its reason on further children of the list
  // it names, which are not listed (0: it stands for itself).
  std::size_t leftOut = 0;

  // A "Version" that names no variant, or none.
  bool aboutVersion() const {
    return reason == Reason::kNoVersion || reason == Reason::kUnknownVersion;
  }
};

// How a settings document loaded.
enum class LoadState { kMissing, kUnreadable, kInvalid, kStopped, kLoaded, kLast = kLoaded };

// The report's name of each state.
inline constexpr EnumName<LoadState> kLoadStateNames[] = {
    {LoadState::kMissing, "missing"}, {LoadState::kUnreadable, "unreadable"},
    {LoadState::kInvalid, "invalid"}, {LoadState::kStopped, "stopped"},
    {LoadState::kLoaded, "loaded"},
};

// Why a member of a settings document is not carried as it stands.
enum class NotCarriedReason {
  kUnknownMember,  // no record field has it
  kNoRank,         // a criterion entry whose key names no rank of RankOptions
  kOtherName,      // an entry read under a name the writer does not use
  kNotAnObject,    // a section, an element or the document that is not an object
  kNeverRead,      // written, but never read
  kNotAList,       // a list that is not a non-empty array
  kNotRead,        // a section under the name it is written as, which is not read
  kLast = kNotRead,
};

// The report's name of each reason.
inline constexpr EnumName<NotCarriedReason> kNotCarriedReasonNames[] = {
    {NotCarriedReason::kUnknownMember, "unknown-member"},
    {NotCarriedReason::kNoRank, "no-rank"},
    {NotCarriedReason::kOtherName, "other-name"},
    {NotCarriedReason::kNotAnObject, "not-an-object"},
    {NotCarriedReason::kNeverRead, "never-read"},
    {NotCarriedReason::kNotAList, "not-a-list"},
    {NotCarriedReason::kNotRead, "not-read"},
};

const char* reasonName(NotCarriedReason reason);

struct NotCarried {
  std::string key;  // the dotted key path
  KeyPath at;       // the same as its keys and indices
  NotCarriedReason reason = NotCarriedReason::kUnknownMember;
  std::string line;
};

// A section read under one name and written under another, which is not read.
struct Renamed {
  std::string key;
  std::string as;
  std::string line;
};

struct DocumentLoad {
  std::string file;  // the document's name
  std::string path;  // as the system is given it
  LoadState state = LoadState::kMissing;
  std::string line;
  std::optional<std::string> error;      // the error of the load, when it has one
  std::optional<std::string> stoppedAt;  // the key path of the member where a load stopped
  // Whether the document's members were looked at (false: the run stopped before it read the
  // documents, and the report lists none).
  bool membersLooked = true;
  std::vector<NotCarried> notCarried;
  std::vector<Renamed> renamed;
};

struct VersionOutcome {
  bool recognised = false;
  std::optional<std::string> text;     // "Version" as given, when it is a string
  std::optional<std::string> variant;  // the variant it names
  std::string line;
  // The user config itself when the member lookup cannot search it: "a number", ...
  const char* rootIs = nullptr;
  std::optional<SourcePlace> rootAt;  // where that value starts in the text
};

// A setting that a parameter or switch set.
struct SetItem {
  std::string document;
  std::string key;
  std::optional<std::size_t> size;  // a list's element count
  std::optional<nlohmann::json> value;
  std::string line;
};

// What one given parameter or switch set.
struct Use {
  KeyPath parameter;
  std::string node;  // "DOUBLE 75", "ENUM \"High\"", "true"
  std::vector<SetItem> set;
  std::string line;
};

// kSummary: the changes inside the elements of one list past the first kShownElements
// elements that change, counted rather than listed.
enum class ChangeKind { kValue, kEntry, kList, kRemoved, kDocument, kSummary, kLast = kSummary };

// The report's name of each kind of change.
inline constexpr EnumName<ChangeKind> kChangeKindNames[] = {
    {ChangeKind::kValue, "value"},       {ChangeKind::kEntry, "entry"},
    {ChangeKind::kList, "list"},         {ChangeKind::kRemoved, "removed"},
    {ChangeKind::kDocument, "document"}, {ChangeKind::kSummary, "summary"},
};

// Of the changes inside the elements of one list, those of the first kShownElements elements
// that change are listed and the others counted by one change of kind kSummary, where the first
// of them would be: a list of 10,000 rebuilt elements is not 50,000 lines.
inline constexpr std::size_t kShownElements = 3;

const char* changeKindName(ChangeKind kind);

// One difference of a written document against what it is compared with.
struct Change {
  std::string key;
  ChangeKind kind = ChangeKind::kValue;
  bool written = true;  // false: inside a criterion entry whose rank has no name
  std::optional<nlohmann::json> old;
  std::optional<nlohmann::json> now;
  std::optional<std::size_t> oldSize;
  std::optional<std::size_t> newSize;
  std::optional<std::string> writtenAs;  // a value written under another section's name
  // Of a kSummary (key: the list's): the changes it counts and the elements they are in.
  std::size_t leftOut = 0;
  std::size_t leftOutElements = 0;
  std::string line;
};

struct DocumentChanges {
  std::string document;
  std::vector<Change> changes;
};

struct TranslationOutcome {
  bool stopped = false;
  std::string error;
  std::string line;
  std::optional<SourcePlace> at;  // where a text that is not JSON goes wrong
};

struct OutputOutcome {
  std::string dir;
  bool written = false;
  std::optional<bool> matches;  // whether the documents written are the ones explained
  std::optional<std::string> error;
  std::string line;
};

struct Report {
  std::string userConfig;
  std::string settingsDir;
  std::optional<VersionOutcome> version;
  std::vector<DocumentLoad> documents;
  std::vector<Use> used;
  std::vector<Finding> notUsed;
  std::vector<DocumentChanges> changes;
  std::optional<TranslationOutcome> translation;
  std::optional<OutputOutcome> output;
};

// The JSON report (--explain --json) and its parts.
nlohmann::json toJson(const KeyPath& path);
nlohmann::json toJson(const Change& change);
nlohmann::json toJson(const OutputOutcome& output);
nlohmann::json toJson(const DocumentLoad& document);
nlohmann::json toJson(const DocumentChanges& document);
nlohmann::json toJson(const Report& report);

// The report as text, one finding a line, in sections; bytes that are not part of a UTF-8
// character shown as "\xHH".
std::string reportText(const Report& report);

// A finding as compilers write theirs, for editors and CI to point at:
// "FILE:LINE:COLUMN: error: MESSAGE" ("warning" for a harmless one; "FILE: error: MESSAGE"
// when the place is not known).
std::string diagnosticLine(const std::string& file, const Finding& finding);

// The text with each byte that is not part of a UTF-8 character shown as "\xHH".
std::string escapeNonUtf8(const std::string& text);
// The value with every string and key so escaped: printable as JSON whatever the files and
// paths held.
nlohmann::json printable(const nlohmann::json& value);

}  // namespace paramtrans::explain
