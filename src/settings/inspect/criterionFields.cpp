#include "settings/inspect/criterionFields.h"

#include "settings/readingRules.h"

namespace paramtrans::settings {

void FieldRule<RankOptions>::read(const Json& v, RankOptions& ranks) {
  ranks.clear();
  // items() names an array's elements by their index and a lone number by "".
  for (const auto& item : v.items()) ranks[item.key()] = reading::int32(item.value());
}

Json FieldRule<RankOptions>::write(const RankOptions& ranks) {
  Json table = Json::object();
  for (const auto& [name, rank] : ranks) table[name] = writing::value(rank);
  return table;
}

const std::string* rankName(const RankOptions& ranks, std::int32_t rank) {
  for (const auto& [name, value] : ranks) {
    if (value == rank) return name.empty() ? nullptr : &name;
  }
  return nullptr;
}

}  // namespace paramtrans::settings
