// Rows of a book table filled straight from books-file lines, for tests that need a table
// without reading a books file.
#pragma once

#include <string_view>

#include "books/book_table.h"

namespace zelbrim::testing {

// Parses `line` into `entry`, which is left alone unless the line is a book line.
inline book_line_status read_book_line(std::string_view line, book_entry& entry) {
  book_line fields = parse_book_line(line);
  if (fields.status == book_line_status::ok) store_book_line(fields, entry);
  return fields.status;
}

}  // namespace zelbrim::testing
