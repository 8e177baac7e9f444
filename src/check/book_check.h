// Checks the books file as zelbrim loads it: the lines it refuses, and rows no heading reaches.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "books/book_table.h"
#include "diagnostics/collector.h"
#include "platform/streams.h"

namespace zelbrim::check {

// A book code as an index into book_codes(); -1 for none.
inline constexpr int no_book_code = -1;

// What the checker knows of a books-file row besides the table: its line and its code.
struct book_row {
  std::uint64_t line = 0;
  int code = no_book_code;
};

// Books that the books file means but whose headings find no row: those of refused lines and of
// rows whose name a slip spoilt. Their findings wait for the text, so that the headings naming
// them are counted in them instead of being told one by one.
class lost_books {
 public:
  // A finding held at `hold`; gives its index.
  std::size_t add_finding(diagnostics::collector::hold_id hold, std::uint64_t line, diagnostics::diagnostic_kind kind, std::string message);
  // A book name that finding stands for.
  void add_name(std::size_t finding, std::string_view name);
  // True when `words` name a lost book (ASCII case aside): the heading at `line` is counted in
  // its finding, whose books-file line, kind and hold `finding_line`, `kind` and `hold` get.
  bool claim(std::string_view words, std::uint64_t line, std::uint64_t& finding_line, diagnostics::diagnostic_kind& kind,
             diagnostics::collector::hold_id& hold);
  // Tells every finding, with the headings of `text_file` it took.
  void report(diagnostics::collector& out, std::string_view books_file, std::string_view text_file);

 private:
  struct finding {
    diagnostics::collector::hold_id hold;
    std::uint64_t line;
    diagnostics::diagnostic_kind kind;
    std::string message;
    std::uint64_t headings = 0;
    std::uint64_t first_heading = 0;
  };
  struct lost_name {
    std::string name;
    std::size_t finding;
  };
  std::vector<finding> findings_;
  std::vector<lost_name> names_;
};

// Loads `table` from `source` as zelbrim does, except that a refused line is left out and the
// load goes on; reports every finding on `out` under the name `file`. `utf8`: read as UTF-8,
// as option u does. With `lost`, the findings of refused lines and spoilt names are handed to
// it instead, for the text. Fills `rows`, when given, with each row's line and book code, and
// with `report_codes` reports each row without a code. False on a read error.
bool check_books_file(byte_source& source, std::string_view file, book_table& table, diagnostics::collector& out,
                      bool utf8 = false, lost_books* lost = nullptr,
                      std::array<book_row, max_books>* rows = nullptr, bool report_codes = false);

}  // namespace zelbrim::check
