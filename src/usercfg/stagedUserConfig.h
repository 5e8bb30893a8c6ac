#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jsonio/textPlace.h"
#include "usercfg/ParamNode.h"
#include "usercfg/nodeEvents.h"
#include "usercfg/remarks.h"

// A user config read from its text without building its document: what the import and both
// variants' readers look up in it, staged from the parser's events, with every parameter's
// node built as its value is parsed.
//
// Which members matter is known before any text: the places of a PlaceSchema ("Version", and
// the sections, sub-sections, "Enable" switches and parameters of both variants' trees, which
// the conversion's tables give: the variant is only known once "Version" is read, which may
// well be the last member). Each object of the text that stands at a place of the schema keeps
// the members the schema names there, found by the member lookup's rule (memberLookup.h), and
// skips the rest with whatever it holds. A parameter's value goes to a NodeEventBuilder, so the
// document and the node tree never exist side by side. A value that the lookup would refuse to
// search is noted, not raised: the refusal is raised by the reading, after a clean parse,
// exactly where the reading over the document raises it. StagedValue gives the readers the
// member lookup, the node parser and the "Enable" reader over the staged values, so one walk of
// a tree reads a document and a staged config alike.

namespace paramtrans::usercfg {

struct StagedPlace;

// What the readers look up in one object, for both variants at once.
struct PlaceSchema {
  enum class Role : std::uint8_t {
    kPlace,  // a section or sub-section: its members are looked up in turn
    kParam,  // a parameter: its value becomes a node
    kFlag,   // "Enable": read when it is a boolean
    kText,   // "Version": read when it is a string
  };
  struct Member {
    std::string key;
    Role role;
    const PlaceSchema* inner;  // kPlace
  };
  std::vector<Member> members;
  std::vector<std::unique_ptr<PlaceSchema>> owned;

  // The member named key ignoring ASCII case, or -1.
  int indexOf(std::string_view key) const;

  // The member key with that role, added when it is not there yet; raises std::logic_error
  // when key is there with another role (one place cannot read a key in two ways).
  void add(const char* key, Role role);
  // The place under key (a section or sub-section), added when it is not there yet.
  PlaceSchema& place(const char* key);
};

// One member of a staged object, as the member lookup would find it.
struct StagedMember {
  bool given = false;          // some member of the object matched the key
  std::size_t keyOrdinal = 0;  // which key of the text it is (jsonio::placesOfKeys)
  // The staging's remarks made inside the member's place, by their numbers.
  std::size_t remarksFrom = 0;
  std::size_t remarksTo = 0;
  std::string name;                    // the matching name the lookup finds
  JsonShape shape = JsonShape::kNull;  // also of a parameter's value, whose node says the rest
  bool flag = false;
  std::string text;
  // kFlag, kText: a value of another JSON type than the one read, as the JSON library dumps it.
  std::string dump;
  NodeDraft node;                      // kParam
  std::unique_ptr<StagedPlace> place;  // kPlace, when the value is an object

  void clear();
};

struct StagedPlace {
  explicit StagedPlace(const PlaceSchema& s) : members(s.members.size()) {}
  std::vector<StagedMember> members;  // in the schema's order
};

// A value of the staged config as the readers see it: a member at a place of the schema, or
// null.
class StagedValue {
 public:
  StagedValue() = default;
  StagedValue(const StagedMember* member, const PlaceSchema* schema)
      : member_(member), schema_(schema) {}

  bool is_null() const { return member_ == nullptr || member_->shape == JsonShape::kNull; }
  JsonShape shape() const { return member_ == nullptr ? JsonShape::kNull : member_->shape; }
  bool is_string() const { return member_ != nullptr && member_->shape == JsonShape::kString; }
  bool is_boolean() const { return member_ != nullptr && member_->shape == JsonShape::kBoolean; }
  const std::string& text() const { return member_->text; }
  bool flag() const { return member_->flag; }
  // The member's name as the text spells it.
  const std::string& name() const { return member_->name; }
  // An "Enable" or "Version" of another type than the one read, as the JSON library dumps it.
  const std::string& dump() const { return member_->dump; }

  // The member lookup: null on null and on an empty array, error 207 on any other value that
  // is no object. key must be one the schema names here.
  StagedValue find(std::string_view key) const;

  // The node parser: the parameter's node, or error 207 where parsing its value raises it.
  ParamNodePtr node() const;

  // Whether the member is in the text (null or not); false for a value that is no member.
  bool given() const { return member_ != nullptr && member_->given; }
  // The names of the members of an object that the schema names here and the text gives, as
  // spelt; none for any other value.
  std::vector<std::string> givenNames() const;
  // How many members of an object the schema names here are given; 0 for any other value.
  std::size_t givenMembers() const;

 private:
  const StagedMember* member_ = nullptr;
  const PlaceSchema* schema_ = nullptr;
};

// The text's first value staged for both variants' readers.
class StagedUserConfig {
 public:
  StagedUserConfig();
  StagedUserConfig(StagedUserConfig&&) noexcept;
  StagedUserConfig& operator=(StagedUserConfig&&) noexcept;
  ~StagedUserConfig();

  StagedValue root() const { return StagedValue(root_.get(), schema_); }

  // The text parsed and staged at the places of schema, which must outlive the result; raises
  // the parse errors that parseJsonText raises.
  static StagedUserConfig stage(const std::string& text, const PlaceSchema& schema);

  // Whether the text held what no reader of either variant looks at, which a config without
  // mistakes does not hold: a member that the schema does not name at a place (other than
  // "$schema" at the root) or that a node's kind does not read, one member name in two letter
  // cases, or a "ValueType" that names no kind. The members that only the other variant reads
  // are not counted here: they are given members of the schema (StagedValue::givenMembers).
  bool hasStrayMembers() const { return strays_; }

  // What the staging noticed at the places and the node builder inside the parameters'
  // values, in the order of the text.
  const std::vector<Remark>& remarks() const { return remarks_; }

 private:
  const PlaceSchema* schema_;
  bool strays_ = false;
  std::vector<Remark> remarks_;
  std::unique_ptr<StagedMember> root_;
};

// The readers' primitives over staged values, as paramParser.h gives them over a document.
inline StagedValue findMemberIgnoreCase(const StagedValue& value, std::string_view key) {
  return value.find(key);
}

inline void parseParamNode(const StagedValue& value, ParamNodePtr& node) {
  node = value.node();
}

inline void readEnableFlag(bool& flag, const StagedValue& subSection) {
  const StagedValue member = subSection.find("Enable");
  if (member.is_boolean()) flag = member.flag();
}

}  // namespace paramtrans::usercfg
