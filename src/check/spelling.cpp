#include "check/spelling.h"

#include <algorithm>
#include <array>

#include "platform/byte_classes.h"

namespace zelbrim::check {

int edit_distance(std::string_view a, std::string_view b, int limit) {
  // Only names and name-like words are compared: both fit the fixed rows.
  constexpr std::size_t longest = 2 * max_name_length;
  const int over = limit + 1;
  if (a.size() > longest || b.size() > longest) return over;
  const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
  if (n - m > limit || m - n > limit) return over;
  // Only cells within `limit` of the diagonal can hold a distance up to `limit`; the others
  // count as `over`.
  std::array<int, longest + 1> row{};
  for (int j = 0; j <= m; ++j) row[static_cast<std::size_t>(j)] = std::min(j, over);
  for (int i = 1; i <= n; ++i) {
    const int low = std::max(1, i - limit), high = std::min(m, i + limit);
    int diagonal = row[static_cast<std::size_t>(low - 1)];
    int left = low == 1 ? std::min(i, over) : over;
    row[static_cast<std::size_t>(low - 1)] = left;
    int best = left;
    const char folded = fold_ascii_case(a[static_cast<std::size_t>(i - 1)]);
    for (int j = low; j <= high; ++j) {
      int above = row[static_cast<std::size_t>(j)];
      int replace = diagonal + (folded == fold_ascii_case(b[static_cast<std::size_t>(j - 1)]) ? 0 : 1);
      left = std::min({replace, above + 1, left + 1, over});
      row[static_cast<std::size_t>(j)] = left;
      diagonal = above;
      best = std::min(best, left);
    }
    if (best > limit) return over;
  }
  return std::min(row[static_cast<std::size_t>(m)], over);
}

std::optional<int> nearest_book(const book_table& books, std::string_view word, spelling_budget& budget) {
  // A slip is a few letters: a third of the word, at least two for short names and at most
  // five.
  int limit = std::clamp(static_cast<int>(word.size() / 3), 2, 5);
  std::optional<int> nearest;
  int nearest_distance = limit + 1;
  for (int row = 0; row < books.book_count; ++row) {
    std::size_t cost = word.size() * static_cast<std::size_t>(2 * limit + 1);
    if (budget.cells < cost) return std::nullopt;
    budget.cells -= cost;
    int distance = edit_distance(word, books[row].name_view(), limit);
    if (distance < nearest_distance) {
      nearest = row;
      nearest_distance = distance;
    }
  }
  return nearest;
}

}  // namespace zelbrim::check
