// Checks the books file as zelbrim loads it: the lines it refuses, and rows no heading reaches.
#pragma once

#include <array>
#include <string_view>

#include "books/book_table.h"
#include "check/chapter_list.h"
#include "check/lost_books.h"
#include "diagnostics/collector.h"
#include "platform/streams.h"

namespace zelbrim::check {

// How the books file is read and what the check hands on besides the table.
struct books_check_options {
  bool utf8 = false;  // read as UTF-8, as option u does
  // Takes the findings of refused lines and spoilt names, for the text; none: they are told.
  lost_books* lost = nullptr;
  std::array<book_row, max_books>* rows = nullptr;  // filled, when given, with each row's line and code
  // Each row without a code gets a place held in `rows` for its finding, which the comparison
  // with a scheme tells.
  bool report_codes = false;
};

// Loads `table` from `source` as zelbrim does, except that a refused line is left out and the
// load goes on; reports every finding on `out` under the name `file`. False on a read error.
bool check_books_file(byte_source& source, std::string_view file, book_table& table, diagnostics::collector& out,
                      const books_check_options& options = {});

}  // namespace zelbrim::check
