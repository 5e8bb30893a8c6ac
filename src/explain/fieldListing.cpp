/*
 * Gives a rank its listing key; mapCriterions takes a leading '[' as unwritten.
 */
#include "explain/fieldListing.h"

namespace explain {

std::string entryKey(const RankOptions& ranks, std::int32_t rank) {
  if (const std::string* name = ::rankName(ranks, rank)) return *name;
  return unwrittenEntryKey(rank);
}

}  // namespace explain
