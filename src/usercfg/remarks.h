#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "jsonio/textPlace.h"
#include "usercfg/ParamNode.h"

// What the reading of a user config noticed, for whoever tells the user; the library itself
// reads no remark. The staging remarks at the places of the trees, the node builder inside a
// parameter's value; a config without mistakes gets none.

namespace paramtrans::usercfg {

enum class RemarkKind : std::uint8_t {
  kUnknownKey,   // a member the schema does not name at its place ("$schema" at the root aside)
  kCaseVariant,  // a member hidden by one whose name differs only in letter case
  kDuplicate,    // a member given again under the exact same name: the later one is read
  // Inside a parameter's value:
  kNotRead,           // a member that no node reads, or that the node's kind does not read
  kUnknownValueType,  // a "ValueType" string that names no kind (its text in `text`)
  kValueTypeNotText,  // a "ValueType" that is not a string (its shape in `found`)
  // A value that the node parser searches and cannot (a string, a number, a boolean or a
  // non-empty array where a node must be): reading the parameter raises the lookup's error.
  kNotSearchable,
};

// A key, or the index of an element (null elements count).
using PathStep = std::variant<std::string, std::size_t>;

struct Remark {
  RemarkKind kind = RemarkKind::kUnknownKey;
  // The steps from the root to the member: places, parameters and a node's members as the
  // readers name them, the member itself as it is spelt in the text.
  std::vector<PathStep> path;
  JsonShape found = JsonShape::kNull;  // the member's value
  jsonio::TextPlace at;                // the start of its key
  // kCaseVariant, kDuplicate: the key of the member read instead.
  std::optional<jsonio::TextPlace> readInstead;
  // Inside a parameter's value: the node made of the object that holds the member (null when
  // its parameter is refused), whose kind says which members it reads.
  const ParamNode* node = nullptr;
  // kUnknownValueType: the "ValueType" as given; kCaseVariant: the name read instead.
  std::string text;
  // How many steps of the path name the parameter whose value holds the member; 0 for a
  // remark of the staging, at a place.
  std::size_t paramSteps = 0;
};

// A remark whose keys are known by their ordinals only (which key events of the text they
// are), until the text is parsed and the ordinals turned into places.
struct NotedRemark {
  static constexpr std::size_t kNoKey = static_cast<std::size_t>(-1);
  Remark remark;
  std::size_t ordinal = 0;
  std::size_t readInstead = kNoKey;
  bool dropped = false;  // about a member that is not read after all
};

}  // namespace paramtrans::usercfg
