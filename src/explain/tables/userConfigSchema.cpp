/*
 * Builds JSON Schemas for user configs out of the variant tables, so that keys, value shapes and
 * descriptions come from table data. For one variant, the schema builder walks the tree of
 * sections, their parameters and their sub-sections; each parameter's use picks the shape of its
 * node, and its role supplies the words and the description. Small helpers build the recurring
 * pieces, returning each as a new JSON value that the caller moves into its parent. The result is
 * either one variant's schema or a combined one that holds both and picks between them by
 * "Version".
 */
#include "explain/tables/userConfigSchema.h"

#include "explain/tables/variantTables.h"
#include "text/asciiCase.h"

namespace paramtrans::explain {

using convert::CopperUserConfig;
using convert::EnumWord;
using convert::PaperUserConfig;
using convert::ParamSpec;
using convert::ParamUse;
using convert::SectionItem;
using convert::SectionSpec;
using convert::SubSectionSpec;
using text::equalsIgnoreCaseAscii;
using text::toLowerAscii;
using text::toUpperAscii;
using usercfg::NodeType;

namespace {

// A pattern that matches text in any letter case, as the translator compares "ValueType"
// texts, enum words and the version.
std::string anyCase(const std::string& text) {
  // Spelt out as character classes, so the pattern needs no ignore-case flag: "Ab1.2" becomes
  // "[Aa][Bb]1\.2".
  std::string pattern;
  for (const char c : text) {
    const char lower = toLowerAscii(c);
    const char upper = toUpperAscii(c);
    if (lower != upper) {
      // Only a character with two cases gets a class; digits and punctuation compare equal here
      // and go on to the next tests.
      pattern += std::string("[") + upper + lower + "]";
    } else if (std::string("\\^$.|?*+()[]{}/").find(c) != std::string::npos) {
      // Unescaped, a character such as "." would match any character and let a misspelt text pass.
      pattern += std::string("\\") + c;
    } else {
      pattern += c;
    }
  }
  return pattern;
}

// The pattern does the checking; "examples" is an annotation that shows the plain spellings a
// reader would otherwise have to work out from the classes.
Json oneOfTexts(const std::vector<std::string>& texts, const std::string& description) {
  std::string pattern;
  for (const std::string& text : texts) pattern += (pattern.empty() ? "" : "|") + anyCase(text);
  // The group makes both anchors hold for every alternative: without it, "^a|b$" would also accept
  // "ax" and "xb".
  return {{"type", "string"},
          {"pattern", "^(?:" + pattern + ")$"},
          {"examples", texts},
          {"description", description}};
}

Json valueType(const char* kind) {
  return oneOfTexts({kind}, std::string("\"") + kind + "\" in any letter case");
}

// A node of the kind of type tag `type`, its "ValueType" named as the node-kind table names it.
Json node(NodeType type, Json properties, std::vector<std::string> required,
          const std::string& description) {
  // Set for every node, even where "ValueType" is not in required: it may then be left out, but
  // when present it must name this kind. The properties passed in must be a JSON object.
  properties["ValueType"] = valueType(kindName(type));
  return {{"type", "object"},
          {"description", description},
          {"properties", std::move(properties)},
          {"required", std::move(required)},
          {"additionalProperties", false}};
}

Json numberPair() {
  return {{"type", "array"},
          {"items", {{"type", "number"}}},
          {"minItems", 2},
          {"maxItems", 2},
          {"description", "low and high"}};
}

Json doubleNode(const std::string& description) {
  // Without "ValueType" a node is read as a DOUBLE.
  return node(NodeType::kDouble,
              {{"Value", {{"type", "number"}}},
               {"Rank",
                {{"type", "string"},
                 {"examples", {"critical", "default", "cosmetic"}},
                 {"description",
                  "a rank name of the settings' RankOptions, in any letter case; "
                  "\"Default\" when absent"}}}},
              {"Value"}, description);
}

// Unlike a double node, a range must state its "ValueType", since a node without one is read as a
// DOUBLE.
Json rangeNode(const std::string& description) {
  return node(NodeType::kDoubleRange, {{"Value", numberPair()}}, {"ValueType", "Value"},
              description);
}

// A list's elements: null elements are skipped by the parser.
Json arrayOf(Json child) {
  // Null is allowed beside the child's schema, so a list such as [null, {...}] passes.
  return {{"type", "array"}, {"items", {{"anyOf", {{{"type", "null"}}, std::move(child)}}}}};
}

std::string settingsText(const std::vector<std::string>& keys) {
  std::string text;
  for (const std::string& key : keys) text += (text.empty() ? "" : ", ") + key;
  return text;
}

template <class Record>
std::string paramDescription(const ParamSpec<Record>& param, const ParamRole& role) {
  // Decided before the role is looked at, so an unused parameter's text names no targets.
  if (param.use == ParamUse::kUnused) {
    return std::string("read but never used by the ") + VariantTables<Record>::kName + " variant";
  }
  // A copy, because the learn target is appended to it. With targets A and B, procedure P and
  // ranked set, the text reads "sets A, B through the P step; {rank} is each child's rank"; with
  // no target at all it starts "sets the settings".
  std::vector<std::string> keys = role.targets;
  if (role.learn) keys.push_back(std::string("PCBLearnSettings.json ") + learnTarget());
  std::string text = "sets " + (keys.empty() ? std::string("the settings") : settingsText(keys));
  if (!role.procedure.empty()) text += " through the " + role.procedure + " step";
  if (role.ranked) text += "; {rank} is each child's rank";
  return text;
}

template <class Record>
Json paramSchema(const ParamSpec<Record>& param, const ParamRole& role) {
  const std::string description = paramDescription(param, role);
  switch (param.use) {
    case ParamUse::kDouble:
      return doubleNode(description);
    case ParamUse::kDoubleRange:
      return rangeNode(description);
    case ParamUse::kEnum: {
      std::vector<std::string> words;
      for (const EnumWord& word : role.words) words.emplace_back(word.text);
      return node(NodeType::kEnum,
                  {{"Value", oneOfTexts(words, "one of the words, in any letter case")}},
                  {"ValueType", "Value"}, description);
    }
    case ParamUse::kRankedList:
      return node(NodeType::kArray, {{"Array", arrayOf(doubleNode("a value and its rank"))}},
                  {"ValueType", "Array"}, description);
    // Each element is itself a section node with two ranges, and all three levels carry their own
    // "ValueType".
    case ParamUse::kRangeList: {
      Json child = node(NodeType::kSection,
                        {{"Range", rangeNode("the band: begin and end")},
                         {"Value", rangeNode("the lower and upper ratio")}},
                        {"ValueType", "Range", "Value"}, "one band of the list");
      return node(NodeType::kArray, {{"Array", arrayOf(std::move(child))}}, {"ValueType", "Array"},
                  description);
    }
    case ParamUse::kUnused:
      break;
  }
  // Reached by the break of kUnused: any object passes, whatever its members, because its value
  // has no effect on the translation.
  return {{"type", "object"}, {"description", description}};
}

// For sections and sub-sections: no "required" list, so any member may be left out, but a key that
// the tables do not list is refused.
Json objectOf(Json properties, const std::string& description) {
  return {{"type", "object"},
          {"description", description},
          {"properties", std::move(properties)},
          {"additionalProperties", false}};
}

template <class Record>
Json schemaOf() {
  using Tables = VariantTables<Record>;
  const std::string name = Tables::kName;
  // Editors attach a schema to a document through "$schema"; the translator ignores it.
  Json properties = {
      {"$schema",
       {{"type", "string"},
        {"description", "the schema an editor checks this document with; not translated"}}},
      {"Version", oneOfTexts({name}, "names the " + name + " variant, in any letter case")}};
  for (const SectionSpec<Record>& section : Tables::tree()) {
    // Starts as an object rather than null, so that a section without items still gives a valid,
    // empty "properties".
    Json members = Json::object();
    for (const SectionItem<Record>& item : section.items()) {
      // An item holds either a parameter or a sub-section; the sub pointer is followed only when
      // param is null.
      if (item.param != nullptr) {
        members[item.param->key] = paramSchema(*item.param, Tables::role(*item.param));
        continue;
      }
      const SubSectionSpec<Record>& sub = *item.sub;
      const std::vector<std::string> switches = Tables::switches(section.key, sub.key);
      Json enable = {{"type", "boolean"}};
      // An unused flag stays in the schema, as a boolean, since leaving it out would make
      // additionalProperties refuse a config that has it.
      if (!sub.flagUsed) {
        enable["description"] = "read but never used by the " + name + " variant";
      } else {
        enable["description"] =
            "switches " + settingsText(switches) +
            "; the parameters are applied only when it is true (absent or not a boolean: false)";
      }
      Json subMembers = {{"Enable", std::move(enable)}};
      for (const ParamSpec<Record>& param : sub.params) {
        subMembers[param.key] = paramSchema(param, Tables::role(param));
      }
      members[sub.key] = objectOf(std::move(subMembers), "sub-section");
    }
    properties[section.key] = objectOf(std::move(members), "section");
  }
  return {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
          {"title", name + " user config of paramtrans"},
          {"description",
           "The keys the translator reads from a " + name +
               " user config. The translator matches every key ignoring letter case (of two keys "
               "that differ only in case it reads the one that sorts first); this schema spells "
               "each key one way and checks that spelling. A member the translator does not know "
               "is ignored by it and refused here."},
          {"type", "object"},
          {"properties", std::move(properties)},
          {"required", {"Version"}},
          {"additionalProperties", false}};
}

// What an "if" of the one schema asks: a "Version" that names the variant.
Json versionIs(const std::string& name) {
  // Both extra conditions matter: "properties" says nothing about an absent member and "pattern"
  // nothing about a non-string, so without "required" and "type" a config with no "Version", or
  // with a number there, would match every variant's "if".
  return {
      {"properties", {{"Version", {{"type", "string"}, {"pattern", "^" + anyCase(name) + "$"}}}}},
      {"required", {"Version"}}};
}

}  // namespace

nlohmann::json userConfigSchema() {
  const std::string copper = VariantTables<CopperUserConfig>::kName;
  const std::string paper = VariantTables<PaperUserConfig>::kName;
  Json defs = {{copper, schemaOf<CopperUserConfig>()}, {paper, schemaOf<PaperUserConfig>()}};
  Json choices = Json::array();
  // The loop edits the definitions in place, so it must run before they are moved into the result.
  for (auto& [name, schema] : defs.items()) {
    schema.erase("$schema");  // a sub-schema, not a document's own
    // An "if" that does not match passes, so under "allOf" only the named variant's schema
    // applies. A "Version" that names neither is refused by the pattern at the top level.
    choices.push_back({{"if", versionIs(name)}, {"then", {{"$ref", "#/$defs/" + name}}}});
  }
  return {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
          {"title", "user config of paramtrans"},
          {"description",
           "A user config of either variant: \"Version\" picks the variant's schema, so that one "
           "schema serves every user config of a folder."},
          {"type", "object"},
          {"properties",
           {{"Version", oneOfTexts({copper, paper}, "names the variant, in any letter case")}}},
          {"required", {"Version"}},
          {"allOf", std::move(choices)},
          {"$defs", std::move(defs)}};
}

nlohmann::json userConfigSchema(const std::string& variant) {
  if (equalsIgnoreCaseAscii(variant, VariantTables<CopperUserConfig>::kName)) {
    return schemaOf<CopperUserConfig>();
  }
  if (equalsIgnoreCaseAscii(variant, VariantTables<PaperUserConfig>::kName)) {
    return schemaOf<PaperUserConfig>();
  }
  // An unknown variant gives a JSON null, which callers can tell from a schema, as that is an
  // object.
  return nullptr;
}

}  // namespace paramtrans::explain
