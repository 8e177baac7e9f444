#include "check/spelling.h"

#include <algorithm>
#include <array>

#include "platform/byte_classes.h"

namespace zelbrim::check {

int edit_distance(std::string_view a, std::string_view b, int limit) {
  // Only names and name-like words are compared: both fit the fixed rows.
  constexpr std::size_t longest = 2 * max_name_length;
  if (a.size() > longest || b.size() > longest) return limit + 1;
  int length_gap = static_cast<int>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
  if (length_gap > limit) return limit + 1;
  std::array<int, longest + 1> row{};
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    int best = row[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      int above = row[j];
      int replace = diagonal + (fold_ascii_case(a[i - 1]) == fold_ascii_case(b[j - 1]) ? 0 : 1);
      row[j] = std::min({replace, above + 1, row[j - 1] + 1});
      diagonal = above;
      best = std::min(best, row[j]);
    }
    if (best > limit) return limit + 1;
  }
  return std::min(row[b.size()], limit + 1);
}

std::optional<int> nearest_book(const book_table& books, std::string_view word) {
  // A slip is a few letters; a third of the word at most, and at least two for short names.
  int limit = std::max(2, static_cast<int>(word.size() / 3));
  std::optional<int> nearest;
  int nearest_distance = limit + 1;
  for (int row = 0; row < books.book_count; ++row) {
    int distance = edit_distance(word, books[row].name_view(), limit);
    if (distance < nearest_distance) {
      nearest = row;
      nearest_distance = distance;
    }
  }
  return nearest;
}

}  // namespace zelbrim::check
