#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "jsonio/jsonBasics.h"
#include "settings/readingRules.h"
#include "text/keyPath.h"

// The visitors that a record's one field list is walked with, and the small protocol they all
// implement. A record declares `template <class Io, class Record> void mapX(Io& io, Record& r)`
// listing every field once, in reading order, with four primitives:
//   io.field("key", r.x)                        a value (see FieldRule for the kinds)
//   io.section("Section", [&](auto& s) {...})   an object holding more of the list
//   io.list("key", r.list, newElement, mapElement)         an array of elements
//   io.keyedMap("key", mapping, mapValue)      an object whose keys the record does not fix
// and three special cases in place: sectionAs (read under one name, written under another),
// writeOnly, floatSwitch. FieldReader reads a document into the record; FieldWriter (over a
// const record) builds the document; TextWriter (settings/documentText.h) writes its text
// straight away, which is how the store saves a record; explain's FieldLister lists it. A new
// visitor implements these primitives and works with every field list.
//
// Reading: a member is read only when its section is a JSON object that holds the key, by the
// rule of its field's kind; a wrong JSON type raises the library's type error and stops.
// Writing: only present fields are stored; a section object is created with its first field,
// so a section with nothing present is not written at all.
//
// A keyed map is described by a mapping object (see CriterionEntries for the one in use):
//   mapping.forEachKey(fn)   reading: fn(documentKey, value()) for each key to look for, in
//                            order; value() gives the record's value for it
//   mapping.forEachItem(fn)  writing: fn(documentKey or null, itemKey, value) for each item
//                            held; an item without a document key is not written
//   Mapping::newValue()      what an item the document adds starts from

namespace paramtrans::settings {

// How one value type is read from a document's member.
template <typename T>
struct ValueRule;

template <>
struct ValueRule<bool> {
  static bool read(const Json& v) { return reading::boolean(v); }
};
template <>
struct ValueRule<std::int32_t> {
  static std::int32_t read(const Json& v) { return reading::int32(v); }
};
template <>
struct ValueRule<float> {
  static float read(const Json& v) { return reading::float32(v); }
};
template <>
struct ValueRule<double> {
  static double read(const Json& v) { return reading::float64(v); }
};
template <>
struct ValueRule<std::string> {
  static std::string read(const Json& v) { return reading::text(v); }
};
template <>
struct ValueRule<std::vector<std::string>> {
  static std::vector<std::string> read(const Json& v) { return reading::textList(v); }
};

// How one kind of field is read over its value, whether it is present, and how it is written.
// An optional value is present when it holds one; other kinds specialise this beside their
// record (the rank table in settings/inspect/criterionFields.h).
template <typename Field>
struct FieldRule;

template <typename T>
struct FieldRule<std::optional<T>> {
  static void read(const Json& v, std::optional<T>& field) { field = ValueRule<T>::read(v); }
  static bool present(const std::optional<T>& field) { return field.has_value(); }
  static Json write(const std::optional<T>& field) { return writing::value(*field); }
};

// A pair of 32-bit integers: an array whose elements are read as integers, taken only when it
// has exactly two of them.
template <>
struct FieldRule<std::optional<std::pair<std::int32_t, std::int32_t>>> {
  using Field = std::optional<std::pair<std::int32_t, std::int32_t>>;
  static void read(const Json& v, Field& field) {
    const std::vector<std::int32_t> list = reading::int32List(v);
    if (list.size() == 2) field = std::make_pair(list[0], list[1]);
  }
  static bool present(const Field& field) { return field.has_value(); }
  static Json write(const Field& field) { return writing::value(*field); }
};

class FieldReader {
 public:
  // source need not be an object: then nothing is read from it. With lastPath set, every
  // member looked up leaves its dotted key path there, so that the caller can tell where a
  // read that raised stopped ("LineDetector.criterions.default.nick[2].end").
  explicit FieldReader(const Json& source, std::string* lastPath = nullptr)
      : object_(source.is_object() ? &source : nullptr), lastPath_(lastPath) {}

  template <typename Field>
  void field(const char* key, Field& value) const {
    if (const Json* m = member(key)) FieldRule<Field>::read(*m, value);
  }

  // A switch that the document may hold as any number: true when it is not 0.
  void floatSwitch(const char* key, std::optional<bool>& value) const {
    if (const Json* m = member(key)) value = reading::floatAsSwitch(*m);
  }

  // A field that is written but never read: it keeps its value.
  template <typename Field>
  void writeOnly(const char*, Field&) const {}

  template <typename Fn>
  void section(const char* key, Fn&& fn) const {
    const Json* m = member(key);
    if (m != nullptr && m->is_object()) {
      FieldReader inner = child(*m, key);
      fn(inner);
    }
  }

  template <typename Fn>
  void sectionAs(const char* readKey, const char* /*writeKey*/, Fn&& fn) const {
    section(readKey, std::forward<Fn>(fn));
  }

  // Replaced only by a non-empty array. An element that is not an object still gives one
  // element, starting from newElement(). An element that fails part-way is not appended; the
  // elements before it are.
  template <class Element, class NewElement, class MapElement>
  void list(const char* key, std::vector<Element>& list, NewElement newElement,
            MapElement mapElement) const {
    const Json* m = member(key);
    if (m == nullptr || !m->is_array() || m->empty()) return;
    list.clear();
    const FieldReader listIo = child(*m, key);
    for (std::size_t i = 0; i < m->size(); ++i) {
      Element element = newElement();
      FieldReader elementIo = listIo.child((*m)[i], elementKey(i));
      mapElement(elementIo, element);
      list.push_back(std::move(element));
    }
  }

  // Read only from an object; each key the mapping looks for that the object holds is read
  // into its value.
  template <class Mapping, class MapValue>
  void keyedMap(const char* key, const Mapping& mapping, MapValue mapValue) const {
    const Json* m = member(key);
    if (m == nullptr || !m->is_object()) return;
    const FieldReader mapIo = child(*m, key);
    mapping.forEachKey([&](const std::string& name, auto&& value) {
      const auto it = m->find(name);
      if (it == m->end()) return;
      FieldReader valueIo = mapIo.child(*it, name);
      mapValue(valueIo, value());
    });
  }

 private:
  // A reader of value, a part of this one found under key (a member name, or "[i]" for an
  // array element); it notes paths when this one does.
  FieldReader child(const Json& value, std::string_view key) const {
    FieldReader inner(value, lastPath_);
    if (lastPath_ != nullptr) inner.prefix_ = pathOf(key);
    return inner;
  }

  // Only noted paths need an element's key.
  std::string elementKey(std::size_t i) const {
    return lastPath_ == nullptr ? std::string() : paramtrans::text::indexKey(i);
  }

  // The member key of this section, or null when the section or the key is absent.
  const Json* member(const char* key) const {
    if (lastPath_ != nullptr) *lastPath_ = pathOf(key);
    if (object_ == nullptr) return nullptr;
    // A view of the key: the lookup then neither copies it nor measures it at each step.
    const auto it = object_->find(std::string_view(key));
    return it == object_->end() ? nullptr : &*it;
  }

  std::string pathOf(std::string_view key) const {
    return paramtrans::text::joinKeyPath(prefix_, key);
  }

  const Json* object_;
  std::string* lastPath_ = nullptr;
  std::string prefix_;  // this reader's own key path, kept only while paths are noted
};

// The protocol for both writers (FieldWriter here, TextWriter in settings/documentText.h): a
// present field is stored under its key by its writing rule, the special cases write as plain
// fields and sections, an empty list writes nothing (not even its key), and a keyed map is a
// section with one member per item that has a document key, null when nothing of it is
// present. Writer supplies store, section, memberOrNull and elements.
template <class Writer>
class FieldWriting {
 public:
  template <typename Field>
  void field(const char* key, const Field& value) {
    if (FieldRule<Field>::present(value)) self().store(key, FieldRule<Field>::write(value));
  }

  void floatSwitch(const char* key, const std::optional<bool>& value) { field(key, value); }

  template <typename Field>
  void writeOnly(const char* key, const Field& value) {
    field(key, value);
  }

  template <typename Fn>
  void sectionAs(const char* /*readKey*/, const char* writeKey, Fn&& fn) {
    self().section(writeKey, std::forward<Fn>(fn));
  }

  template <class Element, class NewElement, class MapElement>
  void list(const char* key, const std::vector<Element>& list, NewElement /*newElement*/,
            MapElement mapElement) {
    if (list.empty()) return;
    self().elements(key, list.size(),
                    [&](std::size_t i, auto& elementIo) { mapElement(elementIo, list[i]); });
  }

  template <class Mapping, class MapValue>
  void keyedMap(const char* key, const Mapping& mapping, MapValue mapValue) {
    self().section(key, [&](auto& mapIo) {
      mapping.forEachItem([&](const std::string* name, const auto& /*itemKey*/, const auto& value) {
        if (name == nullptr) return;
        mapIo.memberOrNull(*name, [&](auto& valueIo) { mapValue(valueIo, value); });
      });
    });
  }

 private:
  Writer& self() { return static_cast<Writer&>(*this); }
};

class FieldWriter : public FieldWriting<FieldWriter> {
 public:
  // The root writer stores into target directly.
  explicit FieldWriter(Json& target) : target_(&target) {}

  template <typename Fn>
  void section(const char* key, Fn&& fn) {
    FieldWriter inner(this, key);
    fn(inner);
  }

  // The member key, written with fn; null when fn writes nothing into it. This section (and
  // the ones above it) is created even then.
  template <typename Fn>
  void memberOrNull(std::string_view key, Fn&& fn) {
    FieldWriter inner(target()[std::string(key)]);
    fn(inner);
  }

  // The array key of count elements; element i is written with fn(i, writer), null when fn
  // writes nothing into it.
  template <typename Fn>
  void elements(std::string_view key, std::size_t count, Fn&& fn) {
    Json array = Json::array();
    for (std::size_t i = 0; i < count; ++i) {
      Json value;
      FieldWriter elementIo(value);
      fn(i, elementIo);
      array.push_back(std::move(value));
    }
    store(key, std::move(array));
  }

  // Stores one member, creating this section (and the ones above it) on the way.
  void store(std::string_view key, Json value) { target()[std::string(key)] = std::move(value); }

  // This section's object, created when it is first asked for.
  Json& target() {
    if (target_ == nullptr) target_ = &parent_->target()[key_];
    return *target_;
  }

 private:
  FieldWriter(FieldWriter* parent, const char* key) : parent_(parent), key_(key) {}

  Json* target_ = nullptr;
  FieldWriter* parent_ = nullptr;
  const char* key_ = nullptr;
};

// The three special cases as a visitor over the written form takes them: a float switch and a
// write-only field as any other field, a section read under one name and written under another
// by its written name. A visitor derives from AsWritten<itself> and implements the four
// primitives (const records only).
template <class Visitor>
class AsWritten {
 public:
  void floatSwitch(const char* key, const std::optional<bool>& value) { self().field(key, value); }
  template <typename Field>
  void writeOnly(const char* key, const Field& value) {
    self().field(key, value);
  }
  template <typename Fn>
  void sectionAs(const char* /*readKey*/, const char* writeKey, Fn&& fn) {
    self().section(writeKey, std::forward<Fn>(fn));
  }

 private:
  Visitor& self() { return static_cast<Visitor&>(*this); }
};

}  // namespace paramtrans::settings
