/*
 * Finds values in a JSON document, by a whole path or one step at a time, and gives the written
 * form of a reread switch and the name an entry is listed under. The lookups return pointers into
 * the document, so they hold only while it lives unchanged.
 */
#include "explain/documents/fieldListing.h"

namespace paramtrans::explain {

using settings::RankOptions;

const Json* lookUp(const Json& document, const Json& at) {
  // An empty path takes no step and gives the document itself.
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

const Json* stepInto(const Json* value, const std::string& key) {
  if (value == nullptr) return nullptr;
  // "[12]" is an index, while "[]", "[*]" and "[rank 3]" are looked up as object keys.
  const bool index = key.size() > 2 && key.front() == '[' && key.back() == ']' &&
                     key.find_first_not_of("0123456789", 1) == key.size() - 1;
  if (index) {
    if (!value->is_array()) return nullptr;
    // Past the array's size at once: the digits of an index key never run longer than that.
    std::size_t i = 0;
    // For "[12]" and five elements, i becomes 1, then 12, and the result is null; stopping there
    // keeps a long digit run from overflowing i.
    for (std::size_t at = 1; at + 1 < key.size(); ++at) {
      i = i * 10 + static_cast<std::size_t>(key[at] - '0');
      if (i >= value->size()) return nullptr;
    }
    return &(*value)[i];
  }
  if (!value->is_object()) return nullptr;
  const auto it = value->find(key);
  return it == value->end() ? nullptr : &*it;
}

const Json* stepInto(const Json* value, std::size_t index) {
  if (value == nullptr || !value->is_array() || index >= value->size()) return nullptr;
  return &(*value)[index];
}

std::optional<Json> rereadAsSwitch(const Json& member) {
  return paramtrans::settings::writing::value(paramtrans::settings::reading::floatAsSwitch(member));
}

std::string entryKey(const RankOptions& ranks, std::int32_t rank) {
  return listedEntryKey(settings::rankName(ranks, rank), rank);
}

}  // namespace paramtrans::explain
