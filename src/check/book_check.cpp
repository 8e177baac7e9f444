#include "check/book_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "check/raw_bytes.h"
#include "platform/byte_classes.h"
#include "platform/fatal.h"
#include "platform/stream_observer.h"
#include "platform/text_input.h"

namespace zelbrim::check {

namespace {

const std::string stops_here = std::string("; zelbrim stops here with \"") + message::bad_books_file + "\"";

// Bytes that the BOOK line cannot hold as they stand: quotes and angle brackets of its markup,
// and control bytes.
constexpr std::string_view markup_bytes{
    "\"<>\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16"
    "\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x7f"};

bool holds_space_run(std::string_view text) {
  for (std::size_t i = 1; i < text.size(); ++i)
    if (is_space(text[i]) && is_space(text[i - 1])) return true;
  return false;
}

class books_checker {
 public:
  books_checker(std::string_view file, book_table& table, diagnostics& out, raw_findings& raw)
      : file_(file), table_(table), out_(out), raw_(raw) {}

  void on_piece(bool ends_line) {
    line_ = next_line_;
    continues_line_ = !ended_line_;
    ended_line_ = ends_line;
    if (ended_line_) ++next_line_;
    report_raw_until(raw_, out_, file_, line_);
  }

  void on_refused(std::string_view line, const book_line& fields) {
    int reason = 0;
    std::string message = explain(line, fields, reason);
    if (continues_line_) {
      message = "the line has " + std::to_string(books_piece_length) +
                " characters or more, and zelbrim reads what follows them as a line of its own: " + message;
      reason += 100;
    }
    // Lines refused for the same reason are one mistake made throughout (spaces typed for
    // every TAB): told once, at the first of them, where zelbrim stops.
    auto same = std::find_if(refusals_.begin(), refusals_.end(), [reason](const refusal& r) { return r.reason == reason; });
    if (same != refusals_.end()) {
      if (same->more.size() < shown_lines) same->more.push_back(line_);
      ++same->count;
      out_.note(file_, line_, diagnostic_kind::books_file,
                "refused for the same reason as line " + std::to_string(same->line));
      return;
    }
    refusals_.push_back({reason, line_, out_.hold(), message, 0, {}});
  }

  // The end of the books file: each reason for refusing lines is told, with the lines.
  void finish() {
    for (refusal& r : refusals_) {
      std::string message = r.message + stops_here;
      if (r.count > 0) {
        message += "; " + std::to_string(r.count) +
                   (r.count == 1 ? " more line is refused for the same reason: line "
                                 : " more lines are refused for the same reason: lines ");
        for (std::size_t i = 0; i < r.more.size(); ++i) message += (i > 0 ? ", " : "") + std::to_string(r.more[i]);
        if (r.count > r.more.size()) message += ", ...";
      }
      out_.report_at(r.hold, file_, r.line, diagnostic_kind::books_file, message, {{"more", r.count}});
    }
    refusals_.clear();
  }

  void on_row(int row) {
    row_lines_[static_cast<std::size_t>(row)] = line_;
    const book_entry& entry = table_[row];
    std::string_view name = entry.name_view();
    if (is_space(name.back())) {
      out_.report(file_, line_, diagnostic_kind::book_name,
                  "the name " + quote(name) +
                      " ends in a space: a heading with one space after the name never reaches it",
                  {{"name", name}});
    } else if (holds_space_run(name)) {
      out_.report(file_, line_, diagnostic_kind::book_name,
                  "the name " + quote(name) + " holds a run of spaces where a TAB was probably meant: zelbrim takes it all as the name",
                  {{"name", name}});
    }
    // The BOOK line holds the name and the short name as they stand: a quote or an angle bracket
    // breaks its attributes, a control byte its line. The line feed that ends a short name
    // without a TAB after it is the books file's own form and is left alone.
    std::string_view shortcut = entry.shortcut_view();
    if (shortcut.ends_with('\n')) shortcut.remove_suffix(1);
    for (auto [field, text] : {std::pair{"name", name}, std::pair{"short name", shortcut}}) {
      std::size_t at = text.find_first_of(markup_bytes);
      if (at == std::string_view::npos) continue;
      out_.report(file_, line_, diagnostic_kind::book_name,
                  "the " + std::string(field) + " " + quote(text) + " holds " + quote(text.substr(at, 1)) +
                      ", which zelbrim writes as it stands into the BOOK line, breaking it; leave it out",
                  {{"book", name}});
    }
    if (entry.shortcut_length == 0)
      out_.report(file_, line_, diagnostic_kind::book_name, "empty short name for " + quote(name) + ": progress reports show only the chapter number",
                  {{"name", name}});
    check_reachable(row);
  }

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
    std::string where = " (line " + std::to_string(row_lines_[static_cast<std::size_t>(match->row)]) + ")";
    std::string message =
        earlier.name_length == entry.name_length
            ? "no heading can reach " + quote(entry.name_view()) + ": the book " +
                  quote(earlier.name_view()) + where + " has the same name, and the earlier row wins"
            : "no heading can reach " + quote(entry.name_view()) + ": the earlier book " +
                  quote(earlier.name_view()) + where + ", followed by a space, begins its name and takes its headings";
    out_.report(file_, line_, diagnostic_kind::unreachable_book, message,
                {{"name", entry.name_view()}, {"earlier", earlier.name_view()},
                 {"earlier_line", row_lines_[static_cast<std::size_t>(match->row)]}});
  }

  // Why the line is refused; `reason` tells reasons apart, for lines refused alike.
  static std::string explain(std::string_view line, const book_line& fields, int& reason) {
    std::string_view name = fields.name;
    reason = 10 * static_cast<int>(fields.status);
    switch (fields.status) {
      case book_line_status::no_number: {
        std::string_view rest(skip_spaces(line.data(), line.data() + line.size()),
                              line.data() + line.size());
        if (rest.empty()) return "blank line: every line is a book line or a comment starting with \"/\"";
        ++reason;
        if (line.starts_with(utf8_byte_order_mark))
          return "UTF-8 byte-order mark before the book number: save the file without it";
        ++reason;
        if (rest.front() == '/') return "a comment needs its \"/\" as the first byte of the line";
        ++reason;
        return "no book number at the start of " + quote(line.substr(0, line.find('\n')));
      }
      case book_line_status::number_alone:
        return "nothing after the book number";
      case book_line_status::no_tab: {
        std::string_view shown = name.substr(0, name.find('\n'));
        if (holds_space_run(shown))
          return "spaces where the TAB should be after the name, in " + quote(shown);
        ++reason;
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

  // Lines refused for one reason: the first, its place, and the others.
  struct refusal {
    int reason;
    std::uint64_t line;
    diagnostics::hold_id hold;
    std::string message;
    std::uint64_t count;               // the others
    std::vector<std::uint64_t> more;   // the first of the others
  };
  static constexpr std::size_t shown_lines = 5;

  std::vector<refusal> refusals_;
  std::string_view file_;
  book_table& table_;
  diagnostics& out_;
  raw_findings& raw_;
  std::uint64_t line_ = 0;
  std::uint64_t next_line_ = 1;
  bool ended_line_ = true;       // the piece before ended its line
  bool continues_line_ = false;  // this piece goes on with the line of the one before
  std::array<std::uint64_t, max_books> row_lines_{};
  bool read_failed_ = false;
};

}  // namespace

bool check_books_file(byte_source& source, std::string_view file, book_table& table, diagnostics& out) {
  raw_findings raw;
  text_input input(source, {}, &raw);
  books_checker checker(file, table, out, raw);
  read_books_file(input, table, checker);
  if (checker.read_failed() || !input.read_past_end()) return false;
  checker.finish();
  report_raw_until(raw, out, file, UINT64_MAX);
  return true;
}

}  // namespace zelbrim::check
