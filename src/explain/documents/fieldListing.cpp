#include "explain/documents/fieldListing.h"

namespace paramtrans::explain {

using settings::RankOptions;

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
  return paramtrans::settings::writing::value(paramtrans::settings::reading::floatAsSwitch(member));
}

std::string entryKey(const RankOptions& ranks, std::int32_t rank) {
  if (const std::string* name = settings::rankName(ranks, rank)) return *name;
  return unwrittenEntryKey(rank);
}

}  // namespace paramtrans::explain
