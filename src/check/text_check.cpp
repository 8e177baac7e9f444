#include "check/text_check.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "check/raw_bytes.h"
#include "check/spelling.h"
#include "platform/byte_classes.h"
#include "platform/fatal.h"
#include "platform/stream_observer.h"
#include "platform/text_input.h"
#include "text/text_reader.h"
#include "text/utf8_text.h"

namespace zelbrim::check {

bool digits_wrap(std::string_view digits) {
  if (digits.size() < 10) return false;
  std::size_t zeros = digits.find_first_not_of('0');
  if (zeros == std::string_view::npos) return false;
  std::string_view value = digits.substr(zeros);
  constexpr std::string_view largest = "2147483647";
  return value.size() > largest.size() || (value.size() == largest.size() && value > largest);
}

namespace {

// A digit run as the message shows it: cut like a quote, since a run may be any length.
std::string shown_digits(std::string_view digits) {
  if (digits.size() <= max_quoted) return std::string(digits);
  return std::string(digits.substr(0, max_quoted)) + "...";
}

std::string stops_with(const char* text) { return std::string("; zelbrim stops here with \"") + text + "\""; }

// A line that looks like a heading: words, space characters and a number at the end. Gives
// the words.
std::optional<std::string_view> heading_words(std::string_view line) {
  std::size_t end = line.size();
  while (end > 0 && is_digit(line[end - 1])) --end;
  if (end == line.size()) return std::nullopt;
  std::size_t words_end = end;
  while (words_end > 0 && is_space(line[words_end - 1])) --words_end;
  if (words_end == end || words_end == 0 || words_end > max_name_length || is_space(line[0]))
    return std::nullopt;
  std::string_view words = line.substr(0, words_end);
  for (char c : words)
    if (is_letter(c)) return words;
  return std::nullopt;
}

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold_ascii_case(a[i]) != fold_ascii_case(b[i])) return false;
  return true;
}

// The row whose name begins the line, followed at once by a digit ("Genesis1").
std::optional<int> name_glued_to_number(const book_table& books, std::string_view line) {
  for (int row = 0; row < books.book_count; ++row) {
    std::string_view name = books[row].name_view();
    if (name.size() < line.size() && is_digit(line[name.size()]) && same_letters(line.substr(0, name.size()), name))
      return row;
  }
  return std::nullopt;
}

// The row whose short name, not its name, the words are ("Gen" for Genesis).
std::optional<int> row_of_short_name(const book_table& books, std::string_view words) {
  for (int row = 0; row < books.book_count; ++row)
    if (!words.empty() && same_letters(words, books[row].shortcut_view())) return row;
  return std::nullopt;
}

// The whole trimmed line of a verse line: it runs from the number to the end of the text, or,
// right to left, from the text to the end of the number.
std::string_view verse_line_text(const verse_line& verse, bool rtl_mode) {
  const char* begin = rtl_mode ? verse.text.data() : verse.digits.data();
  const char* end = rtl_mode ? verse.digits.data() + verse.digits.size() : verse.text.data() + verse.text.size();
  return {begin, static_cast<std::size_t>(end - begin)};
}

class text_checker {
 public:
  text_checker(std::string_view file, const book_table& books, bool rtl_mode, diagnostics& out,
               raw_findings& raw, text_counts& counts, std::vector<chapter_size>* chapters)
      : file_(file), books_(books), rtl_mode_(rtl_mode), out_(out), raw_(raw), counts_(counts),
        chapters_(chapters) {}

  void on_line() {
    ++line_;
    report_raw_until(raw_, out_, file_, line_);
  }

  void on_skipped_line(std::string_view line) {
    ++counts_.skipped;
    report(diagnostic_kind::skipped_line, explain_skipped(line));
  }

  void on_bad_heading(int row, std::string_view line) {
    // Like a skipped line, it stands between the blank line and the verse lines after it.
    after_blank_end_ = false;
    std::string name = quote(books_[row].name_view());
    report(diagnostic_kind::heading_number,
           "no chapter number after the book name " + name + " in " + quote(line) +
               stops_with(message::bad_heading),
           {{"book", books_[row].name_view()}});
  }

  void on_heading(int row, std::int32_t chapter, std::string_view digits) {
    after_blank_end_ = false;
    std::string name = quote(books_[row].name_view());
    if (digits_wrap(digits))
      report(diagnostic_kind::number_wrap,
             "chapter number " + shown_digits(digits) + " is above 2147483647: zelbrim reads it as " +
                 std::to_string(chapter),
             {{"digits", shown_digits(digits)}, {"read_as", chapter}});
    auto index = static_cast<std::size_t>(row);
    if (row != current_row_) {
      ++counts_.books;
      if (seen_[index])
        report(diagnostic_kind::book_order,
               "the book " + name + " starts again after another book: the document gets one more BOOK element for it",
               {{"book", books_[row].name_view()}});
      seen_[index] = true;
      current_row_ = row;
    }
    if (!has_chapter_[index]) {
      if (chapter != 1)
        report(diagnostic_kind::chapter_order, "the book " + name + " starts with chapter " + std::to_string(chapter) + ", not 1",
               {{"book", books_[row].name_view()}, {"chapter", chapter}});
    } else if (std::int64_t{chapter} != std::int64_t{last_chapter_[index]} + 1) {
      report(diagnostic_kind::chapter_order,
             "chapter " + std::to_string(chapter) + " of " + name + " follows chapter " +
                 std::to_string(last_chapter_[index]) + ": zelbrim writes the chapters as they stand",
             {{"book", books_[row].name_view()}, {"chapter", chapter}, {"previous", last_chapter_[index]}});
    }
    has_chapter_[index] = true;
    last_chapter_[index] = chapter;
    ++counts_.chapters;
    row_ = row;
    chapter_ = chapter;
    heading_line_ = line_;
    chapter_verses_ = 0;
    last_verse_line_ = 0;
    chapter_has_lines_ = false;
    // Until a verse comes, the chapter may turn out empty, which is told at this line.
    out_.mark();
  }

  void on_ignored_line(std::string_view line) {
    ++counts_.ignored;
    bool first_line = !chapter_has_lines_;
    chapter_has_lines_ = true;
    if (is_heading(line)) {
      std::string chapter = "chapter " + std::to_string(chapter_) + " of " + quote(books_[row_].name_view());
      report(diagnostic_kind::ignored_line,
             std::string(first_line ? "a heading right after another heading: a blank line ends no chapter that has no line yet"
                                    : "a heading inside a chapter, with no blank line before it") +
                 ", so zelbrim leaves it out and reads the lines after it as part of " + chapter + ": " + quote(line),
             {{"book", books_[row_].name_view()}, {"chapter", chapter_}});
      return;
    }
    std::string hint;
    if (!rtl_mode_ && is_digit(line.back()))
      hint = " (the line ends in a number; if the text is right-to-left, check it with --rtl)";
    else if (rtl_mode_ && is_digit(*skip_spaces(line.data(), line.data() + line.size())))
      hint = " (the line begins with a number; if the text is left-to-right, check it without --rtl)";
    report(diagnostic_kind::ignored_line,
           std::string(rtl_mode_ ? "no verse number at the end of the line"
                                 : "no verse number at the start of the line") +
               " inside a chapter: zelbrim leaves it out, text and all: " + quote(line) + hint,
           {{"book", books_[row_].name_view()}, {"chapter", chapter_}});
  }

  void on_verses_out_of_sequence(const verse_line& verse, std::int64_t next_verse) {
    std::string hint;
    if (is_heading(verse_line_text(verse, rtl_mode_)))
      hint = "; the line is a heading, but without a blank line before it zelbrim reads it as a verse line";
    else if (last_verse_line_ != 0 && is_heading(last_verse_))
      hint = "; line " + std::to_string(last_verse_line_) +
             (last_verse_first_ ? " is a heading right after another heading, which zelbrim read as a verse line"
                                : " is a heading, but without a blank line before it zelbrim read it as a verse line");
    report(diagnostic_kind::verse_order,
           "verse " + shown_number(verse) + " where verse " + std::to_string(next_verse) +
               " or a later one is expected" + hint + stops_with(message::verses_out_of_sequence),
           {{"verse", verse.number}, {"expected", next_verse}});
  }

  void on_filler_verses(std::uint64_t count, std::int64_t first) {
    out_.drop_mark();
    chapter_verses_ += count;
    counts_.fillers += count;
    std::int64_t last = first + static_cast<std::int64_t>(count) - 1;
    std::string missing = count == 1 ? "verse " + std::to_string(first) + " is missing"
                          : count == 2 ? "verses " + std::to_string(first) + " and " +
                                             std::to_string(last) + " are missing"
                                       : "verses " + std::to_string(first) + " to " +
                                             std::to_string(last) + " are missing";
    report(diagnostic_kind::verse_gap,
           missing + (count == 1 ? ": zelbrim writes an empty verse for it"
                                 : ": zelbrim writes an empty verse for each"),
           {{"first", first}, {"count", count}});
  }

  void on_verse(verse_line& verse) {
    out_.drop_mark();
    ++chapter_verses_;
    // A heading read as a verse line explains the verse-order error that the next chapter's
    // first verse then meets. The lookup waits for that error; a heading's name, spaces and
    // number fit in the start kept.
    std::string_view whole = verse_line_text(verse, rtl_mode_);
    last_verse_.assign(whole.substr(0, std::min(whole.size(), kept_verse_start)));
    last_verse_line_ = line_;
    last_verse_first_ = !chapter_has_lines_;
    chapter_has_lines_ = true;
    if (digits_wrap(verse.digits))
      report(diagnostic_kind::number_wrap,
             "verse number " + shown_digits(verse.digits) + " is above 2147483647: zelbrim reads it as " +
                 std::to_string(verse.number),
             {{"digits", shown_digits(verse.digits)}, {"read_as", verse.number}});
  }

  void on_chapter_end(bool at_end_of_input) {
    if (chapter_verses_ == 0) {
      out_.report_at_mark(file_, heading_line_, diagnostic_kind::empty_chapter,
                  "chapter " + std::to_string(chapter_) + " of " + quote(books_[row_].name_view()) +
                      " has no verse line: zelbrim writes it with one empty verse",
                  {{"book", books_[row_].name_view()}, {"chapter", chapter_}});
      ++counts_.fillers;
      chapter_verses_ = 1;
    }
    out_.drop_mark();
    counts_.verses += chapter_verses_;
    if (chapters_) chapters_->push_back({row_, chapter_, chapter_verses_, heading_line_});
    after_blank_end_ = !at_end_of_input;
  }

 private:
  void report(diagnostic_kind kind, std::string message, std::initializer_list<diagnostic_value> values = {}) {
    out_.report(file_, line_, kind, std::move(message), values);
  }

  // A line that would be a heading between chapters: a book name, a space, a number.
  bool is_heading(std::string_view line) const {
    return recognise_heading(books_, line).status == heading_status::heading;
  }

  static std::string shown_number(const verse_line& verse) {
    std::string shown = std::to_string(verse.number);
    if (digits_wrap(verse.digits)) shown = shown_digits(verse.digits) + " (read as " + shown + ")";
    return shown;
  }

  std::string explain_skipped(std::string_view line) {
    const std::string skips = "zelbrim skips the line";
    // The reader only reads the line; the span is mutable because the converter's is.
    std::span<char> text(const_cast<char*>(line.data()), line.size());
    bool verse_like = recognise_verse_line(text, rtl_mode_).has_value();
    bool after_blank = after_blank_end_;
    // Another line between chapters: verse lines after it no longer follow the blank line.
    if (!verse_like) after_blank_end_ = false;
    if (line_ == 1 && line.starts_with(utf8_byte_order_mark) && is_heading(line.substr(utf8_byte_order_mark.size())))
      return "a UTF-8 byte-order mark before the heading " + quote(line.substr(utf8_byte_order_mark.size())) +
             " hides it: " + skips + ", and the chapter's verse lines after it";
    if (std::optional<std::string_view> words = heading_words(line)) {
      if (std::optional<int> row = row_of_short_name(books_, *words))
        return "no book " + quote(*words) + ", which is the short name of " + quote(books_[*row].name_view()) +
               ": a heading begins with the name; " + skips + ", and the chapter's verse lines after it";
      if (std::optional<int> row = nearest_book(books_, *words, spelling_budget_))
        return "no book " + quote(*words) + "; did you mean " + quote(books_[*row].name_view()) +
               "? " + skips + ", and the chapter's verse lines after it";
    }
    if (verse_like) {
      if (after_blank)
        return "verse line after a blank line: a blank line ends a chapter, so " + skips + ": " +
               quote(line);
      return "verse line outside a chapter: " + skips + ": " + quote(line);
    }
    std::string_view unindented(skip_spaces(line.data(), line.data() + line.size()),
                                line.data() + line.size());
    if (unindented.size() != line.size() && find_book(books_, unindented))
      return "a heading must begin at the start of the line, so " + skips + ": " + quote(line);
    if (std::optional<book_match> match = find_book_named(books_, line); match && match->name_length == line.size())
      return "the book name " + quote(line) + " without a chapter number: " + skips;
    if (std::optional<std::string_view> words = heading_words(line))
      return "no book " + quote(*words) + " in the books file: " + skips +
             ", and the chapter's verse lines after it";
    if (std::optional<int> row = name_glued_to_number(books_, line))
      return "no space between the book name " + quote(books_[*row].name_view()) +
             " and the chapter number: " + skips + ", and the chapter's verse lines after it: " + quote(line);
    return "no book name at the start of the line: " + skips + ": " + quote(line);
  }

  std::string_view file_;
  const book_table& books_;
  bool rtl_mode_;
  diagnostics& out_;
  raw_findings& raw_;
  text_counts& counts_;
  std::vector<chapter_size>* chapters_;
  std::uint64_t line_ = 0;
  int current_row_ = -1;  // the open BOOK element, as the markup writer has it
  std::array<bool, max_books> seen_{};
  std::array<bool, max_books> has_chapter_{};
  std::array<std::int32_t, max_books> last_chapter_{};
  int row_ = 0;
  std::int32_t chapter_ = 0;
  std::uint64_t heading_line_ = 0;
  std::uint64_t chapter_verses_ = 0;
  static constexpr std::size_t kept_verse_start = 2 * max_name_length;
  std::string last_verse_;              // the start of the chapter's last verse line
  std::uint64_t last_verse_line_ = 0;   // its line, 0 before the chapter's first verse
  bool last_verse_first_ = false;       // it was the chapter's first non-blank line
  bool chapter_has_lines_ = false;      // a non-blank line came since the heading
  // A blank line ended a chapter, and only verse lines came since.
  bool after_blank_end_ = false;
  spelling_budget spelling_budget_;
};

}  // namespace

bool check_text(byte_source& source, std::string_view file, const book_table& books, bool rtl_mode,
                diagnostics& out, text_counts& counts, std::vector<chapter_size>* chapters, bool utf8) {
  raw_findings raw(utf8);
  text_input input(source, {}, &raw);
  text_checker checker(file, books, rtl_mode, out, raw, counts, chapters);
  text_reader<text_checker> reader(books, rtl_mode, checker);
  bool complete;
  if (utf8) {
    utf8_input decoded(input, raw);
    complete = read_text(decoded, reader);
  } else {
    complete = read_text(input, reader);
  }
  if (!complete || !input.read_past_end()) return false;
  report_raw_until(raw, out, file, UINT64_MAX);
  return true;
}

}  // namespace zelbrim::check
