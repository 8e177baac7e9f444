// Lines that are, or look like, a chapter heading.
#pragma once

#include <optional>
#include <string_view>

#include "books/book_table.h"

namespace zelbrim::check {

// A line that would be a heading between chapters: a book name, a space, a number.
bool is_heading(const book_table& books, std::string_view line);

// A line that looks like a heading: words, space characters and a number at the end. Gives
// the words.
std::optional<std::string_view> heading_words(std::string_view line);

}  // namespace zelbrim::check
