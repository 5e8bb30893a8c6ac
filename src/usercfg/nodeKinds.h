#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "usercfg/ParamNode.h"

// The node kinds of a user config, once: the "ValueType" text that names each kind, its type
// tag, and the members a node of the kind reads. The parser, --explain and --schema all take
// them from here.

namespace paramtrans::usercfg {

struct NodeKind {
  NodeType type;
  const char* name;                  // the "ValueType" text, matched ignoring ASCII case
  std::vector<const char*> members;  // the members a node of this kind reads
};

const std::vector<NodeKind>& nodeKinds();

// The kind "ValueType" names ignoring ASCII case, or null when it names none.
const NodeKind* findNodeKind(std::string_view valueType);

// The kind of a type tag; null for a tag that is no kind.
const NodeKind* nodeKindOf(NodeType type);

}  // namespace paramtrans::usercfg
