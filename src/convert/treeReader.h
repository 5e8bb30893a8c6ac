#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "usercfg/ParamNode.h"
#include "usercfg/paramParser.h"

// A variant's user-config tree as data: sections, sub-sections with their "Enable" flag, and
// parameters, each tied to its member of the variant's typed record. One walker reads any such
// tree; the same tables tell which node kind each parameter must have to be used.

// What the conversion takes from a parameter.
enum class ParamUse {
  kEnum,         // an EnumNode
  kDouble,       // a DoubleNode
  kDoubleRange,  // a DoubleRangeNode
  kRankedList,   // an ArrayNode of DoubleNodes, each with its rank name
  kRangeList,    // an ArrayNode of SectionNodes holding two DoubleRangeNodes
  kUnused,       // read and kept, never used
};

template <typename Record>
struct ParamSpec {
  const char* key;
  ParamUse use;
  ParamNodePtr& (*member)(Record&);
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
// document (nlohmann::json) or a staged user config's value (convert/stagedUserConfig.h):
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
