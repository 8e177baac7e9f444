#include "check/book_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "books/book_codes.h"
#include "check/raw_bytes.h"
#include "diagnostics/kinds.h"
#include "diagnostics/messages.h"
#include "platform/byte_classes.h"
#include "platform/fatal.h"
#include "platform/stream_observer.h"
#include "platform/text_input.h"
#include "text/utf8_text.h"

namespace zelbrim::check {

using diagnostics::diagnostic_kind;
using diagnostics::quote;

namespace {

const std::string stops_here = diagnostics::stops_here_with(message::bad_books_file);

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

// The name a refused line meant, when it has one that headings would use.
std::string_view meant_name(const book_line& fields) {
  switch (fields.status) {
    case book_line_status::no_tab: {
      std::string_view shown = fields.name.substr(0, fields.name.find('\n'));
      for (std::size_t i = 1; i < shown.size(); ++i)
        if (is_space(shown[i]) && is_space(shown[i - 1])) return shown.substr(0, i - 1);
      return shown;
    }
    case book_line_status::shortcut_too_long:
    case book_line_status::table_full:
      return fields.name;
    default:
      return {};
  }
}

// The same for a whole refused line: a byte-order mark before the number hides a line that is
// otherwise a book line, whose book is then lost as any other.
std::string_view meant_name(std::string_view line, const book_line& fields) {
  if (fields.status != book_line_status::no_number || !line.starts_with(utf8_byte_order_mark))
    return meant_name(fields);
  book_line behind = parse_book_line(line.substr(utf8_byte_order_mark.size()));
  return behind.status == book_line_status::ok ? behind.name : meant_name(behind);
}

class books_checker {
 public:
  books_checker(std::string_view file, book_table& table, diagnostics::collector& out, raw_findings& raw, lost_books* lost,
                bool report_codes)
      : file_(file), table_(table), out_(out), raw_(raw), lost_(lost), report_codes_(report_codes) {}

  // With --utf8, where quotes find each line as it was before decoding.
  void set_undecoded(const utf8_input* source) { undecoded_ = source; }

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
      if (std::string_view name = meant_name(line, fields); !name.empty()) same->names.emplace_back(name);
      out_.note_at(same->hold, file_, line_, diagnostic_kind::books_file,
                   "refused for the same reason as line " + std::to_string(same->line));
      return;
    }
    refusals_.push_back({reason, line_, out_.hold(), message, 0, {}, {}});
    if (std::string_view name = meant_name(line, fields); !name.empty()) refusals_.back().names.emplace_back(name);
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
      if (!lost_) {
        out_.report_at(r.hold, file_, r.line, diagnostic_kind::books_file, message, {{"more", r.count}});
        continue;
      }
      std::size_t finding = lost_->add_finding(r.hold, r.line, diagnostic_kind::books_file, std::move(message));
      for (const std::string& name : r.names) lost_->add_name(finding, name);
    }
    refusals_.clear();
  }

  void on_row(int row, const book_line& fields) {
    book_row& facts = rows_[static_cast<std::size_t>(row)];
    facts.line = line_;
    std::string_view third = third_field(fields.rest);
    facts.code = row_book_code(third, fields.shortcut);
    const book_entry& entry = table_[row];
    std::string_view name = entry.name_view();
    if (is_space(name.back())) {
      std::size_t end = name.size();
      while (end > 0 && is_space(name[end - 1])) --end;
      spoilt(name.substr(0, end),
             "the name " + quote(name) + " ends in a space: a heading with one space after the name never reaches it");
    } else if (holds_space_run(name)) {
      std::size_t run = 1;
      while (!(is_space(name[run]) && is_space(name[run - 1]))) ++run;
      spoilt(name.substr(0, run - 1), "the name " + quote(name) +
                                          " holds a run of spaces where a TAB was probably meant: zelbrim takes it all as the name");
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
                  "the " + std::string(field) + " " + quote(text) + " holds " +
                      (text[at] == '"' ? std::string("a double quote") : quote(text.substr(at, 1))) +
                      ", which zelbrim writes as it stands into the BOOK line, breaking it; leave it out",
                  {{"book", name}});
    }
    if (entry.shortcut_length == 0)
      out_.report(file_, line_, diagnostic_kind::book_name, "empty short name for " + quote(name) + ": progress reports show only the chapter number",
                  {{"book", name}});
    check_reachable(row);
    if (report_codes_ && facts.code == no_book_code) {
      facts.code_held = true;
      facts.code_hold = out_.hold();
      facts.third_field = third;
      facts.why_no_code = "no book code for " + quote(entry.name_view()) + ": " +
                          (third.empty() ? "the short name " + quote(entry.shortcut_view()) +
                                               " is none, and no third field gives one"
                                         : "neither the third field " + quote(third) + " nor the short name " +
                                               quote(entry.shortcut_view()) + " is one") +
                          " (codes are GEN, EXO, ... 1SA, ... TOB, as USFM has them)";
    }
  }

  const std::array<book_row, max_books>& rows() const { return rows_; }

  void on_read_error() { read_failed_ = true; }

  // A row whose name a slip spoilt: headings naming `meant` miss it.
  void spoilt(std::string_view meant, std::string message) {
    if (!lost_ || meant.empty()) {
      out_.report(file_, line_, diagnostic_kind::book_name, std::move(message), {{"book", table_[table_.book_count - 1].name_view()}});
      return;
    }
    lost_->add_name(lost_->add_finding(out_.hold(), line_, diagnostic_kind::book_name, std::move(message)), meant);
  }
  bool read_failed() const { return read_failed_; }

 private:
  // A heading of this row's book is "name", a space, a number: when the lookup gives an
  // earlier row for one, it gives it for all.
  void check_reachable(int row) {
    const book_entry& entry = table_[row];
    std::optional<book_match> match = find_book_named(table_, entry.matched_name());
    if (!match || match->row == row) return;
    const book_entry& earlier = table_[match->row];
    std::string where = " (line " + std::to_string(rows_[static_cast<std::size_t>(match->row)].line) + ")";
    std::string message =
        earlier.folded_length == entry.folded_length
            ? "no heading can reach " + quote(entry.name_view()) + ": the book " +
                  quote(earlier.name_view()) + where + " has the same name, and the earlier row wins"
            : "no heading can reach " + quote(entry.name_view()) + ": the earlier book " +
                  quote(earlier.name_view()) + where + ", followed by a space, begins its name and takes its headings";
    out_.report(file_, line_, diagnostic_kind::unreachable_book, message,
                {{"book", entry.name_view()}, {"earlier_book", earlier.name_view()},
                 {"earlier_line", rows_[static_cast<std::size_t>(match->row)].line}});
  }

  // A part of the line quoted as the file holds it: with --utf8 before decoding, where known.
  std::string quote_input(std::string_view part) const {
    if (std::optional<std::string_view> raw = undecoded_ ? undecoded_->undecoded_of(part) : std::nullopt)
      return quote(*raw, diagnostics::text_encoding::utf8);
    return quote(part);
  }

  // Why the line is refused; `reason` tells reasons apart, for lines refused alike.
  std::string explain(std::string_view line, const book_line& fields, int& reason) const {
    std::string_view name = fields.name;
    reason = 10 * static_cast<int>(fields.status);
    switch (fields.status) {
      case book_line_status::no_number: {
        std::string_view rest(skip_spaces(line.data(), line.data() + line.size()),
                              line.data() + line.size());
        if (rest.empty()) return "blank line: every line is a book line or a comment starting with \"/\"";
        ++reason;
        if (line.starts_with(utf8_byte_order_mark))
          return "UTF-8 byte-order mark before the book number: read the file with option u (check with --utf8), or save it without the mark";
        ++reason;
        if (rest.front() == '/') return "a comment needs its \"/\" as the first byte of the line";
        ++reason;
        return "no book number at the start of " + quote_input(line.substr(0, line.find('\n')));
      }
      case book_line_status::number_alone:
        return "nothing after the book number";
      case book_line_status::no_tab: {
        std::string_view shown = name.substr(0, name.find('\n'));
        if (holds_space_run(shown))
          return "spaces where the TAB should be after the name, in " + quote_input(shown);
        ++reason;
        return "no TAB after the name " + quote_input(shown);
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
    diagnostics::collector::hold_id hold;
    std::string message;
    std::uint64_t count;               // the others
    std::vector<std::uint64_t> more;   // the first of the others
    std::vector<std::string> names;    // the names the lines meant
  };
  static constexpr std::size_t shown_lines = 5;

  std::vector<refusal> refusals_;
  std::string_view file_;
  book_table& table_;
  diagnostics::collector& out_;
  raw_findings& raw_;
  lost_books* lost_;
  const utf8_input* undecoded_ = nullptr;
  std::uint64_t line_ = 0;
  std::uint64_t next_line_ = 1;
  bool ended_line_ = true;       // the piece before ended its line
  bool continues_line_ = false;  // this piece goes on with the line of the one before
  bool report_codes_;
  std::array<book_row, max_books> rows_{};
  bool read_failed_ = false;
};

}  // namespace

bool check_books_file(byte_source& source, std::string_view file, book_table& table, diagnostics::collector& out,
                      const books_check_options& options) {
  raw_findings raw(options.utf8);
  text_input input(source, {}, &raw);
  books_checker checker(file, table, out, raw, options.lost, options.report_codes);
  auto observer = [&raw]() -> raw_findings& { return raw; };
  read_with_encoding(input, options.utf8, observer, [&](auto& text) {
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(text)>, utf8_input>) {
      text.keep_undecoded();
      checker.set_undecoded(&text);
    }
    read_books_file(text, table, checker);
  });
  if (options.rows) *options.rows = checker.rows();
  if (checker.read_failed() || !input.read_past_end()) return false;
  checker.finish();
  report_raw_until(raw, out, file, UINT64_MAX);
  return true;
}

}  // namespace zelbrim::check
