// The order of books and chapters: a book that starts again, chapters that do not run 1, 2, 3.
#pragma once

#include <array>
#include <cstdint>

#include "books/book_table.h"
#include "check/text_position.h"

namespace zelbrim::check {

// The books and chapters seen so far, as the markup writer opens their elements.
class book_order_check {
 public:
  book_order_check(text_position& at, const book_table& books) : at_(at), books_(books) {}

  // A heading of chapter `chapter` of the book of `row`; true when it opens a BOOK element.
  bool on_heading(int row, std::int32_t chapter);

 private:
  text_position& at_;
  const book_table& books_;
  int current_row_ = -1;  // the open BOOK element
  std::array<bool, max_books> seen_{};
  std::array<bool, max_books> has_chapter_{};
  std::array<std::int32_t, max_books> last_chapter_{};
};

}  // namespace zelbrim::check
