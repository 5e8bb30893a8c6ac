#include "settings/stagedReader.h"

#include <algorithm>
#include <stdexcept>

#include "jsonio/jsonSax.h"

namespace paramtrans::settings {

using jsonio::parseJsonWith;

namespace staged {

std::uint32_t Schema::memberOf(std::uint32_t section, std::string_view key,
                               std::uint32_t& hint) const {
  const auto& members = nodes[section].members;
  // A document lists its members in ascending order when the library wrote it, as the
  // section's own are: the member after the last one found is tried first.
  if (hint < members.size() && members[hint].first == key) return members[hint++].second;
  const auto it = std::lower_bound(members.begin(), members.end(), key,
                                   [](const std::pair<std::string, std::uint32_t>& m,
                                      std::string_view k) { return m.first < k; });
  if (it == members.end() || it->first != key) return 0;
  hint = static_cast<std::uint32_t>(it - members.begin()) + 1;
  return it->second;
}

std::uint32_t SchemaBuilder::add(const char* key, SchemaNodeKind kind) {
  const auto at = static_cast<std::uint32_t>(schema_->nodes.size());
  schema_->nodes.emplace_back();
  schema_->nodes.back().kind = kind;
  schema_->nodes.back().end = at + 1;
  auto& members = schema_->nodes[section_].members;
  const std::string_view name(key);
  const auto it = std::lower_bound(members.begin(), members.end(), name,
                                   [](const std::pair<std::string, std::uint32_t>& m,
                                      std::string_view k) { return m.first < k; });
  // A key read twice in one section would be two fields taking one member.
  if (it != members.end() && it->first == name) {
    throw std::logic_error("a field list reads \"" + std::string(name) + "\" twice in one section");
  }
  members.emplace(it, std::string(name), at);
  return at;
}

namespace {

// Takes the parser's events into a staged object. Every value lands where the context and
// the last key say: in a node of the object being filled, as a new element of a list, as a
// member of a keyed map, or inside a field's container. Whatever the schema does not read is
// skipped, containers by counting their depth.
class StagingHandler {
 public:
  explicit StagingHandler(Object& root) : root_(&root) {}

  bool null() { return scalar(nullptr); }
  bool boolean(bool value) { return scalar(value); }
  bool number_integer(Json::number_integer_t value) { return scalar(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return scalar(value); }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return scalar(value); }
  bool string(Json::string_t& value) {
    if (skipping_ > 0) return true;
    return scalar(std::move(value));
  }
  bool binary(Json::binary_t&) { return scalar(nullptr); }  // JSON text holds none

  bool start_object(std::size_t) { return open(true); }
  bool start_array(std::size_t) { return open(false); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(Json::string_t& key) {
    if (skipping_ > 0) return true;
    Context& c = contexts_.back();
    if (c.kind == Context::kObject) {
      pending_ = c.object->schema->memberOf(c.section, key, c.hint);
    } else {
      pendingName_ = key;
    }
    return true;
  }

  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    throw error;
  }

 private:
  struct Context {
    enum Kind : std::uint8_t {
      kObject,   // an object of a schema: its section `section` is being filled
      kList,     // the elements of value
      kMap,      // the members of value
      kCapture,  // the container of the field value
    };
    Kind kind;
    std::uint32_t section;
    Object* object;
    Value* value;
    const Schema* inner;  // kList, kMap: the schema of an element or member
    std::uint32_t hint;   // kObject: where in the section's members the next key may be
  };

  template <class V>
  bool scalar(V&& v) {
    if (skipping_ > 0 || contexts_.empty()) return true;  // a document that is no object
    Context& c = contexts_.back();
    switch (c.kind) {
      case Context::kObject:
        if (pending_ == 0) return true;
        {
          Value& target = replace(*c.object, pending_);
          if (c.object->schema->nodes[pending_].kind == SchemaNodeKind::kField) {
            target.state = Value::kGiven;
            target.value = Json(std::forward<V>(v));
          } else {
            target.state = Value::kOther;
          }
        }
        return true;
      case Context::kList:
        newElement(c);
        return true;
      case Context::kMap:
        newMember(c);
        return true;
      case Context::kCapture:
        captured(c.value->value) = Json(std::forward<V>(v));
        return true;
    }
    return true;
  }

  bool open(bool isObject) {
    if (skipping_ > 0) {
      ++skipping_;
      return true;
    }
    if (contexts_.empty()) {
      if (!isObject || started_) return skip();
      started_ = true;
      contexts_.push_back({Context::kObject, 0, root_, nullptr, nullptr, 0});
      return true;
    }
    Context& c = contexts_.back();
    switch (c.kind) {
      case Context::kObject: {
        if (pending_ == 0) return skip();
        Object& object = *c.object;
        const std::uint32_t at = pending_;
        Value& target = replace(object, at);
        switch (object.schema->nodes[at].kind) {
          case SchemaNodeKind::kField:
            target.state = Value::kGiven;
            target.value = isObject ? Json::object() : Json::array();
            contexts_.push_back({Context::kCapture, 0, nullptr, &target, nullptr, 0});
            return true;
          case SchemaNodeKind::kSection:
            if (!isObject) break;
            target.state = Value::kGiven;
            contexts_.push_back({Context::kObject, at, &object, nullptr, nullptr, 0});
            return true;
          case SchemaNodeKind::kList:
            if (isObject) break;
            // Given only once it has an element: an empty array leaves the list as it was.
            target.state = Value::kOther;
            target.elements = std::make_unique<std::vector<Object>>();
            contexts_.push_back(
                {Context::kList, 0, nullptr, &target, object.schema->nodes[at].inner, 0});
            return true;
          case SchemaNodeKind::kKeyedMap:
            if (!isObject) break;
            target.state = Value::kGiven;
            target.members = std::make_unique<std::map<std::string, Object, std::less<>>>();
            contexts_.push_back(
                {Context::kMap, 0, nullptr, &target, object.schema->nodes[at].inner, 0});
            return true;
        }
        target.state = Value::kOther;
        return skip();
      }
      case Context::kList: {
        Object& element = newElement(c);
        if (!isObject) return skip();
        contexts_.push_back({Context::kObject, 0, &element, nullptr, nullptr, 0});
        return true;
      }
      case Context::kMap: {
        Object& member = newMember(c);
        if (!isObject) return skip();
        contexts_.push_back({Context::kObject, 0, &member, nullptr, nullptr, 0});
        return true;
      }
      case Context::kCapture:
        // The reading rules look no deeper than a container's type.
        captured(c.value->value) = isObject ? Json::object() : Json::array();
        return skip();
    }
    return skip();
  }

  bool close() {
    if (skipping_ > 0) {
      --skipping_;
      return true;
    }
    contexts_.pop_back();
    return true;
  }

  bool skip() {
    skipping_ = 1;
    return true;
  }

  // The value of node at in object, emptied of what an earlier occurrence of its key gave;
  // for a section, with everything inside it.
  static Value& replace(Object& object, std::uint32_t at) {
    Value& value = object.values[at];
    if (value.state == Value::kAbsent) return value;
    const std::uint32_t end = object.schema->nodes[at].kind == SchemaNodeKind::kSection
                                  ? object.schema->nodes[at].end
                                  : at + 1;
    for (std::uint32_t i = at; i < end; ++i) object.values[i] = Value();
    return value;
  }

  static Object& newElement(const Context& list) {
    list.value->state = Value::kGiven;
    list.value->elements->emplace_back(*list.inner);
    return list.value->elements->back();
  }

  // A repeated member replaces the earlier one whole.
  Object& newMember(const Context& map) {
    auto& members = *map.value->members;
    const auto it = members.find(pendingName_);
    if (it != members.end()) {
      it->second = Object(*map.inner);
      return it->second;
    }
    return members.emplace(pendingName_, Object(*map.inner)).first->second;
  }

  // The place of the next value inside a captured container.
  Json& captured(Json& container) {
    if (container.is_object()) return container[pendingName_];
    container.push_back(Json());
    return container.back();
  }

  Object* root_;
  std::vector<Context> contexts_;
  std::uint32_t pending_ = 0;  // the node the last key named in the object on top; 0: none
  std::string pendingName_;    // the last key inside a keyed map or a captured object
  int skipping_ = 0;           // depth inside a value that nothing reads
  bool started_ = false;
};

}  // namespace

Object stage(const Schema& schema, const std::string& text) {
  Object root(schema);
  StagingHandler handler(root);
  parseJsonWith(text, handler);
  return root;
}

}  // namespace staged
}  // namespace paramtrans::settings
