// Checks the books file as zelbrim loads it: the lines it refuses, and rows no heading reaches.
#pragma once

#include <string_view>

#include "books/book_table.h"
#include "check/diagnostics.h"
#include "check/versification.h"
#include "platform/streams.h"

namespace zelbrim::check {

// Loads `table` from `source` as zelbrim does, except that a refused line is left out and the
// load goes on; reports every finding on `out` under the name `file`. `utf8`: read as UTF-8,
// as option u does. Fills `rows`, when given, with each row's line and book code, and with
// `report_codes` reports each row without a code. False on a read error.
bool check_books_file(byte_source& source, std::string_view file, book_table& table, diagnostics& out,
                      bool utf8 = false, std::array<book_row, max_books>* rows = nullptr,
                      bool report_codes = false);

}  // namespace zelbrim::check
