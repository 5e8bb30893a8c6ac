#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "settings/fieldIo.h"
#include "text/keyPath.h"

// A settings document read from its text without building its document first.
//
// The field list is walked once, ahead of any document, by a SchemaBuilder: it notes every
// member the list reads (fields, sections, lists, keyed maps) and numbers them in walking
// order. The parser's events then land straight in a Staged object, one value per number;
// members the list does not read are skipped, with whatever they hold. Only after a clean
// parse is the field list walked again, by a StagedReader, which takes the same numbers in the
// same order and reads each staged value by the field's own rule. So a text that is not valid
// JSON leaves the record as it was, and a member of the wrong type stops the reading at the
// same place, with the same error, as paramtrans::settings::FieldReader over the document does.
//
// What the document's own building does with a repeated key is done here too: the later one
// replaces the earlier, a repeated section or list with everything in it, whatever the types.
// A field's value is staged as the library's value type: a scalar, or a container of scalars
// whose own containers are staged empty (the reading rules look no deeper than their type).

namespace paramtrans::settings {
namespace staged {

enum class SchemaNodeKind : std::uint8_t { kField, kSection, kList, kKeyedMap };

struct Schema;

// One member that a field list reads. Node 0 of a schema is the object itself.
struct SchemaNode {
  SchemaNodeKind kind = SchemaNodeKind::kSection;
  std::uint32_t end = 0;          // a section's: one past the last node inside it
  const Schema* inner = nullptr;  // a list's element, a keyed map's value
  // A section's members by key, in ascending order of their keys.
  std::vector<std::pair<std::string, std::uint32_t>> members;
};

// What one walk of a field list reads of one object: a document, a criterion entry, a list
// element.
struct Schema {
  std::vector<SchemaNode> nodes;
  std::vector<std::unique_ptr<Schema>> inner;  // the schemas that nodes point to

  // The node of key inside section, or 0 when the list does not read it there. hint is the
  // place among the section's members to look first; it is left after the member found.
  std::uint32_t memberOf(std::uint32_t section, std::string_view key, std::uint32_t& hint) const;
};

// Walks a field list and notes what it reads into a Schema.
class SchemaBuilder {
 public:
  explicit SchemaBuilder(Schema& schema) : schema_(&schema), section_(0) {
    if (schema.nodes.empty()) schema.nodes.emplace_back();
  }

  template <typename Field>
  void field(const char* key, Field&) {
    add(key, SchemaNodeKind::kField);
  }
  template <typename Field>
  void floatSwitch(const char* key, Field&) {
    add(key, SchemaNodeKind::kField);
  }
  template <typename Field>
  void writeOnly(const char*, Field&) {}

  template <typename Fn>
  void section(const char* key, Fn&& fn) {
    const std::uint32_t at = add(key, SchemaNodeKind::kSection);
    SchemaBuilder inner(schema_, at);
    fn(inner);
    schema_->nodes[at].end = static_cast<std::uint32_t>(schema_->nodes.size());
  }
  template <typename Fn>
  void sectionAs(const char* readKey, const char* /*writeKey*/, Fn&& fn) {
    section(readKey, std::forward<Fn>(fn));
  }

  template <class List, class NewElement, class MapElement>
  void list(const char* key, List&, NewElement newElement, MapElement mapElement) {
    auto element = newElement();
    build(add(key, SchemaNodeKind::kList), [&](SchemaBuilder& io) { mapElement(io, element); });
  }

  template <class Mapping, class MapValue>
  void keyedMap(const char* key, const Mapping&, MapValue mapValue) {
    auto value = Mapping::newValue();
    build(add(key, SchemaNodeKind::kKeyedMap), [&](SchemaBuilder& io) { mapValue(io, value); });
  }

  // Closes the schema: node 0 spans it all.
  void finish() { schema_->nodes[0].end = static_cast<std::uint32_t>(schema_->nodes.size()); }

 private:
  SchemaBuilder(Schema* schema, std::uint32_t section) : schema_(schema), section_(section) {}

  std::uint32_t add(const char* key, SchemaNodeKind kind);

  template <class Walk>
  void build(std::uint32_t at, Walk walk) {
    auto inner = std::make_unique<Schema>();
    SchemaBuilder io(*inner);
    walk(io);
    io.finish();
    schema_->nodes[at].inner = inner.get();
    schema_->inner.push_back(std::move(inner));
  }

  Schema* schema_;
  std::uint32_t section_;
};

// The schema of a record's field list, walked over a record made for the purpose.
template <class Record, class MapRecord>
Schema schemaOf(MapRecord mapRecord) {
  Schema schema;
  SchemaBuilder io(schema);
  Record record;
  mapRecord(io, record);
  io.finish();
  return schema;
}

struct Object;

// What the document gave for one node, the last time it named it.
struct Value {
  enum State : std::uint8_t {
    kAbsent,  // never named
    kGiven,   // a field's value; a section or keyed map as an object; a list as a non-empty array
    kOther,   // named, but with a value that the list does not read (a section that is a number)
  };
  State state = kAbsent;
  Json value;  // a field's
  // A list's elements and a keyed map's members.
  std::unique_ptr<std::vector<Object>> elements;
  std::unique_ptr<std::map<std::string, Object, std::less<>>> members;
};

// One object of a document, staged by its schema: a value for each node.
struct Object {
  explicit Object(const Schema& s) : schema(&s), values(s.nodes.size()) {}
  const Schema* schema;
  std::vector<Value> values;
};

// The text parsed and staged by schema; raises the parse errors that parseJsonText raises.
Object stage(const Schema& schema, const std::string& text);

// Walks a field list over a staged object, as paramtrans::settings::FieldReader walks it over a
// document.
class StagedReader {
 public:
  explicit StagedReader(const Object& object, std::string* lastPath = nullptr)
      : object_(&object), next_(&own_), lastPath_(lastPath) {}

  template <typename Field>
  void field(const char* key, Field& value) {
    const Value& v = member(key);
    if (v.state == Value::kGiven) FieldRule<Field>::read(v.value, value);
  }

  void floatSwitch(const char* key, std::optional<bool>& value) {
    const Value& v = member(key);
    if (v.state == Value::kGiven) value = reading::floatAsSwitch(v.value);
  }

  template <typename Field>
  void writeOnly(const char*, Field&) {}

  template <typename Fn>
  void section(const char* key, Fn&& fn) {
    const std::uint32_t at = *next_;
    if (member(key).state != Value::kGiven) {
      *next_ = object_->schema->nodes[at].end;
      return;
    }
    StagedReader inner(object_, next_, lastPath_, prefixOf(key));
    fn(inner);
  }

  template <typename Fn>
  void sectionAs(const char* readKey, const char* /*writeKey*/, Fn&& fn) {
    section(readKey, std::forward<Fn>(fn));
  }

  template <class Element, class NewElement, class MapElement>
  void list(const char* key, std::vector<Element>& list, NewElement newElement,
            MapElement mapElement) {
    const Value& v = member(key);
    if (v.state != Value::kGiven) return;
    list.clear();
    const std::string listPrefix = prefixOf(key);
    for (std::size_t i = 0; i < v.elements->size(); ++i) {
      Element element = newElement();
      StagedReader elementIo((*v.elements)[i], lastPath_, listPrefix, elementKey(i));
      mapElement(elementIo, element);
      list.push_back(std::move(element));
    }
  }

  template <class Mapping, class MapValue>
  void keyedMap(const char* key, const Mapping& mapping, MapValue mapValue) {
    const Value& v = member(key);
    if (v.state != Value::kGiven) return;
    const std::string mapPrefix = prefixOf(key);
    mapping.forEachKey([&](const std::string& name, auto&& value) {
      const auto it = v.members->find(name);
      if (it == v.members->end()) return;
      StagedReader valueIo(it->second, lastPath_, mapPrefix, name);
      mapValue(valueIo, value());
    });
  }

 private:
  // A reader of a section: it takes its numbers from the walk of its object.
  StagedReader(const Object* object, std::uint32_t* next, std::string* lastPath, std::string prefix)
      : object_(object), next_(next), lastPath_(lastPath), prefix_(std::move(prefix)) {}
  // A reader of an object inside a list or keyed map, found under key inside prefix.
  StagedReader(const Object& object, std::string* lastPath, const std::string& prefix,
               std::string_view key)
      : object_(&object), next_(&own_), lastPath_(lastPath) {
    if (lastPath_ != nullptr) prefix_ = paramtrans::text::joinKeyPath(prefix, key);
  }

  StagedReader(const StagedReader&) = delete;
  StagedReader& operator=(const StagedReader&) = delete;

  const Value& member(const char* key) {
    if (lastPath_ != nullptr) *lastPath_ = paramtrans::text::joinKeyPath(prefix_, key);
    return object_->values[(*next_)++];
  }

  std::string prefixOf(std::string_view key) const {
    return lastPath_ == nullptr ? std::string() : paramtrans::text::joinKeyPath(prefix_, key);
  }

  // Only noted paths need an element's key.
  std::string elementKey(std::size_t i) const {
    return lastPath_ == nullptr ? std::string() : paramtrans::text::indexKey(i);
  }

  const Object* object_;
  std::uint32_t own_ = 1;  // node 0 is the object itself
  std::uint32_t* next_;    // the number of the next node this walk reads
  std::string* lastPath_ = nullptr;
  std::string prefix_;
};

}  // namespace staged

// Reads the document text into record through its field list mapRecord, as
// FieldReader(parsed text) would: the record untouched by a text that is not valid JSON (the
// parse error raised), the reading stopped at a member of the wrong type (the type error
// raised). With lastPath set it is left naming the last member looked up, as FieldReader
// leaves it.
template <class Record, class MapRecord>
void readStaged(const std::string& text, Record& record, MapRecord mapRecord,
                std::string* lastPath = nullptr) {
  // What the field list reads depends on the list alone: worked out at the first reading.
  static const staged::Schema schema = staged::schemaOf<Record>(mapRecord);
  const staged::Object root = staged::stage(schema, text);
  staged::StagedReader io(root, lastPath);
  mapRecord(io, record);
}

}  // namespace paramtrans::settings
