#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace paramtrans::explain {

// Edits (insertions, deletions, substitutions, swaps of two neighbours) between two texts,
// ignoring ASCII letter case.
std::size_t keyDistance(const std::string& a, const std::string& b);

// The candidate closest to key when it is close enough to be a misspelling of it: at most two
// edits, or a third of the key's length for a longer key. The first of equally close ones.
std::optional<std::string> nearestKey(const std::string& key,
                                      const std::vector<std::string>& candidates);

}  // namespace paramtrans::explain
