#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "settings/fieldIo.h"
#include "settings/inspect/criterionFields.h"
#include "text/keyPath.h"

// One more visitor of the records' one field lists (the protocol of settings/fieldIo.h), for
// `paramtrans --explain`: FieldLister lists every field of a record as its key path and
// written JSON value, the items of a keyed map (the criterion entries) by document key (or
// "[rank r]" for one that is not written) and the list elements by index. In shape mode it
// lists what a document can hold instead: one item "criterions.*" and one element "list[*]"
// each. In compared-values mode it lists the values only as a comparison with another listing
// reads them (kind, path, value, size, written): no read paths, document positions nor entry
// baselines. (Where a read stopped is told by paramtrans::settings::FieldReader itself.)

namespace paramtrans::explain {

using settings::RankOptions;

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

// A member read again by the rule of a field of kind Field, in written form. An emptied rank
// table is written as no "RankOptions": null here.
template <typename Field>
std::optional<Json> rereadAs(const Json& member) {
  Field field{};
  paramtrans::settings::FieldRule<Field>::read(member, field);
  if (paramtrans::settings::FieldRule<Field>::present(field))
    return paramtrans::settings::FieldRule<Field>::write(field);
  if constexpr (std::is_same_v<Field, RankOptions>) return Json();
  return std::nullopt;
}

std::optional<Json> rereadAsSwitch(const Json& member);

using Listing = std::vector<ListedItem>;

// What an entry whose rank has no name is listed as.
inline std::string unwrittenEntryKey(std::int32_t rank) {
  return "[rank " + std::to_string(rank) + "]";
}

class FieldLister {
 public:
  enum class Mode { kValues, kComparedValues, kShape };

  FieldLister(Listing& out, Mode mode) : out_(&out), mode_(mode) {}
  FieldLister(const FieldLister& parent, const std::string& key, const std::string& readKey,
              bool written = true)
      : out_(parent.out_),
        mode_(parent.mode_),
        prefix_(parent.path(key)),
        readPrefix_(parent.placed() ? parent.readPath(readKey) : std::string()),
        at_(parent.placed() ? parent.at(key) : Json::array()),
        readAt_(parent.placed() ? parent.readAt(readKey) : Json::array()),
        written_(parent.written_ && written) {}
  FieldLister(Listing& out, const FieldLister& parent, const std::string& key)
      : out_(&out),
        mode_(parent.mode_),
        prefix_(parent.path(key)),
        readPrefix_(parent.readPath(key)),
        at_(parent.at(key)),
        readAt_(parent.readAt(key)),
        written_(parent.written_) {}

  template <typename Field>
  void field(const char* key, const Field& value) {
    add(key, value, true);
  }
  void floatSwitch(const char* key, const std::optional<bool>& value) {
    add(key, value, true).reread = &rereadAsSwitch;
  }
  template <typename Field>
  void writeOnly(const char* key, const Field& value) {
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

  template <class Element, class NewElement, class MapElement>
  void list(const char* key, const std::vector<Element>& list, NewElement newElement,
            MapElement mapElement) {
    ListedItem& item = push(ListedItem::Kind::kList, key);
    FieldLister inner(*this, key, key);
    if (mode_ == Mode::kShape) {
      const Element element = newElement();
      FieldLister elementIo(inner, "[*]", "[*]");
      mapElement(elementIo, element);
      return;
    }
    item.size = list.size();
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string index = paramtrans::text::indexKey(i);
      FieldLister elementIo(inner, index, index);
      mapElement(elementIo, list[i]);
    }
  }

  // Each item with its new-value defaults listed under it as its baseline.
  template <class Mapping, class MapValue>
  void keyedMap(const char* key, const Mapping& mapping, MapValue mapValue) {
    FieldLister inner(*this, key, key);
    const auto listItem = [&](const std::string& itemKey, bool written, const auto& value) {
      ListedItem& item = inner.push(ListedItem::Kind::kEntry, itemKey);
      item.written = item.written && written;
      if (placed()) {
        const auto fresh = Mapping::newValue();
        FieldLister defaults(item.baseline, inner, itemKey);
        mapValue(defaults, fresh);
      }
      FieldLister valueIo(inner, itemKey, itemKey, written);
      mapValue(valueIo, value);
    };
    if (mode_ == Mode::kShape) {
      listItem("*", true, Mapping::newValue());
      return;
    }
    mapping.forEachItem([&](const std::string* name, const auto& itemKey, const auto& value) {
      listItem(name != nullptr ? *name : unwrittenEntryKey(itemKey), name != nullptr, value);
    });
  }

  std::string path(const std::string& key) const {
    return paramtrans::text::joinKeyPath(prefix_, key);
  }
  std::string readPath(const std::string& key) const {
    return paramtrans::text::joinKeyPath(readPrefix_, key);
  }
  Json at(const std::string& key) const { return extend(at_, key); }
  Json readAt(const std::string& key) const { return extend(readAt_, key); }
  Mode mode() const { return mode_; }
  // Whether items get their read paths, document positions and entry baselines.
  bool placed() const { return mode_ != Mode::kComparedValues; }
  bool written() const { return written_; }
  Listing& out() const { return *out_; }

  ListedItem& push(ListedItem::Kind kind, const std::string& key) {
    ListedItem item;
    item.kind = kind;
    item.path = path(key);
    if (placed()) {
      item.readPath = readPath(key);
      item.at = at(key);
      item.readAt = readAt(key);
    }
    item.written = written_;
    out_->push_back(std::move(item));
    return out_->back();
  }

 private:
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

  template <typename Field>
  ListedItem& add(const char* key, const Field& value, bool read) {
    using OptionalFloatPair = std::optional<std::pair<float, float>>;
    ListedItem& item = push(ListedItem::Kind::kField, key);
    item.read = read;
    item.single =
        std::is_same_v<Field, std::optional<float>> || std::is_same_v<Field, OptionalFloatPair>;
    // A pair of floats is never read.
    if constexpr (!std::is_same_v<Field, OptionalFloatPair>) {
      if (read) item.reread = &rereadAs<Field>;
    }
    if (paramtrans::settings::FieldRule<Field>::present(value)) {
      item.value = paramtrans::settings::FieldRule<Field>::write(value);
    }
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

// Names an entry as the writer does: its rank's first name, or "[rank r]" when it has none (such
// an entry is not written).
std::string entryKey(const RankOptions& ranks, std::int32_t rank);

}  // namespace paramtrans::explain
