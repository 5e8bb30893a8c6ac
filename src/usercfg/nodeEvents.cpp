#include "usercfg/nodeEvents.h"

#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "usercfg/memberLookup.h"
#include "usercfg/nodeKinds.h"

namespace paramtrans::usercfg {

namespace {

// The members a node reads, in the order of kSlotKeys.
enum Slot : int { kValueType, kValue, kRank, kRange, kArray, kSlots, kNoSlot = -1 };
constexpr const char* kSlotKeys[kSlots] = {"ValueType", "Value", "Rank", "Range", "Array"};

enum FrameKind : std::uint8_t {
  kNodeFrame,   // an object: the members a node reads
  kCountFrame,  // an array whose elements are only counted (and the first two typed)
  kListFrame,   // the "Array" of a node: each element drafted as a child
};

}  // namespace

struct NodeEventBuilder::Seen {
  JsonShape shape = JsonShape::kNull;
  bool flag = false;
  double number = 0.0;
  std::string text;
  // An array's elements, counted up to three, and whether the first two are numbers.
  int count = 0;
  bool numeric[2] = {false, false};
  double numbers[2] = {0.0, 0.0};
  NodeDraft node;                      // an object's node
  std::vector<ParamNodePtr> children;  // a list's nodes, null elements left out
  bool childRefused = false;           // a list element would raise the lookup's error

  void reset() { *this = Seen(); }

  void countElement(JsonShape element, double value) {
    if (count < 2) {
      numeric[count] = element == JsonShape::kNumber;
      numbers[count] = value;
    }
    if (count < 3) ++count;
  }
};

struct NodeEventBuilder::Frame {
  std::uint8_t kind = kNodeFrame;
  int current = kNoSlot;  // kNodeFrame: the slot the coming value fills
  bool claimed[kSlots] = {};
  std::string names[kSlots];  // the member name that each slot holds the value of
  Seen seen[kSlots];
  Seen own;  // kCountFrame, kListFrame: the array itself
};

namespace {

using Seen = NodeEventBuilder::Seen;
using Frame = NodeEventBuilder::Frame;

const Seen kNothing;

void noteMissing(ParamNode& node, const char* key, const Seen& member) {
  node.noValue =
      member.shape == JsonShape::kNull ? NoValue::kMemberAbsent : NoValue::kMemberWrongType;
  node.missingMember = key;
}

bool isArray(const Seen& seen) {
  return seen.shape == JsonShape::kArray || seen.shape == JsonShape::kEmptyArray;
}

// What parseParamNode makes of a value seen so: an object's own draft, the empty node of a
// value that holds no members, the refusal of one that cannot be searched.
NodeDraft draftOf(Seen& seen) {
  switch (seen.shape) {
    case JsonShape::kObject:
      return std::move(seen.node);
    case JsonShape::kNull:
    case JsonShape::kEmptyArray:
      return {nodeOfNothing(), false};
    default:
      return {nullptr, true};
  }
}

// Whether the object held a member that a node of its kind does not read, or "ValueType"
// names no kind.
bool strayMembers(const Frame& frame, const NodeKind* kind, KindChoice choice) {
  if (choice == KindChoice::kUnknownName) return true;
  const NodeKind* read = kind != nullptr ? kind : nodeKindOf(NodeType::kDouble);
  for (int slot = 0; slot < kSlots; ++slot) {
    if (!frame.claimed[slot]) continue;
    bool known = false;
    for (const char* member : read->members) known = known || answersKey(kSlotKeys[slot], member);
    if (!known) return true;
  }
  return false;
}

// The node of an object from what its members were, by the node parser's rules; strays learns
// whether the object held what a mistake-free node does not.
NodeDraft compose(Frame& frame, bool& strays) {
  auto member = [&frame](int slot) -> Seen& {
    return frame.claimed[slot] ? frame.seen[slot] : const_cast<Seen&>(kNothing);
  };
  const Seen& valueType = member(kValueType);
  const NodeKind* kind = nullptr;
  KindChoice choice = KindChoice::kNamed;
  if (valueType.shape != JsonShape::kString) {
    choice = valueType.shape == JsonShape::kNull ? KindChoice::kNoValueType
                                                 : KindChoice::kValueTypeNotText;
  } else {
    kind = findNodeKind(valueType.text);
    if (kind == nullptr) choice = KindChoice::kUnknownName;
  }
  if (strayMembers(frame, kind, choice)) strays = true;

  std::shared_ptr<ParamNode> built;
  const Seen& value = member(kValue);
  switch (kind == nullptr ? NodeType::kDouble : kind->type) {
    case NodeType::kBool: {
      auto node = std::make_shared<BoolNode>();
      if (value.shape == JsonShape::kBoolean) {
        node->value = value.flag;
        node->valid = true;
      } else {
        noteMissing(*node, "Value", value);
      }
      built = std::move(node);
      break;
    }
    case NodeType::kEnum: {
      auto node = std::make_shared<EnumNode>();
      if (value.shape == JsonShape::kString) {
        node->value = value.text;
        node->valid = true;
      } else {
        noteMissing(*node, "Value", value);
      }
      built = std::move(node);
      break;
    }
    case NodeType::kDoubleRange: {
      auto node = std::make_shared<DoubleRangeNode>();
      node->missingMember = "Value";
      if (!isArray(value)) {
        noteMissing(*node, "Value", value);
      } else if (value.count != 2) {
        node->noValue = NoValue::kWrongCount;
      } else if (!value.numeric[0] || !value.numeric[1]) {
        node->noValue = NoValue::kElementNotNumber;
        node->badElement = value.numeric[0] ? 1 : 0;
      } else {
        node->low = value.numbers[0];
        node->high = value.numbers[1];
        node->valid = true;
        node->missingMember = nullptr;
      }
      built = std::move(node);
      break;
    }
    case NodeType::kSection: {
      auto node = std::make_shared<SectionNode>();
      Seen& range = member(kRange);
      if (range.shape == JsonShape::kNull) {
        noteMissing(*node, "Range", range);
      } else {
        NodeDraft rangeNode = draftOf(range);
        if (rangeNode.refused) return rangeNode;
        node->range = std::move(rangeNode.node);
        Seen& sub = member(kValue);
        if (sub.shape == JsonShape::kNull) {
          noteMissing(*node, "Value", sub);
        } else {
          NodeDraft subNode = draftOf(sub);
          if (subNode.refused) return subNode;
          node->value = std::move(subNode.node);
          node->valid = true;
        }
      }
      built = std::move(node);
      break;
    }
    case NodeType::kArray: {
      auto node = std::make_shared<ArrayNode>();
      Seen& items = member(kArray);
      if (!isArray(items)) {
        noteMissing(*node, "Array", items);
      } else {
        if (items.childRefused) return {nullptr, true};
        node->children = std::move(items.children);
        node->valid = true;
      }
      built = std::move(node);
      break;
    }
    default: {
      auto node = std::make_shared<DoubleNode>();
      if (value.shape != JsonShape::kNumber) {
        noteMissing(*node, "Value", value);
      } else {
        node->value = value.number;
        const Seen& rank = member(kRank);
        node->rank = rank.shape == JsonShape::kString ? rank.text : std::string("Default");
        node->valid = true;
      }
      built = std::move(node);
      break;
    }
  }
  built->kindChoice = choice;
  return {std::move(built), false};
}

}  // namespace

ParamNodePtr nodeOfNothing() {
  auto node = std::make_shared<DoubleNode>();
  node->kindChoice = KindChoice::kNoValueType;
  noteMissing(*node, "Value", kNothing);
  return node;
}

void raiseNotSearchable() {
  // The library's own iterator raises it, with its own text.
  static const nlohmann::json kNumber = 0;
  (void)kNumber.begin().key();
  throw std::logic_error("a number was searched");  // never reached
}

NodeEventBuilder::NodeEventBuilder() {
  frames_.reserve(8);
}

NodeEventBuilder::~NodeEventBuilder() = default;

NodeDraft NodeEventBuilder::take() {
  NodeDraft out = std::move(result_);
  result_ = NodeDraft();
  return out;
}

NodeEventBuilder::Frame& NodeEventBuilder::push(std::uint8_t kind) {
  if (depth_ == frames_.size()) frames_.emplace_back();
  Frame& frame = frames_[depth_++];
  frame.kind = kind;
  frame.current = kNoSlot;
  if (kind == kNodeFrame) {
    for (bool& claimed : frame.claimed) claimed = false;
  } else {
    frame.own.reset();
  }
  return frame;
}

bool NodeEventBuilder::skip() {
  skipping_ = 1;
  return false;
}

bool NodeEventBuilder::scalar(JsonShape shape, bool flag, double number, std::string* text) {
  if (skipping_ > 0) return false;
  if (depth_ == 0) {
    result_ =
        shape == JsonShape::kNull ? NodeDraft{nodeOfNothing(), false} : NodeDraft{nullptr, true};
    return true;
  }
  Frame& frame = frames_[depth_ - 1];
  switch (frame.kind) {
    case kNodeFrame: {
      if (frame.current == kNoSlot) return false;
      Seen& seen = frame.seen[frame.current];
      seen.shape = shape;
      seen.flag = flag;
      seen.number = number;
      if (text != nullptr) seen.text = std::move(*text);
      frame.current = kNoSlot;
      return false;
    }
    case kCountFrame:
      frame.own.countElement(shape, number);
      return false;
    default:  // kListFrame: a null element is left out, any other scalar cannot be searched
      if (shape != JsonShape::kNull) frame.own.childRefused = true;
      return false;
  }
}

bool NodeEventBuilder::null() {
  return scalar(JsonShape::kNull, false, 0.0, nullptr);
}

bool NodeEventBuilder::boolean(bool value) {
  return scalar(JsonShape::kBoolean, value, 0.0, nullptr);
}

// Numbers become doubles as the node parser converts them: integers of any size and sign whole.
bool NodeEventBuilder::number(std::int64_t value) {
  return scalar(JsonShape::kNumber, false, static_cast<double>(value), nullptr);
}

bool NodeEventBuilder::number(std::uint64_t value) {
  return scalar(JsonShape::kNumber, false, static_cast<double>(value), nullptr);
}

bool NodeEventBuilder::number(double value) {
  return scalar(JsonShape::kNumber, false, value, nullptr);
}

bool NodeEventBuilder::string(std::string& value) {
  return scalar(JsonShape::kString, false, 0.0, &value);
}

bool NodeEventBuilder::startObject() {
  if (skipping_ > 0) {
    ++skipping_;
    return false;
  }
  if (depth_ == 0) {
    push(kNodeFrame);
    return false;
  }
  Frame& frame = frames_[depth_ - 1];
  switch (frame.kind) {
    case kNodeFrame:
      if (frame.current == kNoSlot) return skip();
      if (frame.current != kValue && frame.current != kRange) {
        // "ValueType", "Rank" and "Array" are only read as what they are: an object.
        frame.seen[frame.current].shape = JsonShape::kObject;
        frame.current = kNoSlot;
        return skip();
      }
      push(kNodeFrame);
      return false;
    case kCountFrame:
      frame.own.countElement(JsonShape::kObject, 0.0);
      return skip();
    default:                                      // kListFrame
      if (frame.own.childRefused) return skip();  // the list is refused whatever follows
      push(kNodeFrame);
      return false;
  }
}

bool NodeEventBuilder::startArray() {
  if (skipping_ > 0) {
    ++skipping_;
    return false;
  }
  if (depth_ == 0) {
    push(kCountFrame);
    return false;
  }
  Frame& frame = frames_[depth_ - 1];
  switch (frame.kind) {
    case kNodeFrame:
      if (frame.current == kNoSlot) return skip();
      push(frame.current == kArray ? kListFrame : kCountFrame);
      return false;
    case kCountFrame:
      frame.own.countElement(JsonShape::kArray, 0.0);
      return skip();
    default:  // kListFrame: an element that is an array is empty or refused
      if (frame.own.childRefused) return skip();
      push(kCountFrame);
      return false;
  }
}

bool NodeEventBuilder::key(std::string& key) {
  if (skipping_ > 0) return false;
  Frame& frame = frames_[depth_ - 1];
  frame.current = kNoSlot;
  for (int slot = 0; slot < kSlots; ++slot) {
    if (!answersKey(key, kSlotKeys[slot])) continue;
    if (frame.claimed[slot] && frame.names[slot] != key) strays_ = true;
    if (frame.claimed[slot] && !foundInstead(key, frame.names[slot])) return false;
    frame.claimed[slot] = true;
    frame.names[slot] = key;
    frame.seen[slot].reset();
    frame.current = slot;
    return false;
  }
  strays_ = true;  // a member that no node reads
  return false;
}

bool NodeEventBuilder::endObject() {
  if (skipping_ > 0) {
    --skipping_;
    return false;
  }
  Frame& frame = frames_[--depth_];
  Seen seen;
  seen.shape = JsonShape::kObject;
  seen.node = compose(frame, strays_);
  return deliver(std::move(seen));
}

bool NodeEventBuilder::endArray() {
  if (skipping_ > 0) {
    --skipping_;
    return false;
  }
  Frame& frame = frames_[--depth_];
  if (frame.kind == kCountFrame) {
    frame.own.shape = frame.own.count == 0 ? JsonShape::kEmptyArray : JsonShape::kArray;
  } else {
    frame.own.shape = JsonShape::kArray;
  }
  return deliver(std::move(frame.own));
}

// A completed container lands where its parent takes it.
bool NodeEventBuilder::deliver(Seen&& seen) {
  if (depth_ == 0) {
    result_ = draftOf(seen);
    return true;
  }
  Frame& parent = frames_[depth_ - 1];
  if (parent.kind == kNodeFrame) {
    parent.seen[parent.current] = std::move(seen);
    parent.current = kNoSlot;
    return false;
  }
  // kListFrame: a child drafted from an element.
  NodeDraft child = draftOf(seen);
  if (child.refused) {
    parent.own.childRefused = true;
  } else {
    parent.own.children.push_back(std::move(child.node));
  }
  return false;
}

}  // namespace paramtrans::usercfg
