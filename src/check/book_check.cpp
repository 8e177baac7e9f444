#include "check/book_check.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "check/raw_bytes.h"
#include "platform/byte_classes.h"
#include "platform/fatal.h"
#include "platform/stream_observer.h"
#include "platform/text_input.h"
#include "text/utf8_text.h"

namespace zelbrim::check {

namespace {

const std::string stops_here = std::string("; zelbrim stops here with \"") + message::bad_books_file + "\"";

bool holds_space_run(std::string_view text) {
  for (std::size_t i = 1; i < text.size(); ++i)
    if (is_space(text[i]) && is_space(text[i - 1])) return true;
  return false;
}

class books_checker {
 public:
  books_checker(std::string_view file, book_table& table, diagnostics& out, raw_findings& raw,
                bool report_codes)
      : file_(file), table_(table), out_(out), raw_(raw), report_codes_(report_codes) {}

  void on_piece(bool ends_line) {
    line_ = next_line_;
    continues_line_ = !ended_line_;
    ended_line_ = ends_line;
    if (ended_line_) ++next_line_;
    report_raw_until(raw_, out_, file_, line_);
  }

  void on_refused(std::string_view line, const book_line& fields) {
    std::string message = explain(line, fields);
    if (continues_line_)
      message = "the line has " + std::to_string(books_piece_length) +
                " characters or more, and zelbrim reads what follows them as a line of its own: " + message;
    out_.report(file_, line_, diagnostic_kind::books_file, message + stops_here);
  }

  void on_row(int row, const book_line& fields) {
    book_row& facts = rows_[static_cast<std::size_t>(row)];
    facts.line = line_;
    std::string_view third = third_field(fields.rest);
    facts.code = row_book_code(third, fields.shortcut);
    const book_entry& entry = table_[row];
    std::string_view name = entry.name_view();
    if (is_space(name.back())) {
      out_.report(file_, line_, diagnostic_kind::book_name,
                  "the name " + quote(name) +
                      " ends in a space: a heading with one space after the name never reaches it",
                  {{"book", name}});
    } else if (holds_space_run(name)) {
      out_.report(file_, line_, diagnostic_kind::book_name,
                  "the name " + quote(name) + " holds a run of spaces where a TAB was probably meant: zelbrim takes it all as the name",
                  {{"book", name}});
    }
    if (entry.shortcut_length == 0)
      out_.report(file_, line_, diagnostic_kind::book_name, "empty short name for " + quote(name) + ": progress reports show only the chapter number",
                  {{"book", name}});
    check_reachable(row);
    if (report_codes_ && facts.code == no_book_code)
      out_.report(file_, line_, diagnostic_kind::book_code,
                  "no book code for " + quote(entry.name_view()) + ": " +
                      (third.empty() ? "the short name " + quote(entry.shortcut_view()) +
                                           " is none, and no third field gives one"
                                     : "neither the third field " + quote(third) + " nor the short name " +
                                           quote(entry.shortcut_view()) + " is one") +
                      " (codes are GEN, EXO, ... 1SA, ... TOB, as USFM has them); the comparison leaves the book out",
                  {{"book", entry.name_view()}, {"shortcut", entry.shortcut_view()}, {"third_field", third}});
  }

  const std::array<book_row, max_books>& rows() const { return rows_; }

  void on_read_error() { read_failed_ = true; }
  bool read_failed() const { return read_failed_; }

 private:
  // A heading of this row's book is "name", a space, a number: when the lookup gives an
  // earlier row for one, it gives it for all.
  void check_reachable(int row) {
    const book_entry& entry = table_[row];
    std::optional<book_match> match = find_book_named(table_, entry.name_view());
    if (!match || match->row == row) return;
    const book_entry& earlier = table_[match->row];
    std::string where = " (line " + std::to_string(rows_[static_cast<std::size_t>(match->row)].line) + ")";
    std::string message =
        earlier.name_length == entry.name_length
            ? "no heading can reach " + quote(entry.name_view()) + ": the book " +
                  quote(earlier.name_view()) + where + " has the same name, and the earlier row wins"
            : "no heading can reach " + quote(entry.name_view()) + ": the earlier book " +
                  quote(earlier.name_view()) + where + ", followed by a space, begins its name and takes its headings";
    out_.report(file_, line_, diagnostic_kind::unreachable_book, message,
                {{"book", entry.name_view()}, {"earlier_book", earlier.name_view()},
                 {"earlier_line", rows_[static_cast<std::size_t>(match->row)].line}});
  }

  static std::string explain(std::string_view line, const book_line& fields) {
    std::string_view name = fields.name;
    switch (fields.status) {
      case book_line_status::no_number: {
        std::string_view rest(skip_spaces(line.data(), line.data() + line.size()),
                              line.data() + line.size());
        if (rest.empty()) return "blank line: every line is a book line or a comment starting with \"/\"";
        if (line.starts_with(utf8_byte_order_mark))
          return "UTF-8 byte-order mark before the book number: read the file with option u (check with --utf8), or save it without the mark";
        if (rest.front() == '/') return "a comment needs its \"/\" as the first byte of the line";
        return "no book number at the start of " + quote(line.substr(0, line.find('\n')));
      }
      case book_line_status::number_alone:
        return "nothing after the book number";
      case book_line_status::no_tab: {
        std::string_view shown = name.substr(0, name.find('\n'));
        if (holds_space_run(shown))
          return "spaces where the TAB should be after the name, in " + quote(shown);
        return "no TAB after the name " + quote(shown);
      }
      case book_line_status::name_too_long:
        return "the name has " + std::to_string(name.size()) + " characters; at most " +
               std::to_string(max_name_length) + " fit";
      case book_line_status::shortcut_too_long:
        return "the short name has " + std::to_string(fields.shortcut.size()) + " characters; at most " +
               std::to_string(max_shortcut_length) + " fit";
      case book_line_status::table_full:
        return "a book line after the " + std::to_string(max_books) + "th book: the table holds " +
               std::to_string(max_books);
      case book_line_status::ok:
        break;
    }
    return {};
  }

  std::string_view file_;
  book_table& table_;
  diagnostics& out_;
  raw_findings& raw_;
  std::uint64_t line_ = 0;
  std::uint64_t next_line_ = 1;
  bool ended_line_ = true;       // the piece before ended its line
  bool continues_line_ = false;  // this piece goes on with the line of the one before
  bool report_codes_;
  std::array<book_row, max_books> rows_{};
  bool read_failed_ = false;
};

}  // namespace

bool check_books_file(byte_source& source, std::string_view file, book_table& table, diagnostics& out,
                      bool utf8, std::array<book_row, max_books>* rows, bool report_codes) {
  raw_findings raw(utf8);
  text_input input(source, {}, &raw);
  books_checker checker(file, table, out, raw, report_codes);
  if (utf8) {
    utf8_input decoded(input, raw);
    read_books_file(decoded, table, checker);
  } else {
    read_books_file(input, table, checker);
  }
  if (rows) *rows = checker.rows();
  if (checker.read_failed() || !input.read_past_end()) return false;
  report_raw_until(raw, out, file, UINT64_MAX);
  return true;
}

}  // namespace zelbrim::check
