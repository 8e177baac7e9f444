// "Did you mean": the book name nearest to a word, by edit distance.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "books/book_table.h"

namespace zelbrim::check {

// Levenshtein distance between `a` and `b`, ASCII letters compared without regard to case;
// any value above `limit` comes back as limit + 1.
int edit_distance(std::string_view a, std::string_view b, int limit);

// Bounds the work of all lookups of one run, so that a text of many name-like lines that are
// near many names still takes little time; once spent, no book is near.
struct spelling_budget {
  std::size_t cells = std::size_t{1} << 27;
};

// The first row whose name is nearest to `word`, when it is near enough to be a slip.
std::optional<int> nearest_book(const book_table& books, std::string_view word, spelling_budget& budget);

}  // namespace zelbrim::check
