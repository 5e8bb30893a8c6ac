#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "settings/readingRules.h"

// The two visitors that a record's one field list is walked with. A record declares
// `template <class Io, class Record> void mapX(Io& io, Record& r)` listing every field once,
// in reading order, as io.field("key", r.x.y) inside io.section("Section", ...). Walked with a
// FieldReader it reads a document into the record; walked with a FieldWriter (over a const
// record) it writes the record's present fields into a document. The few special cases sit in
// the list in place: sectionAs (read under one name, written under another), writeOnly,
// floatSwitch. A third visitor, TextWriter (settings/documentText.h), writes the same fields
// straight as the document's text; that is how the store saves a record.
//
// Reading: a member is read only when its section is a JSON object that holds the key, by the
// rule of its field's type; a wrong JSON type raises the library's type error and stops.
// Writing: only present fields are stored; a section object is created with its first field,
// so a section with nothing present is not written at all.

namespace fieldio {

using Json = nlohmann::json;

template <typename T>
struct Rule;  // how one value type is read

template <>
struct Rule<bool> {
  static bool read(const Json& v) { return reading::boolean(v); }
};
template <>
struct Rule<std::int32_t> {
  static std::int32_t read(const Json& v) { return reading::int32(v); }
};
template <>
struct Rule<float> {
  static float read(const Json& v) { return reading::float32(v); }
};
template <>
struct Rule<double> {
  static double read(const Json& v) { return reading::float64(v); }
};
template <>
struct Rule<std::string> {
  static std::string read(const Json& v) { return reading::text(v); }
};
template <>
struct Rule<std::vector<std::string>> {
  static std::vector<std::string> read(const Json& v) { return reading::textList(v); }
};

class FieldReader {
 public:
  static constexpr bool kReading = true;

  // source need not be an object: then nothing is read from it. With lastPath set, every
  // member looked up leaves its dotted key path there, so that the caller can tell where a
  // read that raised stopped ("LineDetector.criterions.default.nick[2].end").
  explicit FieldReader(const Json& source, std::string* lastPath = nullptr)
      : object_(source.is_object() ? &source : nullptr), lastPath_(lastPath) {}

  // A reader of value, a part of this one found under key (a member name, or "[i]" for an
  // array element); it notes paths when this one does.
  FieldReader child(const Json& value, std::string_view key) const {
    FieldReader inner(value, lastPath_);
    if (lastPath_ != nullptr) inner.prefix_ = pathOf(key);
    return inner;
  }

  // The member key of this section, or null when the section or the key is absent.
  const Json* member(const char* key) const {
    if (lastPath_ != nullptr) *lastPath_ = pathOf(key);
    if (object_ == nullptr) return nullptr;
    // A view of the key: the lookup then neither copies it nor measures it at each step.
    const auto it = object_->find(std::string_view(key));
    return it == object_->end() ? nullptr : &*it;
  }

  template <typename T>
  void field(const char* key, std::optional<T>& value) const {
    if (const Json* m = member(key)) value = Rule<T>::read(*m);
  }

  // A pair of 32-bit integers: an array whose elements are read as integers, taken only
  // when it has exactly two of them.
  void field(const char* key, std::optional<std::pair<std::int32_t, std::int32_t>>& value) const {
    if (const Json* m = member(key)) {
      const std::vector<std::int32_t> list = reading::int32List(*m);
      if (list.size() == 2) value = std::make_pair(list[0], list[1]);
    }
  }

  // A switch that the document may hold as any number: true when it is not 0.
  void floatSwitch(const char* key, std::optional<bool>& value) const {
    if (const Json* m = member(key)) value = reading::floatAsSwitch(*m);
  }

  // A field that is written but never read: it keeps its value.
  template <typename T>
  void writeOnly(const char*, std::optional<T>&) const {}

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

  const Json* object() const { return object_; }

 private:
  std::string pathOf(std::string_view key) const {
    if (prefix_.empty()) return std::string(key);
    if (!key.empty() && key.front() == '[') return prefix_ + std::string(key);
    return prefix_ + "." + std::string(key);
  }

  const Json* object_;
  std::string* lastPath_ = nullptr;
  std::string prefix_;  // this reader's own key path, kept only while paths are noted
};

// What both writers (FieldWriter here, TextWriter in settings/documentText.h) do alike: a
// present field is stored under its key by the writing rule of its type, and the special cases
// of the field lists write as plain fields and sections. Writer supplies store and section.
template <class Writer>
class FieldWriting {
 public:
  static constexpr bool kReading = false;

  template <typename T>
  void field(const char* key, const std::optional<T>& value) {
    if (value) self().store(key, writing::value(*value));
  }

  void floatSwitch(const char* key, const std::optional<bool>& value) { field(key, value); }

  template <typename T>
  void writeOnly(const char* key, const std::optional<T>& value) {
    field(key, value);
  }

  template <typename Fn>
  void sectionAs(const char* /*readKey*/, const char* writeKey, Fn&& fn) {
    self().section(writeKey, std::forward<Fn>(fn));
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
  void list(std::string_view key, std::size_t count, Fn&& fn) {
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

}  // namespace fieldio
