#include "explain/settingsExplain.h"

#include <exception>
#include <map>
#include <set>

#include "jsonio/fileSystem.h"
#include "jsonio/jsonFile.h"
#include "settings/inspect/InspectSettings.h"
#include "settings/inspect/inspectSettingsFields.h"
#include "settings/learn/LearnSettings.h"
#include "settings/learn/learnSettingsFields.h"
#include "store/settingsStore.h"

namespace explain {

namespace {

template <class Settings, class Map>
Listing listWith(const Settings& settings, FieldLister::Mode mode, Map map) {
  Listing listing;
  FieldLister io(listing, mode);
  map(io, settings);
  return listing;
}

Listing shapeOfInspect() {
  return listWith(InspectSettings{}, FieldLister::Mode::kShape,
                  [](FieldLister& io, const InspectSettings& s) { mapInspectSettings(io, s); });
}

Listing shapeOfLearn() {
  return listWith(LearnSettings{}, FieldLister::Mode::kShape,
                  [](FieldLister& io, const LearnSettings& s) { mapLearnSettings(io, s); });
}

std::map<std::string, const ListedItem*> indexByPath(const Listing& listing) {
  std::map<std::string, const ListedItem*> index;
  for (const ListedItem& item : listing) index.emplace(item.path, &item);
  return index;
}

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool isInside(const std::string& path, const std::string& parent) {
  return path.size() > parent.size() && startsWith(path, parent) &&
         (path[parent.size()] == '.' || path[parent.size()] == '[');
}

std::string elements(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " element" : " elements");
}

// The key paths a document can hold, from the shape listing of its record.
struct Shape {
  std::set<std::string> leaves, writeOnly, lists, entries, sections;

  explicit Shape(const Listing& listing) {
    for (const ListedItem& item : listing) {
      const std::string& p = item.readPath;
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
      for (std::size_t dot = p.find('.'); dot != std::string::npos; dot = p.find('.', dot + 1)) {
        sections.insert(p.substr(0, dot));
      }
    }
  }
};

std::string join(const std::string& prefix, const std::string& key) {
  return prefix.empty() ? key : prefix + "." + key;
}

class NotCarriedWalk {
 public:
  NotCarriedWalk(const Shape& shape, const RankOptions* ranks, std::string file, Json& out)
      : shape_(shape), ranks_(ranks), file_(std::move(file)), out_(out) {}

  void walk(const Json& object, const std::string& path, const std::string& shapePath) {
    for (const auto& member : object.items()) {
      const std::string& key = member.key();
      const Json& value = member.value();
      const std::string p = join(path, key);
      std::string sp = join(shapePath, key);
      if (shape_.entries.count(join(shapePath, "*")) != 0) {
        if (ranks_ == nullptr || ranks_->count(key) == 0) {
          note(p, "names no rank of RankOptions; it is not read and not carried");
          continue;
        }
        sp = join(shapePath, "*");
      }
      if (shape_.leaves.count(sp) != 0) continue;
      if (shape_.writeOnly.count(sp) != 0) {
        note(p, "is written but never read; the loaded value is not carried");
      } else if (shape_.lists.count(sp) != 0) {
        if (!value.is_array() || value.empty()) {
          note(p, "is not a non-empty array; it is not read and the list keeps its elements");
          continue;
        }
        std::size_t index = 0;
        for (const Json& element : value) {
          const std::string at = p + "[" + std::to_string(index++) + "]";
          if (element.is_object()) walk(element, at, sp + "[*]");
        }
      } else if (shape_.sections.count(sp) != 0) {
        if (value.is_object()) {
          walk(value, p, sp);
        } else {
          note(p,
               std::string("is ") + describeType(value) + ", not an object; nothing in it is read");
        }
      } else {
        note(p, "is not a member the record knows; it is not carried into the written document");
      }
    }
  }

 private:
  void note(const std::string& key, const std::string& what) {
    out_.push_back({{"key", key}, {"line", file_ + ": \"" + key + "\" " + what}});
  }

  const Shape& shape_;
  const RankOptions* ranks_;
  std::string file_;
  Json& out_;
};

const RankOptions* ranksOf(const InspectSettings& s) {
  return &s.rankOptions;
}
const RankOptions* ranksOf(const LearnSettings&) {
  return nullptr;
}

template <class Record, class ReadFile, class Map>
Json loadDocument(const std::string& path, const char* file, Record& record, ReadFile readFile,
                  Map map, const Listing& shapeListing) {
  const std::string shown = paramtrans::jsonio::systemPath(path);
  Json out = {{"file", file}, {"path", shown}, {"notCarried", Json::array()}};
  const std::string name = std::string(file);
  if (!paramtrans::jsonio::pathStatus(path).exists) {
    out["state"] = "missing";
    out["line"] = name + ": not found at " + shown + "; the defaults are used";
    return out;
  }
  std::string error;
  bool opened = false;
  try {
    opened = readFile(path, record);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (error.empty() && !opened) {
    out["state"] = "unreadable";
    out["line"] = name + ": cannot be opened at " + shown + "; the defaults are used";
    return out;
  }
  Json document;
  try {
    loadJsonFile(path.c_str(), document);
  } catch (const std::exception& e) {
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
    try {
      fieldio::FieldReader io(document, &last);
      map(io, scratch);
    } catch (const std::exception&) {
    }
    out["state"] = "stopped";
    out["stoppedAt"] = last;
    out["error"] = error;
    out["line"] = name + ": load stopped at \"" + last + "\": " + error +
                  "; what was read before it is kept, every member after it keeps its value";
  }
  const Shape shape(shapeListing);
  NotCarriedWalk walk(shape, ranksOf(record), name, out["notCarried"]);
  if (document.is_object()) {
    walk.walk(document, "", "");
  } else {
    out["notCarried"].push_back({{"key", ""},
                                 {"line", name + ": the document is " + describeType(document) +
                                              ", not an object; nothing of it is read"}});
  }
  return out;
}

}  // namespace

const char* describeType(const Json& value) {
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

Listing listFields(const InspectSettings& settings) {
  return listWith(settings, FieldLister::Mode::kValues,
                  [](FieldLister& io, const InspectSettings& s) { mapInspectSettings(io, s); });
}

Listing listFields(const LearnSettings& settings) {
  return listWith(settings, FieldLister::Mode::kValues,
                  [](FieldLister& io, const LearnSettings& s) { mapLearnSettings(io, s); });
}

std::optional<Json> listedValue(const Listing& listing, const std::string& path) {
  for (const ListedItem& item : listing) {
    if (item.path == path) return item.value;
  }
  return std::nullopt;
}

std::string showValue(const std::optional<Json>& value) {
  return value ? value->dump() : "absent";
}

Json diffListings(const Listing& before, const Listing& after) {
  const auto old = indexByPath(before);
  Json changes = Json::array();
  std::map<std::string, const ListedItem*> baseline;  // of the entry inserted last
  std::string insertedEntry;
  std::string unwrittenEntry;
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
    if (!unwrittenEntry.empty() && isInside(item.path, unwrittenEntry)) continue;
    const ListedItem* was = previous(item.path);
    if (!item.written && item.kind != ListedItem::Kind::kEntry) {
      // A change inside an entry that the document cannot name is reported once, as such.
      const bool changed = item.kind == ListedItem::Kind::kList
                               ? (was != nullptr ? was->size : 0) != item.size
                               : (was != nullptr ? was->value : std::nullopt) != item.value;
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
        insertedEntry = item.path;
        baseline = indexByPath(item.baseline);
        break;
      case ListedItem::Kind::kList: {
        const std::size_t oldSize = was != nullptr ? was->size : 0;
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
        if (oldValue == item.value) continue;
        change["kind"] = "value";
        if (oldValue) change["old"] = *oldValue;
        if (item.value) change["new"] = *item.value;
        change["line"] = item.path + ": " + showValue(oldValue) + " -> " + showValue(item.value);
        break;
      }
    }
    changes.push_back(std::move(change));
  }
  return changes;
}

Json loadAndExplain(const std::string& path, InspectSettings& record) {
  static const Listing shape = shapeOfInspect();
  return loadDocument(
      path, kInspectSettingsFileName, record, readInspectSettingsFile,
      [](fieldio::FieldReader& io, InspectSettings& s) { mapInspectSettings(io, s); }, shape);
}

Json loadAndExplain(const std::string& path, LearnSettings& record) {
  static const Listing shape = shapeOfLearn();
  return loadDocument(
      path, kLearnSettingsFileName, record, readLearnSettingsFile,
      [](fieldio::FieldReader& io, LearnSettings& s) { mapLearnSettings(io, s); }, shape);
}

}  // namespace explain
