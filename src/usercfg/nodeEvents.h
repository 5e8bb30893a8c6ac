#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "usercfg/ParamNode.h"
#include "usercfg/remarks.h"

// Parameter nodes built from a JSON parser's events instead of from a parsed document: what
// parseParamNode builds from a value's document, or the refusal it would raise, without the
// document ever being built. A node's members may come in any order and "ValueType" may be the
// last of them, so each object keeps what a node reads of its members ("ValueType", "Value",
// "Rank", "Range", "Array", found as the member lookup finds them) until it closes; then its
// node is made by the same rules as the parser's. Everything else the value holds is skipped.

namespace paramtrans::usercfg {

// The node that parseParamNode builds from a value, or the refusal it would raise instead: the
// member lookup's error 207, met when the value, or a part of it that the parser searches, is
// a string, a number, a boolean or a non-empty array. The refusal is only raised by whoever
// takes the node, and only once the whole text parsed cleanly.
struct NodeDraft {
  ParamNodePtr node;
  bool refused = false;
};

// The node parseParamNode builds from a null value: a DOUBLE without a value.
ParamNodePtr nodeOfNothing();

// Raises the member lookup's error 207, as searching a value that is no object raises it.
[[noreturn]] void raiseNotSearchable();

// Takes the parse events of one JSON value and drafts its node. Each event returns true when it
// completed the value; take() then hands out the draft and the builder starts over.
class NodeEventBuilder {
 public:
  NodeEventBuilder();
  ~NodeEventBuilder();
  NodeEventBuilder(const NodeEventBuilder&) = delete;
  NodeEventBuilder& operator=(const NodeEventBuilder&) = delete;

  bool null();
  bool boolean(bool value);
  bool number(std::int64_t value);
  bool number(std::uint64_t value);
  bool number(double value);
  bool string(std::string& value);
  bool startObject();
  // ordinal: which key event of the whole text this is, for the places of the remarks.
  bool key(std::string& key, std::size_t ordinal = 0);
  bool endObject();
  bool startArray();
  bool endArray();

  NodeDraft take();

  // Whether any value built so far held what a mistake-free node does not: a member that no
  // node reads or that its kind does not read, one member name in two letter cases, or a
  // "ValueType" that names no kind. Kept across take(), for whoever screens a config for
  // mistakes before explaining it.
  bool sawStrayMembers() const { return strays_; }

  // What the builder noticed inside the value it completed last, by the same rules as the
  // flag above, and the exact duplicates: each with its path from the value (a node's
  // members, elements by index), its spelling, its shape and its key's ordinal. Only what a
  // reader of the node meets is kept: nothing inside a member that its kind does not read, or
  // that a member of the same name given later hides. Handed out once.
  std::vector<NotedRemark> takeRemarks();

  // What a node reads of one member, and what an array in a list or count context holds.
  struct Seen;
  struct Frame;

 private:
  bool scalar(JsonShape shape, bool flag, double number, std::string* text,
              NumberForm form = NumberForm::kFloat);
  bool deliver(Seen&& seen);
  Frame& push(std::uint8_t kind);
  bool skip(JsonShape* probe = nullptr);
  bool skipped(bool opens);
  NotedRemark& remark(RemarkKind kind, PathStep step, std::size_t ordinal, std::size_t depth);
  void dropRemarks(std::size_t from, std::size_t to);
  void noteSkippedValue(JsonShape shape);
  void noteNode(Frame& frame, const NodeDraft& draft);

  std::vector<Frame> frames_;  // reused: only the first depth_ are open
  std::size_t depth_ = 0;
  int skipping_ = 0;            // depth inside a value that no node reads
  JsonShape* probe_ = nullptr;  // learns whether the skipped array holds an element
  NodeDraft result_;
  bool strays_ = false;
  std::vector<NotedRemark> noted_;
  std::vector<std::size_t> notedDepth_;        // the depth of the object each remark was made in
  std::size_t pending_ = NotedRemark::kNoKey;  // the remark whose member's value comes next
};

}  // namespace paramtrans::usercfg
