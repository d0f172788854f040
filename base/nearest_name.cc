/*
 * Scores each known name against the word with a table of edit costs and keeps the cheapest one
 * within a limit that grows with the word's length.
 */
#include "base/nearest_name.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string_view>

namespace orvanta::base {

namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Edits that turn `a` into `b`, in halves: a letter put in, taken out,
// changed, or two neighbours swapped is 2, a change of case alone 1.
std::size_t edit_halves(std::string_view a, std::string_view b) {
  // d[i][j] is the cost of turning the first i characters of a into the first j of b.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = 2 * i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = 2 * j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1]                 ? 0
                                 : lower(a[i - 1]) == lower(b[j - 1]) ? 1
                                                                      : 2;
      d[i][j] = std::min({d[i - 1][j] + 2, d[i][j - 1] + 2, d[i - 1][j - 1] + change});
      // A swap costs 2 in all: "ab" to "ba" would otherwise cost 4, as two changes.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 2);
      }
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::optional<std::string> nearest_name(const std::string& word,
                                        const std::vector<std::string>& known) {
  // For a word of dashes alone the search gives npos, which min cuts to the size, so letters is 0
  // and cannot wrap.
  const std::size_t letters = word.size() - std::min(word.find_first_not_of('-'), word.size());
  // In halves, and never below one whole edit: 4 letters allow 2, 6 allow 4.
  const std::size_t allowed = 2 * std::max<std::size_t>(1, letters / 3);
  std::optional<std::string> best;
  // One above the limit, so that a distance equal to it still passes the strict comparison.
  std::size_t best_distance = allowed + 1;
  for (const std::string& name : known) {
    const std::size_t distance = edit_halves(word, name);
    if (distance < best_distance) {
      best = name;
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace orvanta::base
