#include "usercfg/nodeEvents.h"

#include <algorithm>
#include <limits>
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
  NumberForm form = NumberForm::kFloat;
  std::string text;
  // An array's elements, counted, and the first two's shapes and numbers.
  std::size_t count = 0;
  JsonShape shapes[2] = {JsonShape::kNull, JsonShape::kNull};
  double numbers[2] = {0.0, 0.0};
  NumberForm forms[2] = {NumberForm::kFloat, NumberForm::kFloat};
  NodeDraft node;                      // an object's node
  std::vector<ParamNodePtr> children;  // a list's nodes, null elements left out
  std::vector<std::size_t> elementOf;  // each child's element, once a null element was seen
  bool childRefused = false;           // a list element would raise the lookup's error
  // The builder's remarks made inside the value, by their numbers.
  std::size_t remarksFrom = 0;
  std::size_t remarksTo = 0;

  void reset() { *this = Seen(); }

  bool numeric(int i) const { return shapes[i] == JsonShape::kNumber; }

  void countElement(JsonShape element, double value, NumberForm numberForm) {
    if (count < 2) {
      shapes[count] = element;
      numbers[count] = value;
      forms[count] = numberForm;
    }
    ++count;
  }

  // A list's element i made the child node.
  void addChild(ParamNodePtr node, std::size_t i) {
    if (elementOf.empty() && i != children.size()) {
      for (std::size_t k = 0; k < children.size(); ++k) elementOf.push_back(k);
      elementOf.push_back(i);
    } else if (!elementOf.empty()) {
      elementOf.push_back(i);
    }
    children.push_back(std::move(node));
  }
};

struct NodeEventBuilder::Frame {
  std::uint8_t kind = kNodeFrame;
  int current = kNoSlot;  // kNodeFrame: the slot the coming value fills
  bool claimed[kSlots] = {};
  std::string names[kSlots];          // the member name that each slot holds the value of
  std::size_t ordinals[kSlots] = {};  // its key's ordinal
  Seen seen[kSlots];
  Seen own;                     // kCountFrame, kListFrame: the array itself
  std::size_t remarksFrom = 0;  // the builder's remarks made since the frame opened
  std::size_t elements = 0;     // kListFrame: the elements begun so far, null ones too
};

namespace {

using Seen = NodeEventBuilder::Seen;
using Frame = NodeEventBuilder::Frame;

const Seen kNothing;

void noteMissing(ParamNode& node, const char* key, const Seen& member) {
  node.noValue =
      member.shape == JsonShape::kNull ? NoValue::kMemberAbsent : NoValue::kMemberWrongType;
  node.missingMember = key;
  node.memberGiven = &member != &kNothing;
  node.found = member.shape;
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

// Whether a node of the kind reads the slot's member.
bool reads(const NodeKind* kind, int slot) {
  const NodeKind* read = kind != nullptr ? kind : nodeKindOf(NodeType::kDouble);
  for (const char* member : read->members) {
    if (answersKey(kSlotKeys[slot], member)) return true;
  }
  return false;
}

// The slots whose values the node of the kind takes its own nodes from.
bool nodeTaken(NodeType type, int slot, const Frame& frame) {
  switch (type) {
    case NodeType::kSection:
      return slot == kRange || (slot == kValue && frame.claimed[kRange] &&
                                frame.seen[kRange].shape != JsonShape::kNull);
    case NodeType::kArray:
      return slot == kArray;
    default:
      return false;
  }
}

// The kind that an object's "ValueType" names (null: a DOUBLE, for the reason in choice).
const NodeKind* chosenKind(const Frame& frame, KindChoice& choice) {
  choice = KindChoice::kNamed;
  const Seen& valueType = frame.claimed[kValueType] ? frame.seen[kValueType] : kNothing;
  if (valueType.shape != JsonShape::kString) {
    choice = valueType.shape == JsonShape::kNull ? KindChoice::kNoValueType
                                                 : KindChoice::kValueTypeNotText;
    return nullptr;
  }
  const NodeKind* kind = findNodeKind(valueType.text);
  if (kind == nullptr) choice = KindChoice::kUnknownName;
  return kind;
}

// The node of an object from what its members were, by the node parser's rules.
NodeDraft compose(Frame& frame) {
  auto member = [&frame](int slot) -> Seen& {
    return frame.claimed[slot] ? frame.seen[slot] : const_cast<Seen&>(kNothing);
  };
  KindChoice choice = KindChoice::kNamed;
  const NodeKind* kind = chosenKind(frame, choice);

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
        node->memberGiven = true;
        node->elementCount = static_cast<std::uint32_t>(
            std::min<std::size_t>(value.count, std::numeric_limits<std::uint32_t>::max()));
      } else if (!value.numeric(0) || !value.numeric(1)) {
        node->noValue = NoValue::kElementNotNumber;
        node->memberGiven = true;
        node->badElement = value.numeric(0) ? 1 : 0;
        node->found = value.shapes[node->badElement];
      } else {
        node->low = value.numbers[0];
        node->high = value.numbers[1];
        node->numberForms[0] = value.forms[0];
        node->numberForms[1] = value.forms[1];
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
        node->elementOf = std::move(items.elementOf);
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
        node->numberForms[0] = value.form;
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
  frame.remarksFrom = noted_.size();
  frame.elements = 0;
  if (kind == kNodeFrame) {
    for (bool& claimed : frame.claimed) claimed = false;
  } else {
    frame.own.reset();
  }
  return frame;
}

std::vector<NotedRemark> NodeEventBuilder::takeRemarks() {
  std::vector<NotedRemark> out;
  for (NotedRemark& noted : noted_) {
    if (!noted.dropped) out.push_back(std::move(noted));
  }
  noted_.clear();
  notedDepth_.clear();
  return out;
}

// A remark about the member spelt so in the object open at depth: its path runs through the
// members and elements that hold that object.
NotedRemark& NodeEventBuilder::remark(RemarkKind kind, PathStep step, std::size_t ordinal,
                                      std::size_t depth) {
  NotedRemark noted;
  noted.remark.kind = kind;
  noted.ordinal = ordinal;
  for (std::size_t i = 1; i <= depth; ++i) {
    const Frame& parent = frames_[i - 1];
    if (parent.kind == kNodeFrame) {
      noted.remark.path.emplace_back(std::string(kSlotKeys[parent.current]));
    } else {
      noted.remark.path.emplace_back(parent.elements - 1);
    }
  }
  noted.remark.path.push_back(std::move(step));
  noted_.push_back(std::move(noted));
  notedDepth_.push_back(depth);
  return noted_.back();
}

void NodeEventBuilder::dropRemarks(std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to && i < noted_.size(); ++i) noted_[i].dropped = true;
}

// The value of a member that no slot takes, which a remark may be waiting for.
void NodeEventBuilder::noteSkippedValue(JsonShape shape) {
  if (pending_ == NotedRemark::kNoKey) return;
  noted_[pending_].remark.found = shape;
  pending_ = NotedRemark::kNoKey;
}

bool NodeEventBuilder::skip(JsonShape* probe) {
  skipping_ = 1;
  probe_ = probe;
  return false;
}

// Whether a value that starts here lies inside a skipped one.
bool NodeEventBuilder::skipped(bool opens) {
  if (skipping_ == 0) return false;
  if (skipping_ == 1 && probe_ != nullptr) {
    *probe_ = JsonShape::kArray;
    probe_ = nullptr;
  }
  if (opens) ++skipping_;
  return true;
}

// What the reading of the object that closes at frame remarks on: a "ValueType" that names no
// kind or is no string, the members that its kind does not read; nothing of what lies inside
// a member whose node the kind does not take.
void NodeEventBuilder::noteNode(Frame& frame, const NodeDraft& draft) {
  KindChoice choice = KindChoice::kNamed;
  const NodeKind* kind = chosenKind(frame, choice);
  const NodeType type = kind == nullptr ? NodeType::kDouble : kind->type;
  const std::size_t depth = depth_;
  if (choice == KindChoice::kUnknownName) {
    strays_ = true;
    Remark& named = remark(RemarkKind::kUnknownValueType, frame.names[kValueType],
                           frame.ordinals[kValueType], depth)
                        .remark;
    named.found = JsonShape::kString;
    named.text = frame.seen[kValueType].text;
  } else if (choice == KindChoice::kValueTypeNotText) {
    remark(RemarkKind::kValueTypeNotText, frame.names[kValueType], frame.ordinals[kValueType],
           depth)
        .remark.found = frame.seen[kValueType].shape;
  }
  if (type == NodeType::kSection) {
    // The parser searches "Range", then (once "Range" is there) "Value": either may refuse.
    for (const int slot : {kRange, kValue}) {
      if (!nodeTaken(type, slot, frame) || !frame.claimed[slot]) continue;
      const JsonShape shape = frame.seen[slot].shape;
      if (shape == JsonShape::kNull || shape == JsonShape::kObject ||
          shape == JsonShape::kEmptyArray) {
        continue;
      }
      remark(RemarkKind::kNotSearchable, std::string(kSlotKeys[slot]), NotedRemark::kNoKey, depth)
          .remark.found = shape;
    }
  }
  for (int slot = 0; slot < kSlots; ++slot) {
    if (!frame.claimed[slot]) continue;
    if (!reads(kind, slot)) {
      strays_ = true;
      remark(RemarkKind::kNotRead, frame.names[slot], frame.ordinals[slot], depth).remark.found =
          frame.seen[slot].shape;
    }
    if (!nodeTaken(type, slot, frame)) {
      dropRemarks(frame.seen[slot].remarksFrom, frame.seen[slot].remarksTo);
    }
  }
  if (draft.refused) return;
  for (std::size_t i = frame.remarksFrom; i < noted_.size(); ++i) {
    if (notedDepth_[i] == depth && noted_[i].remark.node == nullptr) {
      noted_[i].remark.node = draft.node.get();
    }
  }
}

bool NodeEventBuilder::scalar(JsonShape shape, bool flag, double number, std::string* text,
                              NumberForm form) {
  if (skipped(false)) return false;
  if (depth_ == 0) {
    result_ =
        shape == JsonShape::kNull ? NodeDraft{nodeOfNothing(), false} : NodeDraft{nullptr, true};
    return true;
  }
  Frame& frame = frames_[depth_ - 1];
  switch (frame.kind) {
    case kNodeFrame: {
      if (frame.current == kNoSlot) {
        noteSkippedValue(shape);
        return false;
      }
      Seen& seen = frame.seen[frame.current];
      seen.shape = shape;
      seen.flag = flag;
      seen.number = number;
      seen.form = form;
      if (text != nullptr) seen.text = std::move(*text);
      frame.current = kNoSlot;
      return false;
    }
    case kCountFrame:
      frame.own.countElement(shape, number, form);
      return false;
    default:  // kListFrame: a null element is left out, any other scalar cannot be searched
      ++frame.elements;
      if (shape != JsonShape::kNull) {
        frame.own.childRefused = true;
        remark(RemarkKind::kNotSearchable, frame.elements - 1, NotedRemark::kNoKey, depth_ - 1)
            .remark.found = shape;
      }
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
  return scalar(JsonShape::kNumber, false, static_cast<double>(value), nullptr,
                NumberForm::kInteger);
}

bool NodeEventBuilder::number(std::uint64_t value) {
  return scalar(JsonShape::kNumber, false, static_cast<double>(value), nullptr,
                NumberForm::kUnsigned);
}

bool NodeEventBuilder::number(double value) {
  return scalar(JsonShape::kNumber, false, value, nullptr);
}

bool NodeEventBuilder::string(std::string& value) {
  return scalar(JsonShape::kString, false, 0.0, &value);
}

bool NodeEventBuilder::startObject() {
  if (skipped(true)) return false;
  if (depth_ == 0) {
    push(kNodeFrame);
    return false;
  }
  Frame& frame = frames_[depth_ - 1];
  switch (frame.kind) {
    case kNodeFrame:
      if (frame.current == kNoSlot) {
        noteSkippedValue(JsonShape::kObject);
        return skip();
      }
      if (frame.current != kValue && frame.current != kRange) {
        // "ValueType", "Rank" and "Array" are only read as what they are: an object.
        frame.seen[frame.current].shape = JsonShape::kObject;
        frame.current = kNoSlot;
        return skip();
      }
      push(kNodeFrame);
      return false;
    case kCountFrame:
      frame.own.countElement(JsonShape::kObject, 0.0, NumberForm::kFloat);
      return skip();
    default:  // kListFrame: the list may be refused already; its elements are still remarked on
      ++frame.elements;
      push(kNodeFrame);
      return false;
  }
}

bool NodeEventBuilder::startArray() {
  if (skipped(true)) return false;
  if (depth_ == 0) {
    push(kCountFrame);
    return false;
  }
  Frame& frame = frames_[depth_ - 1];
  switch (frame.kind) {
    case kNodeFrame:
      if (frame.current == kNoSlot) {
        if (pending_ == NotedRemark::kNoKey) return skip();
        JsonShape& found = noted_[pending_].remark.found;
        pending_ = NotedRemark::kNoKey;
        found = JsonShape::kEmptyArray;
        return skip(&found);
      }
      push(frame.current == kArray ? kListFrame : kCountFrame);
      return false;
    case kCountFrame:
      frame.own.countElement(JsonShape::kArray, 0.0, NumberForm::kFloat);
      return skip();
    default:  // kListFrame: an element that is an array is empty or refused
      ++frame.elements;
      push(kCountFrame);
      return false;
  }
}

bool NodeEventBuilder::key(std::string& key, std::size_t ordinal) {
  if (skipping_ > 0) return false;
  const std::size_t depth = depth_ - 1;
  Frame& frame = frames_[depth];
  frame.current = kNoSlot;
  pending_ = NotedRemark::kNoKey;
  for (int slot = 0; slot < kSlots; ++slot) {
    if (!answersKey(key, kSlotKeys[slot])) continue;
    Seen& seen = frame.seen[slot];
    if (frame.claimed[slot]) {
      const bool replaces = foundInstead(key, frame.names[slot]);
      if (frame.names[slot] == key) {
        NotedRemark& noted =
            remark(RemarkKind::kDuplicate, frame.names[slot], frame.ordinals[slot], depth);
        noted.readInstead = ordinal;
        noted.remark.found = seen.shape;
      } else {
        strays_ = true;
        if (replaces) {
          NotedRemark& noted =
              remark(RemarkKind::kCaseVariant, frame.names[slot], frame.ordinals[slot], depth);
          noted.readInstead = ordinal;
          noted.remark.found = seen.shape;
          noted.remark.text = key;
        } else {
          NotedRemark& noted = remark(RemarkKind::kCaseVariant, key, ordinal, depth);
          noted.readInstead = frame.ordinals[slot];
          noted.remark.text = frame.names[slot];
          pending_ = noted_.size() - 1;
          return false;
        }
      }
      // What was remarked inside the member hidden now is about nothing read.
      dropRemarks(seen.remarksFrom, seen.remarksTo);
    }
    frame.claimed[slot] = true;
    frame.names[slot] = key;
    frame.ordinals[slot] = ordinal;
    seen.reset();
    seen.remarksFrom = seen.remarksTo = noted_.size();
    frame.current = slot;
    return false;
  }
  strays_ = true;  // a member that no node reads
  remark(RemarkKind::kNotRead, key, ordinal, depth);
  pending_ = noted_.size() - 1;
  return false;
}

bool NodeEventBuilder::endObject() {
  if (skipping_ > 0) {
    if (--skipping_ == 0) probe_ = nullptr;
    return false;
  }
  Frame& frame = frames_[--depth_];
  Seen seen;
  seen.shape = JsonShape::kObject;
  seen.node = compose(frame);
  noteNode(frame, seen.node);
  return deliver(std::move(seen));
}

bool NodeEventBuilder::endArray() {
  if (skipping_ > 0) {
    if (--skipping_ == 0) probe_ = nullptr;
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
    Seen& slot = parent.seen[parent.current];
    const std::size_t from = slot.remarksFrom;
    slot = std::move(seen);
    slot.remarksFrom = from;
    slot.remarksTo = noted_.size();
    parent.current = kNoSlot;
    return false;
  }
  // kListFrame: a child drafted from an element.
  const JsonShape shape = seen.shape;
  NodeDraft child = draftOf(seen);
  if (child.refused) {
    parent.own.childRefused = true;
    // An object is refused for what it holds, which is remarked where it stands.
    if (shape != JsonShape::kObject) {
      remark(RemarkKind::kNotSearchable, parent.elements - 1, NotedRemark::kNoKey, depth_ - 1)
          .remark.found = shape;
    }
  } else if (!parent.own.childRefused) {
    parent.own.addChild(std::move(child.node), parent.elements - 1);
  }
  return false;
}

}  // namespace paramtrans::usercfg
