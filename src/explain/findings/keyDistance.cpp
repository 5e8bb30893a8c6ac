/*
 * Measures how far apart two keys are with a table of prefix distances, and picks from a candidate
 * list the nearest key within a limit that grows with the key's length.
 */
#include "explain/findings/keyDistance.h"

#include <algorithm>

#include "text/asciiCase.h"

namespace paramtrans::explain {

using text::toLowerAscii;

std::size_t keyDistance(const std::string& a, const std::string& b) {
  const std::string x = toLowerAscii(a);
  const std::string y = toLowerAscii(b);
  // d[i][j] is the distance between the first i characters of x and the first j of y.
  std::vector<std::vector<std::size_t>> d(x.size() + 1, std::vector<std::size_t>(y.size() + 1));
  for (std::size_t i = 0; i <= x.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= y.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= x.size(); ++i) {
    for (std::size_t j = 1; j <= y.size(); ++j) {
      const std::size_t cost = x[i - 1] == y[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // "ab" against "ba" costs d[0][0] + 1 = 1 here, not 2; the guards keep i - 2 and j - 2 from
      // wrapping.
      if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[x.size()][y.size()];
}

std::optional<std::string> nearestKey(const std::string& key,
                                      const std::vector<std::string>& candidates) {
  const std::size_t limit = std::max<std::size_t>(2, key.size() / 3);
  std::optional<std::string> best;
  // Starting one past the limit lets the strict comparison accept a distance equal to it.
  std::size_t bestDistance = limit + 1;
  for (const std::string& candidate : candidates) {
    const std::size_t distance = keyDistance(key, candidate);
    if (distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace paramtrans::explain
