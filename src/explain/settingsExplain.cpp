/*
 * Explains what loading a settings document kept of it and what a translation then changed.
 * loadAndExplain fills the record, hands back the parsed JSON and returns a report of the load,
 * with the members that do not carry over. Listings from listFields, taken before and after the
 * translation, feed diffListings, which compares the two alone, or diffWithFile, which also takes
 * the parsed file, that load report and the document to be written. The indexes built on the way
 * hold pointers into the listings, so a listing must stay alive and unchanged during a comparison.
 */
#include "explain/settingsExplain.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>
#include <map>
#include <set>

#include "jsonio/fileSystem.h"
#include "jsonio/jsonFile.h"
#include "settings/inspect/InspectSettings.h"
#include "settings/inspect/inspectSettingsFields.h"
#include "settings/learn/LearnSettings.h"
#include "settings/learn/learnSettingsFields.h"
#include "store/settingsStore.h"

namespace paramtrans::explain {

namespace {

// Runs a record's own field mapping with a FieldLister in the place of a reader, so the listing
// follows the same mapping as the load. The mapping comes in as a callable because the two record
// types have differently named map functions.
template <class Settings, class Map>
Listing listWith(const Settings& settings, FieldLister::Mode mode, Map map) {
  Listing listing;
  FieldLister io(listing, mode);
  map(io, settings);
  return listing;
}

// The shape needs no real settings, so a default record is enough. In shape paths "*" stands for
// an entry's key and "[*]" for a list index, which is how NotCarriedWalk looks them up.
Listing shapeOfInspect() {
  return listWith(InspectSettings{}, FieldLister::Mode::kShape,
                  [](FieldLister& io, const InspectSettings& s) { mapInspectSettings(io, s); });
}

Listing shapeOfLearn() {
  return listWith(LearnSettings{}, FieldLister::Mode::kShape,
                  [](FieldLister& io, const LearnSettings& s) { mapLearnSettings(io, s); });
}

// The map points into the listing rather than copying items, so it must not outlive it. If a path
// occurs twice, emplace keeps the first item.
std::map<std::string, const ListedItem*> indexByPath(const Listing& listing) {
  std::map<std::string, const ListedItem*> index;
  for (const ListedItem& item : listing) index.emplace(item.path, &item);
  return index;
}

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The character after the parent has to be a separator, so that a common beginning is not enough:
// "a.b.c" and "a.b[0]" are inside "a.b", but "a.bc" and "a.b" itself are not.
bool isInside(const std::string& path, const std::string& parent) {
  return path.size() > parent.size() && startsWith(path, parent) &&
         (path[parent.size()] == '.' || path[parent.size()] == '[');
}

std::string elements(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " element" : " elements");
}

// The key paths a document can hold, from the shape listing of its record.
struct Shape {
  // Every path here is one a document is read under. Leaves are fields that are read, writeOnly
  // fields that are not; sections are not listed as items but derived from the dots in the paths.
  std::set<std::string> leaves, writeOnly, lists, entries, sections;
  std::map<std::string, std::string> writtenAs;  // a section read under one name, written under
  std::map<std::string, std::string> readAs;     // another, both ways

  explicit Shape(const Listing& listing) {
    for (const ListedItem& item : listing) {
      const std::string& p = item.readPath;
      // Just the first segments are paired, so a rename is known for top-level sections alone. An
      // item read at "x.k" and written at "y.k" gives writtenAs[x] = y and readAs[y] = x; further
      // items of the section change nothing, as emplace keeps the first pair.
      if (item.path != p) {
        const std::string read = p.substr(0, p.find('.'));
        const std::string written = item.path.substr(0, item.path.find('.'));
        writtenAs.emplace(read, written);
        readAs.emplace(written, read);
      }
      switch (item.kind) {
        case ListedItem::Kind::kField:
          (item.read ? leaves : writeOnly).insert(p);
          break;
        case ListedItem::Kind::kList:
          lists.insert(p);
          break;
        case ListedItem::Kind::kEntry:
          entries.insert(p);
          break;
      }
      // Each part that ends before a dot is a section: "a.b.c" adds "a" and "a.b", but not the
      // full path.
      for (std::size_t dot = p.find('.'); dot != std::string::npos; dot = p.find('.', dot + 1)) {
        sections.insert(p.substr(0, dot));
      }
    }
  }
};

// The empty prefix is the document's root, whose members must not start with a dot.
std::string join(const std::string& prefix, const std::string& key) {
  return prefix.empty() ? key : prefix + "." + key;
}

// Why a member of the document is not carried as it stands; the first four mean that the
// written document does not hold it there.
constexpr const char* kUnknownMember = "unknown-member";
constexpr const char* kNoRank = "no-rank";
constexpr const char* kOtherName = "other-name";
constexpr const char* kNotAnObject = "not-an-object";
// For this reason and the two below, the written document may still hold something at the place.
// reasonText has no phrase of its own for them.
constexpr const char* kNeverRead = "never-read";
constexpr const char* kNotAList = "not-a-list";
constexpr const char* kNotRead = "not-read";

// The members of a document that no record field takes as they stand ("notCarried"), and the
// sections that are read under one name and written under another ("renamed").
class NotCarriedWalk {
 public:
  // Findings go straight into the caller's two arrays. The shape, the ranks and both arrays are
  // held by reference or pointer and must outlive the walk.
  NotCarriedWalk(const Shape& shape, const RankOptions* ranks, std::string file, Json& out,
                 Json& renamed)
      : shape_(shape), ranks_(ranks), file_(std::move(file)), out_(out), renamed_(renamed) {}

  // Carries three forms of the same place down the recursion: path for messages, shapePath for
  // lookups in the shape, and at as the array of keys and indices. For one element they could be
  // "a.X.b[0]", "a.*.b[*]" and ["a","X","b",0]. Only the last is unambiguous when a key itself
  // contains a dot, so comparisons with the file rely on it.
  void walk(const Json& object, const std::string& path, const std::string& shapePath,
            const Json& at) {
    for (const auto& member : object.items()) {
      const std::string& key = member.key();
      const Json& value = member.value();
      const std::string p = join(path, key);
      Json a = at;
      a.push_back(key);
      std::string sp = join(shapePath, key);
      // A "*" entry in the shape means that the keys of this object are rank names and not fixed
      // members, so they are checked against RankOptions before the shape is consulted. Without
      // rank options no key can be accepted.
      if (shape_.entries.count(join(shapePath, "*")) != 0) {
        if (ranks_ == nullptr || ranks_->count(key) == 0) {
          note(p, a, kNoRank, "names no rank of RankOptions; it is not read and not carried");
          continue;
        }
        const auto rank = ranks_->find(key);
        // A rank is written under the one name that entryKey returns for it. If two names share a
        // rank and entryKey gives the first, a member under the second is read into that entry but
        // comes out under the first name, so it is noted and not walked into. A result starting
        // with '[' means that the rank has no name.
        const std::string name = entryKey(*ranks_, rank->second);
        if (name != key) {
          note(p, a, kOtherName,
               "is read into the entry of rank " + std::to_string(rank->second) +
                   ", which is written " +
                   (name.front() == '[' ? std::string("under no name (so not at all)")
                                        : "as \"" + name + "\""));
          continue;
        }
        // From here the shape path uses the wildcard while p and a keep the real key for the
        // messages.
        sp = join(shapePath, "*");
      }
      // A field that is read needs no note, and its value is not judged here: a value the load
      // refuses shows in the load state instead.
      if (shape_.leaves.count(sp) != 0) continue;
      if (shape_.writeOnly.count(sp) != 0) {
        note(p, a, kNeverRead, "is written but never read; the loaded value is not carried");
      } else if (shape_.lists.count(sp) != 0) {
        // An empty array is treated like a value of the wrong type, since in both cases the list
        // keeps its default elements.
        if (!value.is_array() || value.empty()) {
          note(p, a, kNotAList,
               "is not a non-empty array; it is not read and the list keeps its default elements");
          continue;
        }
        for (std::size_t index = 0; index < value.size(); ++index) {
          const std::string elementPath = p + "[" + std::to_string(index) + "]";
          Json elementAt = a;
          elementAt.push_back(index);
          // A bad element does not end the list; the ones after it are still walked, under their
          // real index in the path and "[*]" in the shape.
          if (value[index].is_object()) {
            walk(value[index], elementPath, sp + "[*]", elementAt);
          } else {
            note(elementPath, elementAt, kNotAnObject,
                 std::string("is ") + describeType(value[index]) +
                     ", not an object; it is read as an element with the element defaults");
          }
        }
      } else if (shape_.sections.count(sp) != 0) {
        if (!value.is_object()) {
          notAnObject(p, a, value);
          continue;
        }
        // The rename is recorded and the section is still walked below, because its members are
        // read under this name and may hold unknown ones. Renames are keyed by a first segment, so
        // a nested section finds none.
        const auto renamed = shape_.writtenAs.find(sp);
        if (renamed != shape_.writtenAs.end()) {
          renamed_.push_back(
              {{"key", p},
               {"as", join(path, renamed->second)},
               {"line", file_ + ": \"" + p + "\" is read and written as \"" +
                            join(path, renamed->second) +
                            "\", a name that is not read: a document written here and loaded "
                            "again has none of its values"}});
        }
        walk(value, p, sp, a);
      } else if (const auto read = shape_.readAs.find(sp); read != shape_.readAs.end()) {
        if (!value.is_object()) {
          notAnObject(p, a, value);
          continue;
        }
        // The message depends on whether the section also exists under the name that is read. A
        // member of that name which is not an object counts as lacking, since nothing could be
        // read from it.
        const bool hasRead = object.contains(read->second) && object[read->second].is_object();
        note(p, a, kNotRead,
             "is the name it is written under, and its values are not read: they are read from \"" +
                 join(path, read->second) + "\"" +
                 (hasRead ? std::string(", which this document also holds")
                          : std::string(", which this document lacks (a folder translated in "
                                        "place before?)")));
        // The section has no shape under its written name, so its members are checked against the
        // shape of the name it is read under. This still finds members that would be unknown under
        // either name.
        walk(value, p, join(shapePath, read->second), a);
      } else {
        // The whole member gets one note; nothing below it is visited, as the shape has nothing to
        // compare it with.
        note(p, a, kUnknownMember,
             "is not a member the record knows; it is not carried into the written document");
      }
    }
  }

 private:
  void notAnObject(const std::string& p, const Json& a, const Json& value) {
    note(p, a, kNotAnObject,
         std::string("is ") + describeType(value) + ", not an object; nothing in it is read");
  }

  void note(const std::string& key, const Json& at, const char* reason, const std::string& what) {
    // Besides the text for the report, FileDiff::removed uses "at" to match the note to a member
    // of the file and "reason" to choose its short explanation.
    out_.push_back({{"key", key},
                    {"at", at},
                    {"reason", reason},
                    {"line", file_ + ": \"" + key + "\" " + what}});
  }

  const Shape& shape_;
  const RankOptions* ranks_;
  std::string file_;
  Json& out_;
  Json& renamed_;
};

// These overloads let the loadDocument template ask for rank options whatever the record type. The
// pointer leads into the record itself, so it shows the options as they stand after the load and
// is valid as long as the record is.
const RankOptions* ranksOf(const InspectSettings& s) {
  return &s.rankOptions;
}
const RankOptions* ranksOf(const LearnSettings&) {
  return nullptr;
}

// Loads twice on purpose: first through the record's own reader, which fills the record, then as
// plain JSON for the walk. The outcome is put in "state" as missing, unreadable, invalid, stopped
// or loaded. The first three return early with a null document and empty note arrays; "stopped"
// goes on, as the parsed document can still be walked.
template <class Record, class ReadFile, class Map>
Json loadDocument(const std::string& path, const char* file, Record& record, Json& document,
                  ReadFile readFile, Map map, const Listing& shapeListing, const char* afterStop) {
  const std::string shown = paramtrans::jsonio::systemPath(path);
  Json out = {
      {"file", file}, {"path", shown}, {"notCarried", Json::array()}, {"renamed", Json::array()}};
  // Clears what the caller passed in, so that the early returns below leave a null document and
  // not an earlier one.
  document = Json();
  const std::string name = std::string(file);
  if (!paramtrans::jsonio::pathStatus(path).exists) {
    out["state"] = "missing";
    out["line"] = name + ": not found at " + shown + "; the defaults are used";
    return out;
  }
  std::string error;
  bool opened = false;
  try {
    // The probe comes first, so the reader is not called for a file that cannot be read. An
    // exception from the reader is kept as text and sorted out below, once it is known whether the
    // file parses.
    opened = readable(path) && readFile(path, record);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (error.empty() && !opened) {
    out["state"] = "unreadable";
    out["line"] = name + ": cannot be opened at " + shown + "; the defaults are used";
    return out;
  }
  // The reader's error may come from broken JSON or from a member it refuses. Parsing the file on
  // its own tells them apart: if this fails too the state is "invalid", otherwise an earlier error
  // means "stopped".
  try {
    loadJsonFile(path.c_str(), document);
  } catch (const std::exception& e) {
    document = Json();
    out["state"] = "invalid";
    out["error"] = e.what();
    out["line"] = name + ": is not valid JSON, nothing of it is read (" + e.what() + ")";
    return out;
  }
  if (error.empty()) {
    out["state"] = "loaded";
    out["line"] = name + ": loaded from " + shown;
  } else {
    // Read again over a scratch record, noting each member's key path as it is read.
    Record scratch;
    std::string last;
    // The replay is there for the path alone. It is expected to throw where the real load did,
    // leaving that member's path in last; its exception is dropped because the first one's text is
    // already in error. The scratch record protects the caller's record from a second, partial
    // read.
    try {
      paramtrans::settings::FieldReader io(document, &last);
      map(io, scratch);
    } catch (const std::exception&) {
    }
    out["state"] = "stopped";
    out["stoppedAt"] = last;
    out["error"] = error;
    out["line"] = name + ": load stopped at \"" + last + "\": " + error +
                  "; what was read before it is kept, every member after it " + afterStop;
  }
  const Shape shape(shapeListing);
  // ranksOf is asked after the load, so entry keys are checked against the options the record
  // holds now.
  NotCarriedWalk walk(shape, ranksOf(record), name, out["notCarried"], out["renamed"]);
  if (document.is_object()) {
    walk.walk(document, "", "", Json::array());
  } else {
    // The empty key and the empty "at" stand for the root, which lets the file comparison find
    // this note when it reports the document as a whole.
    out["notCarried"].push_back({{"key", ""},
                                 {"at", Json::array()},
                                 {"reason", kNotAnObject},
                                 {"line", name + ": the document is " + describeType(document) +
                                              ", not an object; nothing of it is read"}});
  }
  return out;
}

}  // namespace

const char* describeType(const Json& value) {
  // The library has separate types for signed, unsigned and floating numbers, and all three reach
  // the default.
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    default:
      return "a number";
  }
}

// The values as the record holds them now. One listing taken after the load and one after the
// translation are what the diff functions compare.
Listing listFields(const InspectSettings& settings) {
  return listWith(settings, FieldLister::Mode::kValues,
                  [](FieldLister& io, const InspectSettings& s) { mapInspectSettings(io, s); });
}

Listing listFields(const LearnSettings& settings) {
  return listWith(settings, FieldLister::Mode::kValues,
                  [](FieldLister& io, const LearnSettings& s) { mapLearnSettings(io, s); });
}

// The result is empty in two cases that the caller cannot tell apart: no item has the path, or the
// item has no value at present.
std::optional<Json> listedValue(const Listing& listing, const std::string& path) {
  for (const ListedItem& item : listing) {
    if (item.path == path) return item.value;
  }
  return std::nullopt;
}

// Reads the whole file and drops the text, because a file that exists can still refuse to be read,
// for instance for lack of permission.
bool readable(const std::string& path) {
  if (!paramtrans::jsonio::pathStatus(path).exists) return false;
  // The probe's own failures are no failures of a translation: a collector of its own keeps
  // them from the caller's.
  const paramtrans::jsonio::FileFailureCollector probe;
  std::string text;
  return paramtrans::jsonio::readWholeFile(path, text);
}

// A JSON null is a value and prints as "null"; just a missing one prints as "absent".
std::string showValue(const std::optional<Json>& value) {
  return value ? value->dump() : "absent";
}

namespace {

// A widened 32-bit float by the shortest text that reads back as the same float: 0.3 for
// 0.30000001192092896. Anything else as the document holds it.
std::string shortestFloat(const Json& value) {
  // Elements are shortened one by one, so [0.30000001192092896,2.0] shows as [0.3,2.0]. The text
  // stays empty if there are no elements, and dump then gives "[]".
  if (value.is_array()) {
    std::string text;
    for (const Json& item : value) text += (text.empty() ? "[" : ",") + shortestFloat(item);
    return text.empty() ? value.dump() : text + "]";
  }
  if (!value.is_number_float()) return value.dump();
  const double wide = value.get<double>();
  const float single = static_cast<float>(wide);
  // Shortening is right only for a double that is exactly a widened float. 0.30000001192092896
  // passes; the double 0.3 changes when narrowed, so it keeps its own text.
  if (!std::isfinite(wide) || static_cast<double>(single) != wide) return value.dump();
  char text[32];
  // Tries one significant digit, then two, and so on until the text reads back as the same float.
  // Nine digits are enough to identify any 32-bit float, so the loop ends with a text that does.
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, wide);
    if (std::strtof(text, nullptr) == single) break;
  }
  std::string shown = text;
  // The %g format drops an empty fraction, so 2.0 comes out as "2". The ".0" keeps it recognisable
  // as a floating number, as dump would show it.
  if (shown.find_first_of(".e") == std::string::npos) shown += ".0";
  return shown;
}

}  // namespace

std::string showValue(const std::optional<Json>& value, bool single) {
  // The shortest form applies to fields marked single, those compared as 32-bit floats; other
  // values print as the document holds them.
  if (!value || !single) return showValue(value);
  return shortestFloat(*value);
}

// Goes through the later listing and looks each path up in the earlier one, so a path that exists
// in the earlier one alone gives no change. An entry's item must come before the items inside it,
// because inserted and unwritten entries are remembered as the loop passes them.
Json diffListings(const Listing& before, const Listing& after) {
  const auto old = indexByPath(before);
  Json changes = Json::array();
  std::map<std::string, const ListedItem*> baseline;  // of the entry inserted last
  std::string insertedEntry;
  std::string unwrittenEntry;
  // Inside an inserted entry the earlier value is the entry's default, not "absent". If the
  // default of a member is 1 and the translation leaves 1, nothing is reported; if it sets 2, the
  // line says 1 -> 2.
  const auto previous = [&](const std::string& path) -> const ListedItem* {
    if (!insertedEntry.empty() && isInside(path, insertedEntry)) {
      const auto it = baseline.find(path);
      return it == baseline.end() ? nullptr : it->second;
    }
    const auto it = old.find(path);
    return it == old.end() ? nullptr : it->second;
  };
  std::set<std::string> unwrittenChanged;
  for (const ListedItem& item : after) {
    // The entry's own line already says that it is not written, so what lies inside adds nothing.
    if (!unwrittenEntry.empty() && isInside(item.path, unwrittenEntry)) continue;
    const ListedItem* was = previous(item.path);
    if (!item.written && item.kind != ListedItem::Kind::kEntry) {
      // A change inside an entry that the document cannot name is reported once, as such.
      const bool changed = item.kind == ListedItem::Kind::kList
                               ? (was != nullptr ? was->size : 0) != item.size
                               : (was != nullptr ? was->value : std::nullopt) != item.value;
      // Cuts the path after its first ']', so "a[7].b" and "a[7].c" both become "a[7]". The set
      // then lets the first change of that entry through and stops the rest.
      const std::string entry = item.path.substr(0, item.path.find(']') + 1);
      if (!changed || !unwrittenChanged.insert(entry).second) continue;
      changes.push_back({{"key", entry},
                         {"kind", "entry"},
                         {"written", false},
                         {"line", entry + ": changed, but RankOptions has no name for its rank, so "
                                          "the change is not written"}});
      continue;
    }
    Json change = {{"key", item.path}, {"written", item.written}};
    switch (item.kind) {
      case ListedItem::Kind::kEntry:
        // An entry that was there before is no change in itself; what changed inside it is
        // reported by its members. The continue goes to the next item, past the push_back after
        // the switch, so the prepared change is dropped.
        if (was != nullptr) continue;
        change["kind"] = "entry";
        if (item.written) {
          change["line"] = item.path + ": entry inserted with the new-entry defaults";
        } else {
          change["line"] = item.path +
                           ": entry inserted, but RankOptions has no name for its rank, so it is "
                           "not written";
          unwrittenEntry = item.path;
        }
        // Must be set before the next item is looked at, since previous uses both for the entry's
        // members. The new index points into this item's own baseline, which lives as long as the
        // later listing.
        insertedEntry = item.path;
        baseline = indexByPath(item.baseline);
        break;
      case ListedItem::Kind::kList: {
        const std::size_t oldSize = was != nullptr ? was->size : 0;
        // A list is compared by length alone; differences within elements show in the items listed
        // for them.
        if (oldSize == item.size) continue;
        change["kind"] = "list";
        change["oldSize"] = oldSize;
        change["newSize"] = item.size;
        change["line"] =
            item.path + ": list rebuilt, " + elements(oldSize) + " -> " + elements(item.size);
        break;
      }
      case ListedItem::Kind::kField: {
        const std::optional<Json> oldValue = was != nullptr ? was->value : std::nullopt;
        // Two missing values are equal. When one side is missing, its "old" or "new" member is
        // left out, which keeps it distinct from a JSON null.
        if (oldValue == item.value) continue;
        change["kind"] = "value";
        if (oldValue) change["old"] = *oldValue;
        if (item.value) change["new"] = *item.value;
        change["line"] = item.path + ": " + showValue(oldValue, item.single) + " -> " +
                         showValue(item.value, item.single);
        break;
      }
    }
    changes.push_back(std::move(change));
  }
  return changes;
}

namespace {

bool isNegative(const Json& n) {
  // The library counts unsigned numbers as integers too, so they are ruled out before the signed
  // read, which a large one would not fit.
  return n.is_number_integer() && !n.is_number_unsigned() && n.get<std::int64_t>() < 0;
}

// Exactly the same number, whatever its JSON kinds: the JSON library compares an integer with
// a floating number through double, which rounds past 2^53.
bool sameNumber(const Json& a, const Json& b) {
  if (a.is_number_float() && b.is_number_float()) return a.get<double>() == b.get<double>();
  if (!a.is_number_float() && !b.is_number_float()) {
    // Signs are settled first because the same integer may be stored as signed or unsigned.
    // Reading both as unsigned at once would make -1 equal to 18446744073709551615.
    if (isNegative(a) || isNegative(b)) {
      return isNegative(a) && isNegative(b) && a.get<std::int64_t>() == b.get<std::int64_t>();
    }
    return a.get<std::uint64_t>() == b.get<std::uint64_t>();
  }
  const double d = (a.is_number_float() ? a : b).get<double>();
  const Json& n = a.is_number_float() ? b : a;
  // A number with a fraction cannot equal an integer. After this check, converting d to an integer
  // type loses nothing as long as it is in range.
  if (d != std::trunc(d)) return false;
  if (!isNegative(n)) {
    // The range is tested before the cast, as converting a double outside it is undefined; the
    // upper bound is 2^64, the first value that no longer fits. Comparing as integers keeps
    // 9007199254740993 apart from 9007199254740992.0, which a comparison through double would call
    // equal.
    return d >= 0 && d < 18446744073709551616.0 &&
           static_cast<std::uint64_t>(d) == n.get<std::uint64_t>();
  }
  return d >= -9223372036854775808.0 && static_cast<std::int64_t>(d) == n.get<std::int64_t>();
}

// Equal as the documents hold them: a 32-bit float compared as the float it reads as, so that
// 0.05 in a file and 0.05000000074505806 written are the same value (a number past the float
// range, which reads as the largest float, is not); everything else exactly.
bool sameValue(const Json& was, const Json& now, bool single) {
  if (was.is_number() && now.is_number()) {
    if (!single) return sameNumber(was, now);
    // Reading would turn such a number into the largest float, so without this check it would pass
    // as equal to that float. Integers need no check, because 64-bit integers lie well within the
    // float range.
    if (was.is_number_float() && std::abs(was.get<double>()) > std::numeric_limits<float>::max()) {
      return false;
    }
    return paramtrans::settings::reading::float32(was) ==
           paramtrans::settings::reading::float32(now);
  }
  // Sizes are compared here so that the loops below can run over one side: with equal counts,
  // finding each key of was in now also proves that now has no extra key.
  if (was.type() != now.type() || was.size() != now.size()) return false;
  if (was.is_array()) {
    for (std::size_t i = 0; i < was.size(); ++i) {
      if (!sameValue(was[i], now[i], single)) return false;
    }
    return true;
  }
  if (was.is_object()) {
    for (auto it = was.begin(); it != was.end(); ++it) {
      const auto other = now.find(it.key());
      if (other == now.end() || !sameValue(*it, *other, single)) return false;
    }
    return true;
  }
  return was == now;
}

bool sameValue(const Json* was, const std::optional<Json>& now, bool single) {
  // A null pointer means the file has no such member. It equals a missing value, whereas a JSON
  // null in the file does not.
  if (was == nullptr || !now) return was == nullptr && !now;
  return sameValue(*was, *now, single);
}

// A value short enough for one line: a large object or array by its size.
std::string brief(const Json* value) {
  if (value == nullptr) return "absent";
  const std::string text = value->dump();
  // Only objects and arrays are replaced by their size; a long string is still shown whole, since
  // a count would say nothing about it.
  if (text.size() <= 60 || !value->is_structured()) return text;
  const std::size_t n = value->size();
  if (value->is_array()) return "an array of " + elements(n);
  return "an object of " + std::to_string(n) + (n == 1 ? " member" : " members");
}

std::string listSize(const Json* list) {
  if (list == nullptr) return "absent";
  // The file may hold something else where a list belongs, and then the value itself is more
  // telling than a count.
  if (!list->is_array()) return brief(list);
  return elements(list->size());
}

// Compares the file with the document to be written, and uses the listing as read to tell what the
// translation changed from what the load did. run first reports the listed items, then removed
// searches the file for members those items did not account for. The object is good for one run,
// since the result is moved out and the sets are not cleared. The file, the load report, the
// written document and the listing as read are not copied and must outlive it.
class FileDiff {
 public:
  FileDiff(const Json& file, const Json& loaded, const Listing& asRead, const Json& written)
      : file_(file),
        stoppedAt_(loaded.value("stoppedAt", std::string())),
        stopped_(loaded.value("state", std::string()) == "stopped"),
        notCarried_(loaded.at("notCarried")),
        old_(indexByPath(asRead)),
        written_(written) {}

  // The order of the tests matters: unwritten items are taken out first, then the members of an
  // entry the file lacks, and what remains is compared with the file. As in diffListings, an
  // entry's item has to precede its members.
  Json run(const Listing& after) {
    for (const ListedItem& item : after) {
      if (!unwrittenEntry_.empty() && isInside(item.path, unwrittenEntry_)) continue;
      if (!item.written) {
        unwritten(item);
      } else if (!entry_.empty() && isInside(item.path, entry_)) {
        insideNewEntry(item);
      } else {
        switch (item.kind) {
          case ListedItem::Kind::kEntry:
            entry(item);
            break;
          case ListedItem::Kind::kList:
            list(item);
            break;
          case ListedItem::Kind::kField:
            if (item.path != item.readPath) {
              renamedField(item);
            } else {
              field(item);
            }
            break;
        }
      }
    }
    // A second pass collects the places that removed must know. It takes in the items the first
    // pass skipped or found unchanged as well, and has to finish before the search starts.
    for (const ListedItem& item : after) {
      if (item.kind == ListedItem::Kind::kField) {
        compared_.insert(item.readAt.dump());
        compared_.insert(item.at.dump());
      }
      for (const Json* at : {&item.readAt, &item.at}) {
        Json prefix = Json::array();
        // Adds the proper prefixes: for ["a","X","k"] these are ["a"] and ["a","X"]. The root's
        // empty path is not among them and is therefore added separately after the loop.
        for (std::size_t i = 0; i + 1 < at->size(); ++i) {
          prefix.push_back((*at)[i]);
          enclosing_.insert(prefix.dump());
        }
        if (item.kind != ListedItem::Kind::kField) enclosing_.insert(at->dump());
        if (item.kind == ListedItem::Kind::kList) lists_.insert(at->dump());
      }
    }
    // A document that is not an object is one member that is not carried; nothing is none.
    if (file_.is_object()) enclosing_.insert(Json::array().dump());
    if (!file_.is_null()) removed(file_, Json::array(), "");
    return std::move(changes_);
  }

 private:
  // The item as it stood after the load and before the translation, or null if the record had no
  // such item then.
  const ListedItem* wasRead(const std::string& path) const {
    const auto it = old_.find(path);
    return it == old_.end() ? nullptr : it->second;
  }

  // A field the translation left as the load made it, whose written value is not the file's:
  // why.
  std::string untouched(const ListedItem& item, const Json* inFile) const {
    // The order goes from what is certain to what must be tried out: the file has no value, the
    // field is not read, the load stopped at it.
    if (inFile == nullptr) return " (default)";
    if (!item.read) return " (never read)";
    if (item.readPath == stoppedAt_) {
      return item.value ? " (the load stopped here; takes its default)"
                        : " (the load stopped here)";
    }
    // Reads the file's single value again and compares the result with the record's. A match means
    // that reading alone altered the value, so it is shown "as read". A mismatch, a missing reread
    // function or an exception means that the load did not use it. An item without a value matches
    // a reread that gives JSON null.
    std::optional<Json> asRead;
    bool refused = item.reread == nullptr;
    try {
      if (!refused) asRead = item.reread(*inFile);
    } catch (const std::exception&) {
      refused = true;
    }
    if (!refused && asRead &&
        (item.value ? sameValue(*asRead, *item.value, item.single) : asRead->is_null())) {
      return " (as read)";
    }
    return item.value ? " (not read; takes its default)" : " (not read)";
  }

  // Marking the place as covered keeps removed from reporting the same member of the file a second
  // time.
  void add(const Json& at, Json change) {
    covered_.insert(at.dump());
    changes_.push_back(std::move(change));
  }

  void field(const ListedItem& item) {
    const Json* inFile = lookUp(file_, item.readAt);
    // Equal to the file means no change, whatever happened in between.
    if (sameValue(inFile, item.value, item.single)) return;
    const ListedItem* read = wasRead(item.path);
    // If the record's value is no longer the loaded one, the translation set it and no reason is
    // added. If it still is, the difference came from the load: with a default of 5 and no member
    // in the file, the line reads "k: absent -> 5 (default)".
    const bool byTranslation = read == nullptr || read->value != item.value;
    Json change = {{"key", item.path}, {"kind", "value"}, {"written", true}};
    if (inFile != nullptr) change["old"] = *inFile;
    if (item.value) change["new"] = *item.value;
    change["line"] = item.path + ": " + brief(inFile) + " -> " +
                     showValue(item.value, item.single) +
                     (byTranslation ? std::string() : untouched(item, inFile));
    add(item.readAt, std::move(change));
  }

  // A field read under one section's name and written under another's: what the file holds
  // under each name, and where the value went.
  void renamedField(const ListedItem& item) {
    const Json* read = lookUp(file_, item.readAt);
    const Json* under = lookUp(file_, item.at);
    // The value under the name that is read is reported even if it stays the same, because its
    // place changes. With section x written as y and x.k = 3 in the file, the line is "x.k: 3 ->
    // written as y.k = 3".
    if (read != nullptr) {
      Json change = {{"key", item.readPath},
                     {"kind", "value"},
                     {"written", true},
                     {"old", *read},
                     {"writtenAs", item.path}};
      if (item.value) change["new"] = *item.value;
      change["line"] =
          item.readPath + ": " + brief(read) + " -> " +
          (item.value ? "written as " + item.path + " = " + showValue(item.value, item.single)
                      : std::string("absent") + untouched(item, read));
      add(item.readAt, std::move(change));
    }
    // The place written to gets a line of its own unless the file already holds that value there,
    // or the line above has already said where a value new to this place comes from.
    if (sameValue(under, item.value, item.single) || (read != nullptr && under == nullptr)) return;
    Json change = {{"key", item.path}, {"kind", "value"}, {"written", true}};
    if (under != nullptr) change["old"] = *under;
    if (item.value) change["new"] = *item.value;
    std::string why;
    if (under != nullptr) {
      why = read != nullptr ? " (replaced by " + item.readPath + ")"
                            : " (not read: the value is read from " + item.readPath + ")";
    }
    change["line"] =
        item.path + ": " + brief(under) + " -> " + showValue(item.value, item.single) + why;
    add(item.at, std::move(change));
  }

  void list(const ListedItem& item) {
    const Json* inFile = lookUp(file_, item.readAt);
    // A missing list counts as an empty one. A member that is not an array differs from a list of
    // any length.
    const bool same =
        inFile != nullptr ? inFile->is_array() && inFile->size() == item.size : item.size == 0;
    if (same) return;
    const ListedItem* read = wasRead(item.path);
    Json change = {{"key", item.path}, {"kind", "list"}, {"written", true}};
    if (inFile != nullptr && inFile->is_array()) {
      change["oldSize"] = inFile->size();
    } else if (inFile != nullptr) {
      change["old"] = *inFile;
    }
    change["newSize"] = item.size;
    std::string line = item.path + ": ";
    // A length that differs from the loaded one is the translation's doing. With equal lengths the
    // load made the difference, and a reason is added.
    if (read == nullptr || read->size != item.size) {
      line += "list rebuilt, " + listSize(inFile) + " -> " + elements(item.size);
    } else {
      line += listSize(inFile) + " -> " + (item.size == 0 ? "absent" : elements(item.size));
      // The tests run from the plainest cause on. A stop inside the list shows in the path: a load
      // stopped at "a[2].k" begins with "a[", so the elements before it were kept.
      if (inFile == nullptr) {
        line += " (default)";
      } else if (!inFile->is_array() || inFile->empty()) {
        line += " (not read: not a non-empty array; keeps its default elements)";
      } else if (startsWith(stoppedAt_, item.readPath + "[")) {
        line += " (the load stopped inside it; the elements before the stop are kept)";
      } else {
        line += " (not read; keeps its default elements)";
      }
    }
    change["line"] = std::move(line);
    add(item.readAt, std::move(change));
  }

  // An entry the file does not hold as an object: reported once, and its fields compared with
  // what it started from (the record's entry, or the new-entry defaults) rather than one by one
  // as new.
  void entry(const ListedItem& item) {
    const Json* inFile = lookUp(file_, item.readAt);
    // When the file holds the entry as an object, its members have counterparts there and go
    // through the usual comparison.
    if (inFile != nullptr && inFile->is_object()) return;
    const ListedItem* read = wasRead(item.path);
    // From here run sends the entry's members to insideNewEntry, which compares them with
    // baseline_.
    entry_ = item.path;
    baseline_.clear();
    // An entry unknown after the load was inserted by the translation and starts from the
    // new-entry defaults. One the record already had starts from its state after the load,
    // gathered from the old index.
    if (read == nullptr) {
      baseline_ = indexByPath(item.baseline);
    } else {
      for (const auto& [path, listed] : old_) {
        if (isInside(path, item.path)) baseline_.emplace(path, listed);
      }
    }
    if (inFile != nullptr) return;  // a null or other value: said where it is not carried
    Json change = {{"key", item.path}, {"kind", "entry"}, {"written", true}};
    change["line"] =
        item.path + (read == nullptr ? std::string(": entry inserted with the new-entry defaults")
                                     : std::string(": absent -> the entry's defaults"));
    add(item.readAt, std::move(change));
  }

  void insideNewEntry(const ListedItem& item) {
    const auto it = baseline_.find(item.path);
    // A member that the baseline lacks counts as a list of no elements or as a missing value.
    const ListedItem* was = it == baseline_.end() ? nullptr : it->second;
    Json change = {{"key", item.path}, {"written", true}};
    if (item.kind == ListedItem::Kind::kList) {
      const std::size_t oldSize = was != nullptr ? was->size : 0;
      if (oldSize == item.size) return;
      change["kind"] = "list";
      change["oldSize"] = oldSize;
      change["newSize"] = item.size;
      change["line"] =
          item.path + ": list rebuilt, " + elements(oldSize) + " -> " + elements(item.size);
    } else {
      const std::optional<Json> oldValue = was != nullptr ? was->value : std::nullopt;
      if (oldValue == item.value) return;
      change["kind"] = "value";
      if (oldValue) change["old"] = *oldValue;
      if (item.value) change["new"] = *item.value;
      change["line"] = item.path + ": " + showValue(oldValue, item.single) + " -> " +
                       showValue(item.value, item.single);
    }
    add(item.readAt, std::move(change));
  }

  // Inside an entry that the document cannot name: no file holds it, so the change from the
  // record as loaded is reported once, as such.
  void unwritten(const ListedItem& item) {
    const ListedItem* was = wasRead(item.path);
    if (item.kind == ListedItem::Kind::kEntry) {
      // An entry that was there before has no line of its own; changes inside it are caught below.
      // For a new one, unwrittenEntry_ makes run pass over its members. The changes are pushed
      // without add, as they have no place in the file to mark as covered.
      if (was != nullptr) return;
      unwrittenEntry_ = item.path;
      changes_.push_back(
          {{"key", item.path},
           {"kind", "entry"},
           {"written", false},
           {"line", item.path +
                        ": entry inserted, but RankOptions has no name for its rank, so it is "
                        "not written"}});
      return;
    }
    const bool changed = item.kind == ListedItem::Kind::kList
                             ? (was != nullptr ? was->size : 0) != item.size
                             : (was != nullptr ? was->value : std::nullopt) != item.value;
    const std::string entry = item.path.substr(0, item.path.find(']') + 1);
    if (!changed || !unwrittenChanged_.insert(entry).second) return;
    changes_.push_back(
        {{"key", entry},
         {"kind", "entry"},
         {"written", false},
         {"line", entry + ": changed, but RankOptions has no name for its rank, so the change is "
                          "not written"}});
  }

  // What no change above covers: each member of the file, at the highest level, that the
  // written document does not hold as it stands (the fields compared above aside).
  void removed(const Json& inFile, const Json& at, const std::string& path) {
    const std::string key = at.dump();
    // A covered or compared place was dealt with by the first pass, so neither it nor anything
    // below it is looked at again.
    if (covered_.count(key) != 0 || compared_.count(key) != 0) return;
    const Json* now = lookUp(written_, at);
    // Where listed items lie inside, the items were compared one by one; a container of
    // another kind than the written one is one difference.
    const bool written = now != nullptr && !now->is_null();
    // An array belongs where a list is listed, an object elsewhere. An array in the place of a
    // section, or an object in that of a list, fails this test and is reported whole.
    const bool kindAsListed = inFile.is_array() == (lists_.count(key) != 0);
    // Goes down when listed items lie inside, even if the written document has nothing here: the
    // listed members were compared already, so just the others remain to be found. Any other
    // container is treated as one value.
    if (inFile.is_structured() && enclosing_.count(key) != 0 && kindAsListed &&
        (!written || now->type() == inFile.type())) {
      if (inFile.is_object()) {
        for (const auto& member : inFile.items()) {
          Json inner = at;
          inner.push_back(member.key());
          removed(member.value(), inner, path.empty() ? member.key() : path + "." + member.key());
        }
      } else {
        for (std::size_t i = 0; i < inFile.size(); ++i) {
          Json inner = at;
          inner.push_back(i);
          removed(inFile[i], inner, path + "[" + std::to_string(i) + "]");
        }
      }
      return;
    }
    // No field describes this member, so there is no float precision to allow for and numbers must
    // match exactly.
    if (now != nullptr && sameValue(inFile, *now, false)) return;
    // A general reason first. A note from the load for exactly this place replaces it; notes for
    // places above or below do not count.
    std::string why = stopped_ ? "not read: the load stopped before it" : "not carried";
    for (const Json& note : notCarried_) {
      if (note["at"] == at) why = "not carried: " + reasonText(note.value("reason", std::string()));
    }
    // "written" is true since the written document itself shows this difference, unlike the
    // changes reported by unwritten.
    Json change = {{"key", path}, {"kind", "removed"}, {"written", true}, {"old", inFile}};
    change["line"] = (path.empty() ? std::string("(the document)") : path) + ": " + brief(&inFile) +
                     " -> " + (now != nullptr ? brief(now) : "absent") + " (" + why + ")";
    changes_.push_back(std::move(change));
  }

  static std::string reasonText(const std::string& reason) {
    if (reason == kUnknownMember) return "not a member the record knows";
    if (reason == kNoRank) return "it names no rank of RankOptions";
    if (reason == kOtherName) return "read into an entry written under another name";
    if (reason == kNotAnObject) return "not an object";
    // The remaining reasons are explained in full by the "line" of the load report's own note.
    return "see above";
  }

  const Json& file_;
  // Stays empty unless the load stopped, so the comparisons with item paths then find no match.
  std::string stoppedAt_;
  bool stopped_;
  const Json& notCarried_;
  std::map<std::string, const ListedItem*> old_;
  const Json& written_;
  Json changes_ = Json::array();
  std::string entry_;  // an entry the file does not hold, with what it started from
  std::map<std::string, const ListedItem*> baseline_;
  std::string unwrittenEntry_;
  std::set<std::string> unwrittenChanged_;
  // Paths as the dump of their keys and indices: of a change, of a compared field, and of
  // what holds a listed item (sections, entries, lists, elements).
  std::set<std::string> covered_, compared_, enclosing_, lists_;
};

}  // namespace

Json diffWithFile(const Json& file, const Json& loaded, const Listing& asRead, const Listing& after,
                  const Json& written) {
  const std::string state = loaded.value("state", std::string());
  // These three states leave no parsed document behind. A stopped load does leave one and is
  // compared like a complete load.
  if (state != "missing" && state != "unreadable" && state != "invalid") {
    return FileDiff(file, loaded, asRead, written).run(after);
  }
  // No document to compare with: said once, and the fields compared with the defaults.
  Json changes = Json::array();
  changes.push_back({{"key", ""},
                     {"kind", "document"},
                     {"written", true},
                     {"line", std::string("(the document): ") +
                                  (state == "missing"      ? "absent"
                                   : state == "unreadable" ? "cannot be opened"
                                                           : "not JSON") +
                                  " -> written from the defaults, with the changes below"}});
  // Nothing was read, so asRead describes the defaults and the plain comparison of listings gives
  // the changes below the document's line.
  for (Json& change : diffListings(asRead, after)) changes.push_back(std::move(change));
  return changes;
}

Json loadAndExplain(const std::string& path, InspectSettings& record, Json& document) {
  // The shape depends on the record type and not on the file, so it is built at the first call and
  // kept for later ones.
  static const Listing shape = shapeOfInspect();
  return loadDocument(
      path, kInspectSettingsFileName, record, document, readInspectSettingsFile,
      [](paramtrans::settings::FieldReader& io, InspectSettings& s) { mapInspectSettings(io, s); },
      shape, "is not read and takes its default");
}

Json loadAndExplain(const std::string& path, LearnSettings& record, Json& document) {
  static const Listing shape = shapeOfLearn();
  // The shared loader gets what differs for this record: its file name, reader, mapping and shape,
  // and the words for what happens to members after a stop, as these settings have no defaults to
  // fall back on.
  return loadDocument(
      path, kLearnSettingsFileName, record, document, readLearnSettingsFile,
      [](paramtrans::settings::FieldReader& io, LearnSettings& s) { mapLearnSettings(io, s); },
      shape, "is not read and, as the learn settings have no defaults, not written");
}

}  // namespace paramtrans::explain
