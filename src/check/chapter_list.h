// The chapters of a text as the converter writes them, with its books-file rows: what the
// books-file and text checks gather for the versification comparisons.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "books/book_table.h"
#include "books/book_codes.h"
#include "diagnostics/collector.h"

namespace zelbrim::check {

// What the checker knows of a books-file row besides the table: its line and its code.
struct book_row {
  std::uint64_t line = 0;
  int code = no_book_code;
  // A row without a code: its book-code finding waits at this place for the comparison,
  // which may know the book by its chapters.
  bool code_held = false;
  diagnostics::collector::hold_id code_hold = 0;
  std::string why_no_code;  // what the finding says of its fields
  std::string third_field;  // the row's third field, for the finding's values
};

// One chapter as written: its book, number, VERSE elements and heading line.
struct chapter_size {
  int row;
  std::int32_t chapter;
  std::uint64_t verses;
  std::uint64_t line;
};

// A text's chapters in text order, with the rows of its books file.
struct chapter_list {
  std::string_view file;
  const book_table* books;
  std::array<book_row, max_books> rows;
  std::vector<chapter_size> chapters;
};

}  // namespace zelbrim::check
