#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "settings/fieldIo.h"
#include "settings/inspect/criteria.h"

// A third visitor for the records' one field lists (mapInspectSettings, mapLearnSettings and
// the criterion entries), for `paramtrans --explain`: FieldLister lists every field of a record
// as its key path and written JSON value, the criterion entries by rank name and the list
// elements by index. In shape mode it lists what a document can hold instead: one entry
// "criterions.*" and one element "list[*]" each. Its overloads of mapRankOptions,
// mapCriterions and mapList sit beside it and are found by argument-dependent lookup from
// inside the field lists. (Where a read stopped is told by fieldio::FieldReader itself.)

namespace explain {

using Json = nlohmann::json;

struct ListedItem {
  enum class Kind { kField, kEntry, kList };
  Kind kind = Kind::kField;
  std::string path;         // as written, e.g. "LineDetector.criterions.default.nick[0].begin"
  std::string readPath;     // as read (a section may be read under another name)
  Json at = Json::array();  // path as its keys and indices, to look it up in a document
  Json readAt = Json::array();
  std::optional<Json> value;  // a present field's written form
  std::size_t size = 0;       // a list's element count
  bool read = true;           // false: written but never read
  bool written = true;        // false: inside a criterion entry whose rank has no name
  bool single = false;        // a 32-bit float (or a pair of them), written widened
  // What the field's reading rule makes of a member, in written form; nothing when the rule
  // takes nothing from it (a pair of another length); the rule's type error when it refuses it.
  std::optional<Json> (*reread)(const Json& member) = nullptr;
  std::vector<ListedItem> baseline;  // an entry's new-entry defaults, listed under its path
};

// The value at a path of keys and indices, or null when the document has none there.
const Json* lookUp(const Json& document, const Json& at);

template <typename T>
std::optional<Json> rereadAs(const Json& member) {
  if constexpr (std::is_same_v<T, std::pair<std::int32_t, std::int32_t>>) {
    const std::vector<std::int32_t> list = reading::int32List(member);
    if (list.size() != 2) return std::nullopt;
    return writing::value(std::make_pair(list[0], list[1]));
  } else {
    return writing::value(fieldio::Rule<T>::read(member));
  }
}

std::optional<Json> rereadAsSwitch(const Json& member);

using Listing = std::vector<ListedItem>;

class FieldLister {
 public:
  static constexpr bool kReading = false;
  enum class Mode { kValues, kShape };

  FieldLister(Listing& out, Mode mode) : out_(&out), mode_(mode) {}
  FieldLister(const FieldLister& parent, const std::string& key, const std::string& readKey,
              bool written = true)
      : out_(parent.out_),
        mode_(parent.mode_),
        prefix_(parent.path(key)),
        readPrefix_(parent.readPath(readKey)),
        at_(parent.at(key)),
        readAt_(parent.readAt(readKey)),
        written_(parent.written_ && written) {}
  FieldLister(Listing& out, const FieldLister& parent, const std::string& key)
      : out_(&out),
        mode_(parent.mode_),
        prefix_(parent.path(key)),
        readPrefix_(parent.readPath(key)),
        at_(parent.at(key)),
        readAt_(parent.readAt(key)),
        written_(parent.written_) {}

  template <typename T>
  void field(const char* key, const std::optional<T>& value) {
    add(key, value, true);
  }
  void floatSwitch(const char* key, const std::optional<bool>& value) {
    add(key, value, true).reread = &rereadAsSwitch;
  }
  template <typename T>
  void writeOnly(const char* key, const std::optional<T>& value) {
    add(key, value, false);
  }

  template <typename Fn>
  void section(const char* key, Fn&& fn) {
    FieldLister inner(*this, key, key);
    fn(inner);
  }
  template <typename Fn>
  void sectionAs(const char* readKey, const char* writeKey, Fn&& fn) {
    FieldLister inner(*this, writeKey, readKey);
    fn(inner);
  }

  std::string path(const std::string& key) const { return join(prefix_, key); }
  std::string readPath(const std::string& key) const { return join(readPrefix_, key); }
  Json at(const std::string& key) const { return extend(at_, key); }
  Json readAt(const std::string& key) const { return extend(readAt_, key); }
  Mode mode() const { return mode_; }
  bool written() const { return written_; }
  Listing& out() const { return *out_; }

  ListedItem& push(ListedItem::Kind kind, const std::string& key) {
    ListedItem item;
    item.kind = kind;
    item.path = path(key);
    item.readPath = readPath(key);
    item.at = at(key);
    item.readAt = readAt(key);
    item.written = written_;
    out_->push_back(std::move(item));
    return out_->back();
  }

 private:
  static std::string join(const std::string& prefix, const std::string& key) {
    if (prefix.empty()) return key;
    if (!key.empty() && key.front() == '[') return prefix + key;
    return prefix + "." + key;
  }

  // A key "[i]" is the index i; any other key is a member name.
  static Json extend(Json at, const std::string& key) {
    const bool index = key.size() > 2 && key.front() == '[' && key.back() == ']' &&
                       key.find_first_not_of("0123456789", 1) == key.size() - 1;
    if (index) {
      at.push_back(std::stoull(key.substr(1, key.size() - 2)));
    } else {
      at.push_back(key);
    }
    return at;
  }

  template <typename T>
  ListedItem& add(const char* key, const std::optional<T>& value, bool read) {
    ListedItem& item = push(ListedItem::Kind::kField, key);
    item.read = read;
    item.single = std::is_same_v<T, float> || std::is_same_v<T, std::pair<float, float>>;
    // A pair of floats is never read.
    if constexpr (!std::is_same_v<T, std::pair<float, float>>) {
      if (read) item.reread = &rereadAs<T>;
    }
    if (value) item.value = writing::value(*value);
    return item;
  }

  Listing* out_;
  Mode mode_;
  std::string prefix_;
  std::string readPrefix_;
  Json at_ = Json::array();
  Json readAt_ = Json::array();
  bool written_ = true;
};

// "RankOptions" as one field holding the whole table (absent when the table is empty); read
// again, a member gives the table it fills.
void mapRankOptions(FieldLister& io, const RankOptions& ranks);

// Names an entry as the writer does: its rank's first name, or "[rank r]" when it has none (such
// an entry is not written).
std::string entryKey(const RankOptions& ranks, std::int32_t rank);

template <class Entry>
void mapCriterions(FieldLister& io, const RankOptions& ranks, const CriterionMap<Entry>& map) {
  FieldLister criterions(io, "criterions", "criterions");
  const auto listEntry = [&](const std::string& key, bool written, const Entry& entry) {
    ListedItem& item = criterions.push(ListedItem::Kind::kEntry, key);
    item.written = item.written && written;
    const Entry fresh{};
    FieldLister defaults(item.baseline, criterions, key);
    mapCriterion(defaults, fresh);
    FieldLister inner(criterions, key, key, written);
    mapCriterion(inner, entry);
  };
  if (io.mode() == FieldLister::Mode::kShape) {
    listEntry("*", true, Entry{});
    return;
  }
  for (const auto& [rank, entry] : map) {
    const std::string key = entryKey(ranks, rank);
    listEntry(key, key.front() != '[', entry);
  }
}

template <class Element, class NewElement, class MapElement>
void mapList(FieldLister& io, const char* key, const std::vector<Element>& list,
             NewElement newElement, MapElement mapElement) {
  ListedItem& item = io.push(ListedItem::Kind::kList, key);
  FieldLister inner(io, key, key);
  if (io.mode() == FieldLister::Mode::kShape) {
    const Element element = newElement();
    FieldLister elementIo(inner, "[*]", "[*]");
    mapElement(elementIo, element);
    return;
  }
  item.size = list.size();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string index = "[" + std::to_string(i) + "]";
    FieldLister elementIo(inner, index, index);
    mapElement(elementIo, list[i]);
  }
}

}  // namespace explain
