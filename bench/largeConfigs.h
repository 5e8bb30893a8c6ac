#pragma once

// Large user configs of two shapes: the example with every list node (every ranked list, every
// range list, every "ARRAY" node of the tree) holding n children, each a copy of the list's
// first child with values of its own, every list's sub-section switched on; and the example
// with one ranked list of n children of one rank. The text is written as the library's writer
// indents it, a piece at a time, so that making it does not take the memory of the document
// it stands for.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace large_configs {

using Json = nlohmann::json;

inline std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

inline const Json* memberIgnoringCase(const Json& node, const char* key) {
  if (!node.is_object()) return nullptr;
  for (auto it = node.begin(); it != node.end(); ++it) {
    if (lowerCase(it.key()) == lowerCase(key)) return &it.value();
  }
  return nullptr;
}

inline bool isList(const Json& node) {
  const Json* kind = memberIgnoringCase(node, "ValueType");
  const Json* items = memberIgnoringCase(node, "Array");
  return kind != nullptr && kind->is_string() && lowerCase(kind->get<std::string>()) == "array" &&
         items != nullptr && items->is_array() && !items->empty();
}

struct List {
  Json* node;
  Json* subSection;  // the object that holds it
  Json child;        // its first child, the template of the others
};

inline void findLists(Json& node, Json* parent, std::vector<List>& lists) {
  if (!node.is_object()) return;
  if (isList(node)) {
    lists.push_back({&node, parent, node["Array"][0]});
    return;
  }
  for (auto& member : node.items()) findLists(member.value(), &node, lists);
}

// Child i of a list: a ranked value cycles through the ranks, a band moves up by ten.
inline Json childOf(const Json& model, std::int64_t i) {
  static const char* const kRanks[] = {"critical", "default", "cosmetic"};
  Json child = model;
  const Json* kind = memberIgnoringCase(model, "ValueType");
  const std::string name =
      kind != nullptr && kind->is_string() ? lowerCase(kind->get<std::string>()) : "double";
  if (name == "section") {
    child["Range"]["Value"] = {static_cast<double>(i * 10), static_cast<double>(i * 10 + 10)};
  } else {
    child["Value"] = 1.0 + static_cast<double>(i % 50);
    child["Rank"] = kRanks[i % 3];
  }
  return child;
}

// Writes root to path with n children in each of lists (found in root), each list's sub-section
// switched on: childText(k, i) is child i of list k, written after the list's indent (its own
// line breaks indented by that much more), or at the start of its line when not indented. Every
// other list keeps its children.
template <typename ChildText>
inline bool writeWithLists(Json& root, const std::vector<List>& lists, std::int64_t n,
                           const std::string& path, bool indented, ChildText childText) {
  // Each list's children stand in for a marker in the dumped tree.
  for (size_t k = 0; k < lists.size(); ++k) {
    (*lists[k].node)["Array"] = "@@list" + std::to_string(k) + "@@";
    if (lists[k].subSection != nullptr && lists[k].subSection->contains("Enable")) {
      (*lists[k].subSection)["Enable"] = true;
    }
  }
  const std::string skeleton = root.dump(4) + "\n";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  size_t at = 0;
  for (;;) {
    const size_t marker = skeleton.find("\"@@list", at);
    if (marker == std::string::npos) break;
    const size_t end = skeleton.find("@@\"", marker + 7);
    const size_t k = std::stoul(skeleton.substr(marker + 7, end - marker - 7));
    const size_t lineStart = skeleton.rfind('\n', marker) + 1;
    const size_t keyIndent = skeleton.find_first_not_of(' ', lineStart) - lineStart;
    const std::string indent(indented ? keyIndent + 4 : 0, ' ');
    out.write(skeleton.data() + at, static_cast<std::streamsize>(marker - at));
    out << "[";
    for (std::int64_t i = 0; i < n; ++i) {
      const std::string child = childText(k, i);
      std::string indented;
      indented.reserve(child.size() + 64);
      for (const char c : child) {
        indented += c;
        if (c == '\n') indented += indent;
      }
      out << (i == 0 ? "\n" : ",\n") << indent << indented;
    }
    out << "\n" << std::string(keyIndent, ' ') << "]";
    at = end + 3;
  }
  out.write(skeleton.data() + at, static_cast<std::streamsize>(skeleton.size() - at));
  return static_cast<bool>(out);
}

inline Json readExample(const std::string& examplePath) {
  std::ifstream in(examplePath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return Json::parse(text.str());
}

// Writes the example at examplePath with n children in every list to path; false when the
// example has no list.
inline bool writeEveryListConfig(const std::string& examplePath, std::int64_t n,
                                 const std::string& path) {
  Json root = readExample(examplePath);
  std::vector<List> lists;
  findLists(root, nullptr, lists);
  if (lists.empty()) return false;
  return writeWithLists(root, lists, n, path, true, [&lists](size_t k, std::int64_t i) {
    return childOf(lists[k].child, i).dump(4);
  });
}

// Writes the example at examplePath with n children in its first ranked list to path, all of
// the rank of its first child and each on a line of its own, unindented, so that every child
// overwrites the one before it: a list of findings alike as long as the text allows (two million
// children make a Paper config of about 100 MB). False when the example has no ranked list.
inline bool writeOneRankConfig(const std::string& examplePath, std::int64_t n,
                               const std::string& path) {
  Json root = readExample(examplePath);
  std::vector<List> lists;
  findLists(root, nullptr, lists);
  const auto ranked = std::find_if(lists.begin(), lists.end(), [](const List& list) {
    return memberIgnoringCase(list.child, "Rank") != nullptr;
  });
  if (ranked == lists.end()) return false;
  const Json model = ranked->child;
  return writeWithLists(root, {*ranked}, n, path, false, [&model](size_t, std::int64_t i) {
    Json child = model;
    child["Value"] = 1.0 + static_cast<double>(i % 50);
    return child.dump();
  });
}

}  // namespace large_configs
