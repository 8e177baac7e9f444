// Books that the books file means but whose headings find no row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/collector.h"
#include "diagnostics/kinds.h"

namespace zelbrim::check {

// The books of refused lines and of rows whose name a slip spoilt. Their findings wait for the
// text, so that the headings naming them are counted in them instead of being told one by one.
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

}  // namespace zelbrim::check
