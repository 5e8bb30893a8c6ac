#include "explain/fieldListing.h"

#include "settings/inspect/inspectSettingsFields.h"

namespace explain {

void mapRankOptions(FieldLister& io, const RankOptions& ranks) {
  ListedItem& item = io.push(ListedItem::Kind::kField, "RankOptions");
  if (io.mode() == FieldLister::Mode::kShape || ranks.empty()) return;
  Json table = Json::object();
  for (const auto& [name, rank] : ranks) table[name] = writing::value(rank);
  item.value = std::move(table);
}

std::string entryKey(const RankOptions& ranks, std::int32_t rank) {
  if (const std::string* name = ::rankName(ranks, rank)) return *name;
  return "[rank " + std::to_string(rank) + "]";
}

}  // namespace explain
