/*
 * Loads a settings document into its record and explains the outcome: how far the load got, and
 * which members of the file are not carried over as they stand. The record is first read through
 * the store's reader, then the same file is parsed again as plain JSON, which tells a broken file
 * from a refused member. That JSON is walked beside the key paths listed from a default record,
 * with the loaded ranks deciding which entry keys count. A missing, unreadable or unparsable file
 * returns before the walk, with its state and one line of text.
 */
#include "explain/documents/documentLoad.h"

#include <exception>
#include <map>
#include <set>

#include "explain/documents/settingsExplain.h"
#include "files/fileSystem.h"
#include "jsonio/jsonFile.h"
#include "settings/inspect/InspectSettings.h"
#include "settings/inspect/inspectSettingsFields.h"
#include "settings/learn/LearnSettings.h"
#include "settings/learn/learnSettingsFields.h"
#include "store/settingsStore.h"
#include "text/keyPath.h"

namespace paramtrans::explain {

using jsonio::loadJsonFile;
using settings::InspectSettings;
using settings::LearnSettings;
using settings::mapInspectSettings;
using settings::mapLearnSettings;
using settings::RankOptions;
using store::inspectSettingsPath;
using store::kInspectSettingsFileName;
using store::kLearnSettingsFileName;
using store::learnSettingsPath;
using store::readInspectSettingsFile;
using store::readLearnSettingsFile;

namespace {

using paramtrans::text::joinKeyPath;

// Maps a default record in shape mode, so the result follows from the field list alone and not
// from what a file holds.
template <class Settings, class Map>
Listing shapeOf(Map map) {
  Listing listing;
  FieldLister io(listing, FieldLister::Mode::kShape);
  map(io, Settings{});
  return listing;
}

// The key paths a document can hold, from the shape listing of its record.
struct KeyPaths {
  // Keyed by read path in the shape's spelling, where "*" stands for an entry key and "[*]" for an
  // element index. A path from a file has to be put into that spelling before it is looked up
  // here.
  std::set<std::string> leaves, writeOnly, lists, entries, sections;
  std::map<std::string, std::string> writtenAs;  // a section read under one name, written under
  std::map<std::string, std::string> readAs;     // another, both ways

  explicit KeyPaths(const Listing& listing) {
    for (const ListedItem& item : listing) {
      const std::string& p = item.readPath;
      if (item.path != p) {
        // Keeps just the first segment, so a rename is known by its top-level section: read "A.x"
        // and written "B.x" give A to B in writtenAs and B to A in readAs. Further fields of the
        // same section emplace the same pair, which changes nothing.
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
      // Each prefix that ends before a dot is a section: "D.criterions.*.nick[*].begin" adds "D",
      // "D.criterions", "D.criterions.*" and "D.criterions.*.nick[*]".
      for (std::size_t dot = p.find('.'); dot != std::string::npos; dot = p.find('.', dot + 1)) {
        sections.insert(p.substr(0, dot));
      }
    }
  }
};

// The members of a document that no record field takes as they stand ("notCarried"), and the
// sections that are read under one name and written under another ("renamed").
class NotCarriedWalk {
 public:
  // Holds references to shape and out and the pointer ranks, so these must outlive the walk. With
  // null ranks, any key of a keyed map counts as naming no rank.
  NotCarriedWalk(const KeyPaths& shape, const RankOptions* ranks, std::string file,
                 DocumentLoad& out)
      : shape_(shape), ranks_(ranks), file_(std::move(file)), out_(out) {}

  // Takes one place in three forms: path as the file spells it, for messages; shapePath as the
  // shape spells it, for lookups; at as separate steps. File path "D.criterions.default.nick[0]"
  // goes with shape path "D.criterions.*.nick[*]".
  void walk(const Json& object, const std::string& path, const std::string& shapePath,
            const KeyPath& at) {
    for (const auto& member : object.items()) {
      const std::string& key = member.key();
      const Json& value = member.value();
      const std::string p = joinKeyPath(path, key);
      KeyPath a = at;
      // The key goes in as one step, so a key with a dot in it stays whole here, which the joined
      // text in p cannot show.
      a.emplace_back(key);
      std::string sp = joinKeyPath(shapePath, key);
      // Tested before the sets below, because entry keys are free names that the shape holds only
      // as "*".
      if (shape_.entries.count(joinKeyPath(shapePath, "*")) != 0) {
        if (ranks_ == nullptr || ranks_->count(key) == 0) {
          note(p, a, NotCarriedReason::kNoRank,
               "names no rank of RankOptions; it is not read and not carried");
          continue;
        }
        const auto rank = ranks_->find(key);
        // Names may share a rank, and the writer uses one of them. If "a" and "b" both have rank 1
        // and entryKey gives "a", the member "a" is walked, while "b" is noted and its contents
        // are skipped.
        const std::string name = entryKey(*ranks_, rank->second);
        if (name != key) {
          note(p, a, NotCarriedReason::kOtherName,
               "is read into the entry of rank " + std::to_string(rank->second) +
                   ", which is written " +
                   (name.front() == '[' ? std::string("under no name (so not at all)")
                                        : "as \"" + name + "\""));
          continue;
        }
        sp = joinKeyPath(shapePath, "*");
      }
      // A known field gets no note, whatever its value: only names are judged here, and a value of
      // the wrong type is a matter for the load itself.
      if (shape_.leaves.count(sp) != 0) continue;
      if (shape_.writeOnly.count(sp) != 0) {
        note(p, a, NotCarriedReason::kNeverRead,
             "is written but never read; the loaded value is not carried");
      } else if (shape_.lists.count(sp) != 0) {
        if (!value.is_array() || value.empty()) {
          note(p, a, NotCarriedReason::kNotAList,
               "is not a non-empty array; it is not read and the list keeps its default elements");
          continue;
        }
        // Elements are judged one by one, so a note names the index it is about and the objects
        // beside it are still walked.
        for (std::size_t index = 0; index < value.size(); ++index) {
          const std::string elementPath = p + paramtrans::text::indexKey(index);
          KeyPath elementAt = a;
          elementAt.emplace_back(index);
          if (value[index].is_object()) {
            walk(value[index], elementPath, sp + "[*]", elementAt);
          } else {
            note(elementPath, elementAt, NotCarriedReason::kNotAnObject,
                 std::string("is ") + describeType(value[index]) +
                     ", not an object; it is read as an element with the element defaults");
          }
        }
      } else if (shape_.sections.count(sp) != 0) {
        if (!value.is_object()) {
          notAnObject(p, a, value);
          continue;
        }
        // The keys of writtenAs are top-level names, so a deeper section finds nothing here. A
        // renamed section is still walked below, as its unknown members need notes of their own.
        const auto renamed = shape_.writtenAs.find(sp);
        if (renamed != shape_.writtenAs.end()) {
          const std::string as = joinKeyPath(path, renamed->second);
          out_.renamed.push_back({p, as,
                                  file_ + ": \"" + p + "\" is read and written as \"" + as +
                                      "\", a name that is not read: a document written here and "
                                      "loaded again has none of its values"});
        }
        walk(value, p, sp, a);
      } else if (const auto read = shape_.readAs.find(sp); read != shape_.readAs.end()) {
        if (!value.is_object()) {
          notAnObject(p, a, value);
          continue;
        }
        // contains has to come first: operator[] on a const object must not be given a key the
        // object lacks.
        const bool hasRead = object.contains(read->second) && object[read->second].is_object();
        note(p, a, NotCarriedReason::kNotRead,
             "is the name it is written under, and its values are not read: they are read from \"" +
                 joinKeyPath(path, read->second) + "\"" +
                 (hasRead ? std::string(", which this document also holds")
                          : std::string(", which this document lacks (a folder translated in "
                                        "place before?)")));
        // Walked by the shape of the name it is read under, so members unknown there get their own
        // notes, while its known fields are covered by the one note above.
        walk(value, p, joinKeyPath(shapePath, read->second), a);
      } else {
        note(p, a, NotCarriedReason::kUnknownMember,
             "is not a member the record knows; it is not carried into the written document");
      }
    }
  }

 private:
  void notAnObject(const std::string& p, const KeyPath& a, const Json& value) {
    note(p, a, NotCarriedReason::kNotAnObject,
         std::string("is ") + describeType(value) + ", not an object; nothing in it is read");
  }

  void note(const std::string& key, const KeyPath& at, NotCarriedReason reason,
            const std::string& what) {
    out_.notCarried.push_back({key, at, reason, file_ + ": \"" + key + "\" " + what});
  }

  const KeyPaths& shape_;
  const RankOptions* ranks_;
  std::string file_;
  DocumentLoad& out_;
};

// Points into the record, so the ranks are those it holds after the load, and the pointer lasts as
// long as the record does.
const RankOptions* ranksOf(const InspectSettings& s) {
  return &s.rankOptions;
}
const RankOptions* ranksOf(const LearnSettings&) {
  return nullptr;
}

// Settles the state in a fixed order: missing, unreadable, invalid, then loaded or stopped. An
// error from readFile may come from broken JSON or from a refused member; only when the second
// parse succeeds is it taken as a stop at a member.
template <class Record, class ReadFile, class Map>
DocumentLoad loadDocument(const std::string& path, const char* file, Record& record, Json& document,
                          ReadFile readFile, Map map, const Listing& shapeListing,
                          const char* afterStop) {
  DocumentLoad out;
  out.file = file;
  out.path = paramtrans::files::systemPath(path);
  const std::string& shown = out.path;
  document = Json();
  const std::string name = std::string(file);
  if (!paramtrans::files::pathStatus(path).exists) {
    out.state = LoadState::kMissing;
    out.line = name + ": not found at " + shown + "; the defaults are used";
    return out;
  }
  std::string error;
  bool opened = false;
  try {
    // The probe comes first so that the reader, which logs a file it cannot open, is not called
    // for one. An exception is kept as text for now, since its cause is settled by the parse
    // below.
    opened = readable(path) && readFile(path, record);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (error.empty() && !opened) {
    out.state = LoadState::kUnreadable;
    out.line = name + ": cannot be opened at " + shown + "; the defaults are used";
    return out;
  }
  try {
    loadJsonFile(path.c_str(), document);
  } catch (const std::exception& e) {
    // Set back to null, so a failed parse leaves no part of a document for the caller to compare
    // with.
    document = Json();
    out.state = LoadState::kInvalid;
    out.error = e.what();
    const std::string what = e.what();
    // Bad syntax and too deep nesting both end in this catch, so the message text is what tells
    // them apart.
    const std::string tooDeep = paramtrans::jsonio::tooDeepNestingWords();
    out.line = name + ": is " +
               (what.find(tooDeep) != std::string::npos ? tooDeep : "not valid JSON") +
               ", nothing of it is read (" + what + ")";
    return out;
  }
  if (error.empty()) {
    out.state = LoadState::kLoaded;
    out.line = name + ": loaded from " + shown;
  } else {
    // Read again over a scratch record, noting each member's key path as it is read.
    Record scratch;
    // The mapping is expected to throw again at the same member, leaving its path in last. That
    // exception is dropped because error already holds the text, and the scratch record keeps
    // record as the first read left it.
    std::string last;
    try {
      paramtrans::settings::FieldReader io(document, &last);
      map(io, scratch);
    } catch (const std::exception&) {
    }
    out.state = LoadState::kStopped;
    out.stoppedAt = last;
    out.error = error;
    out.line = name + ": load stopped at \"" + last + "\": " + error +
               "; what was read before it is kept, every member after it " + afterStop;
  }
  // Reached by loaded and stopped documents alike: after a stop, the members are still judged by
  // name, with the ranks the record has by then.
  const KeyPaths shape(shapeListing);
  NotCarriedWalk walk(shape, ranksOf(record), name, out);
  if (document.is_object()) {
    walk.walk(document, "", "", KeyPath());
  } else {
    out.notCarried.push_back({"", KeyPath(), NotCarriedReason::kNotAnObject,
                              name + ": the document is " + describeType(document) +
                                  ", not an object; nothing of it is read"});
  }
  return out;
}

}  // namespace

// Reads the whole file and drops the text, since a file that exists may still fail to open.
bool readable(const std::string& path) {
  std::string text;
  return readText(path, text);
}

bool readText(const std::string& path, std::string& text) {
  // A missing file ends here, with text untouched.
  if (!paramtrans::files::pathStatus(path).exists) return false;
  // The probe's own failures are no failures of a translation: a collector of its own keeps
  // them from the caller's.
  const paramtrans::files::FileFailureCollector probe;
  return paramtrans::files::readWholeFile(path, text);
}

DocumentLoad loadAndExplain(const std::string& path, InspectSettings& record, Json& document) {
  // Built on the first call and kept, as the shape is the same whichever file is loaded.
  static const Listing shape = shapeOf<InspectSettings>(
      [](FieldLister& io, const InspectSettings& s) { mapInspectSettings(io, s); });
  return loadDocument(
      path, kInspectSettingsFileName, record, document, readInspectSettingsFile,
      [](paramtrans::settings::FieldReader& io, InspectSettings& s) { mapInspectSettings(io, s); },
      shape, "is not read and takes its default");
}

DocumentLoad loadAndExplain(const std::string& path, LearnSettings& record, Json& document) {
  static const Listing shape = shapeOf<LearnSettings>(
      [](FieldLister& io, const LearnSettings& s) { mapLearnSettings(io, s); });
  return loadDocument(
      path, kLearnSettingsFileName, record, document, readLearnSettingsFile,
      [](paramtrans::settings::FieldReader& io, LearnSettings& s) { mapLearnSettings(io, s); },
      shape, "is not read and, as the learn settings have no defaults, not written");
}

SettingsFolder loadFolderAndExplain(const std::string& settingsDir,
                                    std::vector<DocumentLoad>& documents) {
  SettingsFolder folder;
  // A failed load still appends its entry, so the inspect entry stays directly before the learn
  // entry.
  documents.push_back(
      loadAndExplain(inspectSettingsPath(settingsDir.c_str()), folder.inspect, folder.inspectFile));
  documents.push_back(
      loadAndExplain(learnSettingsPath(settingsDir.c_str()), folder.learn, folder.learnFile));
  return folder;
}

}  // namespace paramtrans::explain
