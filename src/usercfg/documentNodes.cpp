#include "usercfg/paramParser.h"

// The node parser and the member lookup over a parsed document. The library reads the user
// config staged from its text (usercfg/stagedUserConfig.h) and never calls these: they are
// objects of their own (paramtrans_document_readers), for explain, the driver and the tests.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "jsonio/jsonBasics.h"
#include "usercfg/memberLookup.h"
#include "usercfg/nodeEvents.h"

namespace paramtrans::usercfg {

namespace {

// Hands a parsed value to the node builder as the events its text would give: the document is
// one more source of the same events, so a node is built by one set of rules whichever way the
// user config was read. An object's members come in the document's sorted order, which the
// member lookup's rule does not depend on. The arrays and objects still open are kept on a
// stack of their own, so a document nested as deep as the parser allows costs no call stack.
void replay(const Json& root, NodeEventBuilder& builder) {
  struct Open {
    const Json* container;
    Json::const_iterator next;
  };
  std::vector<Open> open;
  // A scalar's event, or a container's start (it is then open).
  const auto enter = [&](const Json& value) {
    switch (value.type()) {
      case Json::value_t::null:
        builder.null();
        return;
      case Json::value_t::boolean:
        builder.boolean(value.get<bool>());
        return;
      case Json::value_t::number_integer:
        builder.number(value.get<std::int64_t>());
        return;
      case Json::value_t::number_unsigned:
        builder.number(value.get<std::uint64_t>());
        return;
      case Json::value_t::number_float:
        builder.number(value.get<double>());
        return;
      case Json::value_t::string: {
        std::string text = value.get_ref<const std::string&>();
        builder.string(text);
        return;
      }
      case Json::value_t::object:
        builder.startObject();
        open.push_back({&value, value.cbegin()});
        return;
      case Json::value_t::array:
        builder.startArray();
        open.push_back({&value, value.cbegin()});
        return;
      default:  // binary values never come from a text; they are searched as a number is
        builder.number(0.0);
        return;
    }
  };
  enter(root);
  while (!open.empty()) {
    Open& top = open.back();
    if (top.next == top.container->cend()) {
      if (top.container->is_object()) {
        builder.endObject();
      } else {
        builder.endArray();
      }
      open.pop_back();
      continue;
    }
    const Json& item = *top.next;
    if (top.container->is_object()) {
      std::string key = top.next.key();
      builder.key(key);
    }
    ++top.next;
    enter(item);  // may grow the stack: top is not used after it
  }
}

}  // namespace

const nlohmann::json& findMemberIgnoreCase(const nlohmann::json& value, std::string_view key) {
  static const Json kNull;
  if (value.is_object()) {
    const auto* found =
        lookupMember(value.get_ref<const Json::object_t&>(), key,
                     [](const auto& member) -> const std::string& { return member.first; });
    return found != nullptr ? found->second : kNull;
  }
  // Iterating a null value or an empty array visits nothing; any other non-object yields an
  // iterator whose key() raises the library's invalid_iterator 207, which is meant to pass up.
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (answersKey(it.key(), key)) return it.value();
  }
  return kNull;
}

void parseParamNode(const nlohmann::json& value, ParamNodePtr& node) {
  NodeEventBuilder builder;
  replay(value, builder);
  NodeDraft draft = builder.take();
  if (draft.refused) raiseNotSearchable();
  node = std::move(draft.node);
}

void readEnableFlag(bool& flag, const nlohmann::json& subSection) {
  const Json& member = findMemberIgnoreCase(subSection, "Enable");
  if (member.is_boolean()) flag = member.get<bool>();
}

}  // namespace paramtrans::usercfg
