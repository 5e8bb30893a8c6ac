#include "explain/fieldListing.h"

#include "settings/inspect/inspectSettingsFields.h"

namespace explain {

namespace {

std::optional<Json> rereadRankOptions(const Json& member) {
  RankOptions ranks;
  const Json document = {{"RankOptions", member}};
  fieldio::FieldReader io(document);
  ::mapRankOptions(io, ranks);
  // An emptied table is written as no "RankOptions": null here.
  return ranks.empty() ? Json() : rankOptionsTable(ranks);
}

}  // namespace

const Json* lookUp(const Json& document, const Json& at) {
  const Json* node = &document;
  for (const Json& step : at) {
    if (step.is_string()) {
      if (!node->is_object()) return nullptr;
      const auto it = node->find(step.get_ref<const std::string&>());
      if (it == node->end()) return nullptr;
      node = &*it;
    } else {
      const std::size_t index = step.get<std::size_t>();
      if (!node->is_array() || index >= node->size()) return nullptr;
      node = &(*node)[index];
    }
  }
  return node;
}

std::optional<Json> rereadAsSwitch(const Json& member) {
  return writing::value(reading::floatAsSwitch(member));
}

void mapRankOptions(FieldLister& io, const RankOptions& ranks) {
  ListedItem& item = io.push(ListedItem::Kind::kField, "RankOptions");
  item.reread = &rereadRankOptions;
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
