#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "usercfg/ParamNode.h"
#include "usercfg/paramParser.h"

// A variant's user-config tree as data: sections, sub-sections with their "Enable" flag, and
// parameters, each tied to its member of the variant's typed record. One walker reads any such
// tree; the same tables tell which node kind each parameter must have to be used.

namespace paramtrans::convert {

using usercfg::findMemberIgnoreCase;
using usercfg::ParamNodePtr;
using usercfg::parseParamNode;
using usercfg::readEnableFlag;

// What the conversion takes from a parameter.
enum class ParamUse {
  kEnum,         // an EnumNode
  kDouble,       // a DoubleNode
  kDoubleRange,  // a DoubleRangeNode
  kRankedList,   // an ArrayNode of DoubleNodes, each with its rank name
  kRangeList,    // an ArrayNode of SectionNodes holding two DoubleRangeNodes
  kUnused,       // read and kept, never used
};

namespace tree_detail {

template <auto Member, class Object>
auto& follow(Object& object) {
  return object.*Member;
}
template <auto First, auto Second, auto... Rest, class Object>
auto& follow(Object& object) {
  return follow<Second, Rest...>(object.*First);
}

template <class MemberPointer>
struct ClassOf;
template <class Class, class Member>
struct ClassOf<Member Class::*> {
  using Type = Class;
  using Field = Member;
};
template <auto First>
using RecordOf = typename ClassOf<decltype(First)>::Type;

// The member at Path of a record (Record and Field const for the reading accessor).
template <class Record, class Field, auto... Path>
Field& memberAt(Record& record) {
  return follow<Path...>(record);
}

}  // namespace tree_detail

// One parameter of a variant's record, by its member path and the node kind the conversion
// takes from it: the tree row and the conversion step both name it, so that its member path is
// written once and a step whose factory does not fit its kind does not compile.
template <class Record, ParamUse Use>
struct ParamOf {
  ParamNodePtr& (*member)(Record&);
  const ParamNodePtr& (*read)(const Record&);
};

// One sub-section's "Enable" flag of a variant's record, by its member path; it stands for the
// flag in the tree row and in the step that hangs on it.
template <class Record>
struct FlagOf {
  using Member = bool& (*)(Record&);
  using Read = const bool& (*)(const Record&);
  Member member;
  Read read;
  constexpr operator Member() const { return member; }
  constexpr operator Read() const { return read; }
};

// A parameter by its members from the record: parameter<ParamUse::kDouble,
// &CopperUserConfig::drill, &CopperUserConfig::Drill::shift, &...::Shift::distance>.
template <ParamUse Use, auto First, auto... Rest>
inline constexpr ParamOf<tree_detail::RecordOf<First>, Use> parameter{
    &tree_detail::memberAt<tree_detail::RecordOf<First>, ParamNodePtr, First, Rest...>,
    &tree_detail::memberAt<const tree_detail::RecordOf<First>, const ParamNodePtr, First, Rest...>};

// A sub-section's "Enable" flag by its members from the record.
template <auto First, auto... Rest>
inline constexpr FlagOf<tree_detail::RecordOf<First>> flagAt{
    &tree_detail::memberAt<tree_detail::RecordOf<First>, bool, First, Rest...>,
    &tree_detail::memberAt<const tree_detail::RecordOf<First>, const bool, First, Rest...>};

// The tokens of a sub-section at Section then Sub of the record: its "Enable" flag, and
// kParam<Use, &Fields::member> for each of its parameters.
template <auto Section, auto Sub>
struct SubSectionAt {
  using Fields = typename tree_detail::ClassOf<decltype(Sub)>::Field;
  static constexpr auto enable = flagAt<Section, Sub, &Fields::enable>;
  template <ParamUse Use, ParamNodePtr Fields::*Member>
  static constexpr auto kParam = parameter<Use, Section, Sub, Member>;
};

template <typename Record>
struct ParamSpec {
  const char* key;
  ParamUse use;
  ParamNodePtr& (*member)(Record&);

  ParamSpec(const char* name, ParamUse kind, ParamNodePtr& (*accessor)(Record&))
      : key(name), use(kind), member(accessor) {}
  // A row of the tree by the parameter's token: its kind and member come with it.
  template <ParamUse Use>
  ParamSpec(const char* name, ParamOf<Record, Use> param)
      : key(name), use(Use), member(param.member) {}
};

template <typename Record>
struct SubSectionSpec {
  const char* key;
  bool& (*flag)(Record&);
  std::vector<ParamSpec<Record>> params;  // empty for a sub-section that is only a switch
  bool flagUsed = true;                   // false: read and kept, never used
};

// One item of a section, in the section's order: a sub-section, or a parameter of the section
// itself (sub == nullptr).
template <typename Record>
struct SectionItem {
  const SubSectionSpec<Record>* sub;
  const ParamSpec<Record>* param;
};

template <typename Record>
struct SectionSpec {
  const char* key;
  std::vector<SubSectionSpec<Record>> subSections;
  std::vector<ParamSpec<Record>> params;  // the section's own parameters
  // Where the section's own parameters stand: after this many sub-sections.
  size_t paramsAfter = 0;

  std::vector<SectionItem<Record>> items() const {
    std::vector<SectionItem<Record>> out;
    for (size_t i = 0; i <= subSections.size(); ++i) {
      if (i == paramsAfter) {
        for (const auto& p : params) out.push_back({nullptr, &p});
      }
      if (i < subSections.size()) out.push_back({&subSections[i], nullptr});
    }
    return out;
  }
};

template <typename Record>
using TreeSpec = std::vector<SectionSpec<Record>>;

// Reads the tree into record. Absent or null sections and sub-sections leave their members
// untouched; a present sub-section reads its "Enable" and then every parameter, a missing one
// becoming a node that holds no value. Keys match ignoring ASCII case at every level; a value
// that cannot be searched raises the JSON library's error 207, which passes up. Value is a
// document (nlohmann::json) or a staged user config's value (usercfg/stagedUserConfig.h):
// both give the member lookup, the node parser and the "Enable" reader, so one walk reads both.
template <typename Record, typename Value>
void readTree(const Value& root, const TreeSpec<Record>& tree, Record& record) {
  if (root.is_null()) return;
  for (const SectionSpec<Record>& section : tree) {
    const auto& sectionValue = findMemberIgnoreCase(root, section.key);
    if (sectionValue.is_null()) continue;
    for (const SectionItem<Record>& item : section.items()) {
      if (item.param != nullptr) {
        parseParamNode(findMemberIgnoreCase(sectionValue, item.param->key),
                       item.param->member(record));
        continue;
      }
      const auto& subValue = findMemberIgnoreCase(sectionValue, item.sub->key);
      if (subValue.is_null()) continue;
      readEnableFlag(item.sub->flag(record), subValue);
      for (const ParamSpec<Record>& param : item.sub->params) {
        parseParamNode(findMemberIgnoreCase(subValue, param.key), param.member(record));
      }
    }
  }
}

}  // namespace paramtrans::convert
