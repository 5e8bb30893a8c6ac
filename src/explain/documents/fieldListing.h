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
// each. With a sink it hands each item on as it is made, looked up in a document, rather than
// holding them all. (Where a read stopped is told by paramtrans::settings::FieldReader itself.)

namespace paramtrans::explain {

using settings::RankOptions;

struct ListedItem {
  enum class Kind { kField, kEntry, kList };
  Kind kind = Kind::kField;
  std::string path;      // as written, e.g. "LineDetector.criterions.default.nick[0].begin"
  std::string readPath;  // as read (a section may be read under another name)
  // Of a listing against a document (FieldLister's compared document): the document's value at
  // the read path and at the written path, or null where it has none.
  const Json* inDocument = nullptr;
  const Json* underDocument = nullptr;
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

// The member key of an object, or the element "[i]" of an array, in value; null when value is
// null or holds nothing there.
const Json* stepInto(const Json* value, const std::string& key);
const Json* stepInto(const Json* value, std::size_t index);

class FieldLister;

// Takes a listing's items one at a time as they are made, instead of a Listing holding them all:
// from is the lister that made the item, whose document values (and those of its parents) are
// those that hold it. Neither outlives the call.
class ListingSink {
 public:
  virtual void take(const ListedItem& item, const FieldLister& from) = 0;
  // Whether the items of element index of the list at listPath are wanted without their paths
  // (the sink knows then where they are): their path and read path are empty.
  virtual bool valuesOnly(const std::string& /*listPath*/, std::size_t /*index*/) { return false; }

 protected:
  ~ListingSink() = default;
};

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

// The key an entry is listed under, given its rank's name as a keyed map's forEachItem tells it
// (null: none) and its rank.
inline std::string listedEntryKey(const std::string* name, std::int32_t rank) {
  return name != nullptr ? *name : unwrittenEntryKey(rank);
}

class FieldLister {
 public:
  enum class Mode { kValues, kShape };

  FieldLister(Listing& out, Mode mode) : out_(&out), mode_(mode) {}
  // Each item handed to sink as soon as it is made; document (may be null): the document each
  // item is looked up in, at its read and its written path (ListedItem::inDocument and
  // underDocument). out holds one item, the one being made; the last is handed on when the
  // lister goes (or at finish()).
  FieldLister(Listing& out, ListingSink& sink, const Json* document)
      : out_(&out),
        sink_(&sink),
        maker_(&lastMaker_),
        mode_(Mode::kValues),
        inDocument_(document),
        underDocument_(document) {}
  FieldLister(const FieldLister& parent, const std::string& key, const std::string& readKey,
              bool written = true)
      : out_(parent.out_),
        sink_(parent.sink_),
        maker_(parent.maker_),
        parent_(&parent),
        mode_(parent.mode_),
        prefix_(parent.path(key)),
        readPrefix_(parent.readPath(readKey)),
        inDocument_(stepInto(parent.inDocument_, readKey)),
        underDocument_(stepInto(parent.underDocument_, key)),
        written_(parent.written_ && written),
        bare_(parent.bare_) {}
  // The new-entry defaults of an entry, listed into out (a baseline) and never handed to a sink.
  FieldLister(Listing& out, const FieldLister& parent, const std::string& key)
      : out_(&out),
        mode_(parent.mode_),
        prefix_(parent.path(key)),
        readPrefix_(parent.readPath(key)),
        written_(parent.written_) {}
  // Element index of the list parent lists, its items without paths (ListingSink::valuesOnly).
  FieldLister(const FieldLister& parent, std::size_t index)
      : out_(parent.out_),
        sink_(parent.sink_),
        maker_(parent.maker_),
        parent_(&parent),
        mode_(parent.mode_),
        inDocument_(stepInto(parent.inDocument_, index)),
        underDocument_(stepInto(parent.underDocument_, index)),
        written_(parent.written_),
        bare_(true) {}
  FieldLister(const FieldLister&) = delete;
  FieldLister& operator=(const FieldLister&) = delete;
  // The item this lister made last is complete once it is done: handed to the sink.
  ~FieldLister() {
    if (maker_ != nullptr && *maker_ == this) finish();
  }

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
      if (sink_ != nullptr && !bare_ && sink_->valuesOnly(inner.prefix_, i)) {
        FieldLister elementIo(inner, i);
        mapElement(elementIo, list[i]);
        continue;
      }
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
      {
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
      listItem(listedEntryKey(name, itemKey), name != nullptr, value);
    });
  }

  std::string path(const std::string& key) const {
    return paramtrans::text::joinKeyPath(prefix_, key);
  }
  std::string readPath(const std::string& key) const {
    return paramtrans::text::joinKeyPath(readPrefix_, key);
  }
  Mode mode() const { return mode_; }
  bool written() const { return written_; }
  Listing& out() const { return *out_; }
  // The lister this one lists inside of (null at the top), and the compared document's values
  // at its read and written prefix.
  const FieldLister* parent() const { return parent_; }
  const Json* inDocument() const { return inDocument_; }
  const Json* underDocument() const { return underDocument_; }

  // Hands the last item made to the sink.
  void finish() {
    if (maker_ == nullptr || *maker_ == nullptr) return;
    const FieldLister& from = **maker_;
    *maker_ = nullptr;
    sink_->take(out_->front(), from);
  }

  ListedItem& push(ListedItem::Kind kind, const std::string& key) {
    if (maker_ == nullptr) {
      out_->emplace_back();
      return fill(out_->back(), kind, key);
    }
    // An item is complete once the next one begins: the one before goes to the sink first.
    // Each is made in the one room of out, its texts' room kept.
    finish();
    if (out_->empty()) out_->emplace_back();
    ListedItem& item = out_->front();
    std::string itemPath = std::move(item.path);
    std::string itemReadPath = std::move(item.readPath);
    item = ListedItem();
    item.path = std::move(itemPath);
    item.readPath = std::move(itemReadPath);
    *maker_ = this;
    return fill(item, kind, key);
  }

 private:
  ListedItem& fill(ListedItem& item, ListedItem::Kind kind, const std::string& key) {
    item.kind = kind;
    if (bare_) {
      item.path.clear();
      item.readPath.clear();
    } else {
      paramtrans::text::joinKeyPathInto(item.path, prefix_, key);
      paramtrans::text::joinKeyPathInto(item.readPath, readPrefix_, key);
    }
    item.inDocument = stepInto(inDocument_, key);
    item.underDocument = stepInto(underDocument_, key);
    item.written = written_;
    return item;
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
  ListingSink* sink_ = nullptr;
  // With a sink: the lister whose item is not yet handed on (a slot of the top lister's).
  const FieldLister** maker_ = nullptr;
  const FieldLister* lastMaker_ = nullptr;
  const FieldLister* parent_ = nullptr;
  Mode mode_;
  std::string prefix_;
  std::string readPrefix_;
  const Json* inDocument_ = nullptr;
  const Json* underDocument_ = nullptr;
  bool written_ = true;
  bool bare_ = false;  // its items are made without paths
};

// Names an entry as the writer does: its rank's first name, or "[rank r]" when it has none (such
// an entry is not written).
std::string entryKey(const RankOptions& ranks, std::int32_t rank);

}  // namespace paramtrans::explain
