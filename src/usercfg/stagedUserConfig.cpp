#include "usercfg/stagedUserConfig.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "jsonio/jsonSax.h"
#include "text/asciiCase.h"
#include "usercfg/memberLookup.h"

namespace paramtrans::usercfg {

using jsonio::parseJsonWith;
using text::equalsIgnoreCaseAscii;

namespace {

using Role = PlaceSchema::Role;

constexpr const char* kSchemaKey = "$schema";

// Takes the parser's events into the staged members. An object at a place of the schema keeps
// the members the schema names; a parameter's value is handed, event by event, to the node
// builder; everything else is skipped, containers by counting their depth. Of a skipped
// array only whether it holds an element is kept: that is all the lookup asks of it.
class StagingHandler {
 public:
  StagingHandler(const PlaceSchema& schema, StagedMember& root) : schema_(&schema), root_(&root) {}

  bool null() {
    if (inNode_) return fed(builder_.null());
    if (capturing()) return captured(Json());
    return scalar(JsonShape::kNull, false, nullptr);
  }
  bool boolean(bool value) {
    if (inNode_) return fed(builder_.boolean(value));
    if (capturing()) return captured(Json(value));
    return scalar(JsonShape::kBoolean, value, nullptr);
  }
  bool number_integer(Json::number_integer_t value) {
    if (inNode_) return fed(builder_.number(static_cast<std::int64_t>(value)));
    const Json number(value);
    if (capturing()) return captured(number);
    return scalar(JsonShape::kNumber, false, nullptr, &number);
  }
  bool number_unsigned(Json::number_unsigned_t value) {
    if (inNode_) return fed(builder_.number(static_cast<std::uint64_t>(value)));
    const Json number(value);
    if (capturing()) return captured(number);
    return scalar(JsonShape::kNumber, false, nullptr, &number);
  }
  bool number_float(Json::number_float_t value, const Json::string_t&) {
    if (inNode_) return fed(builder_.number(static_cast<double>(value)));
    const Json number(value);
    if (capturing()) return captured(number);
    return scalar(JsonShape::kNumber, false, nullptr, &number);
  }
  bool string(Json::string_t& value) {
    if (inNode_) return fed(builder_.string(value));
    if (capturing()) return captured(Json(value));
    return scalar(JsonShape::kString, false, &value);
  }
  bool binary(Json::binary_t&) {
    return scalar(JsonShape::kNull, false, nullptr);
  }  // text has none

  bool start_object(std::size_t) {
    if (inNode_) return fed(builder_.startObject());
    if (capturing()) return captureOpens(Json::object());
    if (skipped(true)) return true;
    if (places_.empty()) {
      root_->shape = JsonShape::kObject;
      root_->place = std::make_unique<StagedPlace>(*schema_);
      places_.push_back({schema_, root_->place.get(), -1, nullptr, root_});
      return true;
    }
    Frame& frame = places_.back();
    if (frame.current < 0) return skip(valueOfRemark(JsonShape::kObject));
    const PlaceSchema::Member& role =
        frame.schema->members[static_cast<std::size_t>(frame.current)];
    StagedMember& member = frame.place->members[static_cast<std::size_t>(frame.current)];
    frame.current = -1;
    member.shape = JsonShape::kObject;
    if (role.role == Role::kParam) return toNode(member, role.key).fed(builder_.startObject());
    if (role.role != Role::kPlace) return capture(member, Json::object());
    member.place = std::make_unique<StagedPlace>(*role.inner);
    member.remarksFrom = noted_.size();
    places_.push_back({role.inner, member.place.get(), -1, &role.key, &member});
    return true;
  }

  bool start_array(std::size_t) {
    if (inNode_) return fed(builder_.startArray());
    if (capturing()) return captureOpens(Json::array());
    if (skipped(true)) return true;
    if (places_.empty()) {
      root_->shape = JsonShape::kEmptyArray;
      return skip(&root_->shape);
    }
    Frame& frame = places_.back();
    if (frame.current < 0) return skip(valueOfRemark(JsonShape::kEmptyArray));
    const PlaceSchema::Member& schemaMember =
        frame.schema->members[static_cast<std::size_t>(frame.current)];
    const Role role = schemaMember.role;
    StagedMember& member = frame.place->members[static_cast<std::size_t>(frame.current)];
    frame.current = -1;
    if (role == Role::kParam) {
      member.shape = JsonShape::kArray;  // until the builder finds it empty
      return toNode(member, schemaMember.key).fed(builder_.startArray());
    }
    member.shape = JsonShape::kEmptyArray;
    if (role == Role::kFlag || role == Role::kText) return capture(member, Json::array());
    return skip(&member.shape);
  }

  bool key(Json::string_t& key) {
    const std::size_t ordinal = keys_++;
    if (inNode_) return fed(builder_.key(key, ordinal));
    if (capturing()) {
      captureKey_ = key;
      return true;
    }
    if (skipping_ > 0) return true;
    Frame& frame = places_.back();
    frame.current = frame.schema->indexOf(key);
    if (frame.current < 0) {
      // Where an editor finds the document's schema: no member that a mistake-free config lacks.
      if (places_.size() > 1 || !equalsIgnoreCaseAscii(key, kSchemaKey)) {
        strays_ = true;
        remark(RemarkKind::kUnknownKey, key, ordinal, kNoKey);
        pending_ = noted_.size() - 1;
      }
      return true;
    }
    StagedMember& member = frame.place->members[static_cast<std::size_t>(frame.current)];
    const bool replaces = !member.given || foundInstead(key, member.name);
    if (member.given && member.name == key) {
      remark(RemarkKind::kDuplicate, member.name, member.keyOrdinal, ordinal).found = member.shape;
    } else if (member.given) {
      strays_ = true;
      if (replaces) {
        Remark& hidden = remark(RemarkKind::kCaseVariant, member.name, member.keyOrdinal, ordinal);
        hidden.found = member.shape;
        hidden.text = key;
      } else {
        remark(RemarkKind::kCaseVariant, key, ordinal, member.keyOrdinal).text = member.name;
        pending_ = noted_.size() - 1;
      }
    }
    if (!replaces) {
      frame.current = -1;
      return true;
    }
    // What was remarked inside a place that is no longer read is about nothing read.
    for (std::size_t i = member.remarksFrom; i < member.remarksTo; ++i) noted_[i].dropped = true;
    member.clear();
    member.given = true;
    member.name = key;
    member.keyOrdinal = ordinal;
    return true;
  }

  // The remarks, their keys' ordinals turned into places in text.
  std::vector<Remark> remarks(const std::string& text) {
    std::vector<std::size_t> ordinals;
    for (const Noted& noted : noted_) {
      if (noted.dropped) continue;
      if (noted.ordinal != kNoKey) ordinals.push_back(noted.ordinal);
      if (noted.readInstead != kNoKey) ordinals.push_back(noted.readInstead);
    }
    std::sort(ordinals.begin(), ordinals.end());
    ordinals.erase(std::unique(ordinals.begin(), ordinals.end()), ordinals.end());
    const std::vector<jsonio::TextPlace> places = jsonio::placesOfKeys(text, ordinals);
    const auto placeOf = [&](std::size_t ordinal) {
      const auto at = std::lower_bound(ordinals.begin(), ordinals.end(), ordinal);
      const auto index = static_cast<std::size_t>(at - ordinals.begin());
      return index < places.size() ? places[index] : jsonio::TextPlace();
    };
    std::vector<Remark> out;
    out.reserve(noted_.size());
    for (Noted& noted : noted_) {
      if (noted.dropped) continue;
      if (noted.ordinal != kNoKey) noted.remark.at = placeOf(noted.ordinal);
      if (noted.readInstead != kNoKey) noted.remark.readInstead = placeOf(noted.readInstead);
      out.push_back(std::move(noted.remark));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Remark& a, const Remark& b) { return a.at.offset < b.at.offset; });
    return out;
  }

  bool end_object() {
    if (inNode_) return fed(builder_.endObject());
    if (capturing()) return captureCloses();
    if (ended()) return true;
    places_.back().member->remarksTo = noted_.size();
    places_.pop_back();
    return true;
  }

  bool end_array() {
    if (inNode_) return fed(builder_.endArray());
    if (capturing()) return captureCloses();
    ended();
    return true;
  }

  // Whether the text held a member that no reader looks at or one name in two letter cases.
  bool strays() const { return strays_ || builder_.sawStrayMembers(); }

  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    throw error;
  }

 private:
  struct Frame {
    const PlaceSchema* schema;
    StagedPlace* place;
    int current;             // the member the coming value fills, -1: none
    const std::string* key;  // the schema's key of the place; null for the root
    StagedMember* member;    // whose value the place is
  };

  static constexpr std::size_t kNoKey = NotedRemark::kNoKey;
  using Noted = NotedRemark;

  // A remark about the member spelt so at the current place.
  Remark& remark(RemarkKind kind, const std::string& spelling, std::size_t ordinal,
                 std::size_t readInstead) {
    Noted noted;
    noted.ordinal = ordinal;
    noted.readInstead = readInstead;
    noted.remark.kind = kind;
    for (const Frame& frame : places_) {
      if (frame.key != nullptr) noted.remark.path.push_back(*frame.key);
    }
    noted.remark.path.push_back(spelling);
    noted_.push_back(std::move(noted));
    return noted_.back().remark;
  }

  // Where the value of a member that a remark is about, and that is not staged, tells its
  // shape: a container's is set here (an array's by the probe), a scalar's by scalar().
  JsonShape* valueOfRemark(JsonShape shape) {
    if (pending_ == kNoKey) return nullptr;
    JsonShape* found = &noted_[pending_].remark.found;
    *found = shape;
    pending_ = kNoKey;
    return shape == JsonShape::kEmptyArray ? found : nullptr;
  }

  bool scalar(JsonShape shape, bool flag, std::string* text, const Json* number = nullptr) {
    if (skipped(false)) return true;
    if (places_.empty()) {
      root_->shape = shape;
      return true;
    }
    Frame& frame = places_.back();
    if (frame.current < 0) {
      valueOfRemark(shape);
      return true;
    }
    const PlaceSchema::Member& schemaMember =
        frame.schema->members[static_cast<std::size_t>(frame.current)];
    const Role role = schemaMember.role;
    StagedMember& member = frame.place->members[static_cast<std::size_t>(frame.current)];
    frame.current = -1;
    if (role == Role::kParam) {
      member.shape = shape;
      toNode(member, schemaMember.key);
      switch (shape) {
        case JsonShape::kNull:
          return fed(builder_.null());
        case JsonShape::kBoolean:
          return fed(builder_.boolean(flag));
        case JsonShape::kString:
          return fed(builder_.string(*text));
        default:
          return fed(builder_.number(0.0));  // a number: refused whatever its value
      }
    }
    member.shape = shape;
    member.flag = flag;
    // A "Version" that is no string, an "Enable" that is no boolean: as the user is told it.
    const JsonShape wanted = role == Role::kText ? JsonShape::kString : JsonShape::kBoolean;
    if (shape != wanted && shape != JsonShape::kNull) {
      member.dump = number != nullptr ? number->dump()
                    : text != nullptr ? Json(*text).dump()
                                      : Json(flag).dump();
    }
    if (text != nullptr && role == Role::kText) member.text = std::move(*text);
    return true;
  }

  // A container where a "Version" or an "Enable" is read, kept as the document would hold it
  // until it closes, for the dump the user is told.
  bool capture(StagedMember& member, Json opened) {
    captureTarget_ = &member;
    captured_ = std::move(opened);
    captureStack_.assign(1, &captured_);
    return true;
  }
  bool capturing() const { return !captureStack_.empty(); }
  Json& captureSlot(Json value) {
    Json& into = *captureStack_.back();
    if (into.is_array()) {
      into.push_back(std::move(value));
      return into.back();
    }
    return into[captureKey_] = std::move(value);
  }
  bool captured(Json value) {
    captureSlot(std::move(value));
    return true;
  }
  bool captureOpens(Json opened) {
    captureStack_.push_back(&captureSlot(std::move(opened)));
    return true;
  }
  bool captureCloses() {
    captureStack_.pop_back();
    if (captureStack_.empty()) {
      if (captured_.is_array() && !captured_.empty()) captureTarget_->shape = JsonShape::kArray;
      captureTarget_->dump = captured_.dump();
      captured_ = Json();
    }
    return true;
  }

  StagingHandler& toNode(StagedMember& member, const std::string& key) {
    inNode_ = true;
    nodeTarget_ = &member;
    nodeKey_ = &key;
    member.remarksFrom = noted_.size();
    return *this;
  }

  // The builder's remarks on a parameter's value, under the parameter's path.
  void takeNodeRemarks() {
    std::vector<NotedRemark> inner = builder_.takeRemarks();
    if (!inner.empty()) {
      std::vector<PathStep> prefix;
      for (const Frame& frame : places_) {
        if (frame.key != nullptr) prefix.emplace_back(*frame.key);
      }
      prefix.emplace_back(*nodeKey_);
      for (NotedRemark& noted : inner) {
        noted.remark.paramSteps = prefix.size();
        noted.remark.path.insert(noted.remark.path.begin(), prefix.begin(), prefix.end());
        noted_.push_back(std::move(noted));
      }
    }
    nodeTarget_->remarksTo = noted_.size();
  }

  bool fed(bool completed) {
    if (completed) {
      nodeTarget_->node = builder_.take();
      takeNodeRemarks();
      // Of the arrays, only an empty one gives a node; any other is refused.
      if (nodeTarget_->shape == JsonShape::kArray && !nodeTarget_->node.refused) {
        nodeTarget_->shape = JsonShape::kEmptyArray;
      }
      inNode_ = false;
    }
    return true;
  }

  // Skips the value just opened; probe, when set, learns whether the array holds an element.
  bool skip(JsonShape* probe) {
    skipping_ = 1;
    probe_ = probe;
    return true;
  }

  // Whether a value that starts here lies inside a skipped one.
  bool skipped(bool opens) {
    if (skipping_ == 0) return false;
    if (skipping_ == 1 && probe_ != nullptr) {
      *probe_ = JsonShape::kArray;
      probe_ = nullptr;
    }
    if (opens) ++skipping_;
    return true;
  }

  // Whether the container that ends here was a skipped one.
  bool ended() {
    if (skipping_ == 0) return false;
    if (--skipping_ == 0) probe_ = nullptr;
    return true;
  }

  const PlaceSchema* schema_;
  StagedMember* root_;
  std::vector<Frame> places_;
  int skipping_ = 0;
  JsonShape* probe_ = nullptr;
  bool inNode_ = false;
  bool strays_ = false;
  std::size_t keys_ = 0;  // the key events so far
  std::vector<Noted> noted_;
  std::size_t pending_ = kNoKey;  // the remark whose member's value comes next
  StagedMember* nodeTarget_ = nullptr;
  const std::string* nodeKey_ = nullptr;
  Json captured_;
  std::vector<Json*> captureStack_;
  std::string captureKey_;
  StagedMember* captureTarget_ = nullptr;
  NodeEventBuilder builder_;
};

}  // namespace

int PlaceSchema::indexOf(std::string_view key) const {
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (answersKey(key, members[i].key)) return static_cast<int>(i);
  }
  return -1;
}

void PlaceSchema::add(const char* key, Role role) {
  const int at = indexOf(key);
  if (at >= 0) {
    if (members[static_cast<std::size_t>(at)].role != role) {
      throw std::logic_error(std::string("the variants read \"") + key + "\" in two ways");
    }
    return;
  }
  const PlaceSchema* inner = nullptr;
  if (role == Role::kPlace) {
    owned.push_back(std::make_unique<PlaceSchema>());
    inner = owned.back().get();
  }
  members.push_back({key, role, inner});
}

PlaceSchema& PlaceSchema::place(const char* key) {
  add(key, Role::kPlace);
  return *const_cast<PlaceSchema*>(members[static_cast<std::size_t>(indexOf(key))].inner);
}

void StagedMember::clear() {
  given = false;
  keyOrdinal = 0;
  remarksFrom = remarksTo = 0;
  name.clear();
  shape = JsonShape::kNull;
  flag = false;
  text.clear();
  dump.clear();
  node = NodeDraft();
  place.reset();
}

StagedValue StagedValue::find(std::string_view key) const {
  if (member_ == nullptr) return StagedValue();
  switch (member_->shape) {
    case JsonShape::kNull:
    case JsonShape::kEmptyArray:
      return StagedValue();  // nothing to visit
    case JsonShape::kObject:
      break;
    default:
      raiseNotSearchable();
  }
  const int at = schema_->indexOf(key);
  if (at < 0) throw std::logic_error("\"" + std::string(key) + "\" is read but not staged");
  const StagedMember& member = member_->place->members[static_cast<std::size_t>(at)];
  if (!member.given) return StagedValue();
  return StagedValue(&member, schema_->members[static_cast<std::size_t>(at)].inner);
}

std::vector<std::string> StagedValue::givenNames() const {
  std::vector<std::string> names;
  if (member_ == nullptr || member_->shape != JsonShape::kObject) return names;
  for (const StagedMember& member : member_->place->members) {
    if (member.given) names.push_back(member.name);
  }
  return names;
}

std::size_t StagedValue::givenMembers() const {
  if (member_ == nullptr || member_->shape != JsonShape::kObject) return 0;
  std::size_t given = 0;
  for (const StagedMember& member : member_->place->members) given += member.given ? 1 : 0;
  return given;
}

ParamNodePtr StagedValue::node() const {
  if (member_ == nullptr || !member_->given) return nodeOfNothing();
  if (member_->node.refused) raiseNotSearchable();
  return member_->node.node;
}

StagedUserConfig::StagedUserConfig() : schema_(nullptr), root_(std::make_unique<StagedMember>()) {
  root_->given = true;
}

StagedUserConfig::StagedUserConfig(StagedUserConfig&&) noexcept = default;
StagedUserConfig& StagedUserConfig::operator=(StagedUserConfig&&) noexcept = default;
StagedUserConfig::~StagedUserConfig() = default;

StagedUserConfig StagedUserConfig::stage(const std::string& text, const PlaceSchema& schema) {
  StagedUserConfig config;
  config.schema_ = &schema;
  StagingHandler handler(*config.schema_, *config.root_);
  parseJsonWith(text, handler);
  config.strays_ = handler.strays();
  config.remarks_ = handler.remarks(text);
  return config;
}

}  // namespace paramtrans::usercfg
