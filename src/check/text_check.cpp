#include "check/text_check.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "check/raw_bytes.h"
#include "check/spelling.h"
#include "check/translation_checks.h"
#include "diagnostics/messages.h"
#include "platform/byte_classes.h"
#include "platform/fatal.h"
#include "platform/stream_observer.h"
#include "platform/text_input.h"
#include "text/text_reader.h"
#include "text/utf8_text.h"

namespace zelbrim::check {

using diagnostics::count_of;
using diagnostics::diagnostic_kind;
using diagnostics::diagnostic_value;
using diagnostics::max_quoted;
using diagnostics::quote;
using diagnostics::stops_here_with;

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

// True when the two differ only in the case of letters beyond ASCII (Latin-1 capitals and small
// letters lie 32 apart), which the heading lookup tells apart.
bool differs_in_case_beyond_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size() || equal_ignoring_ascii_case(a, b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold_latin1_case(static_cast<unsigned char>(a[i])) != fold_latin1_case(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The row whose short name, not its name, the words are ("Gen" for Genesis).
std::optional<int> row_of_short_name(const book_table& books, std::string_view words) {
  for (int row = 0; row < books.book_count; ++row)
    if (!words.empty() && equal_ignoring_ascii_case(words, books[row].shortcut_view())) return row;
  return std::nullopt;
}

// The whole trimmed line of a verse line: it runs from the number to the end of the text, or,
// right to left, from the text to the end of the number.
std::string_view verse_line_text(const verse_line& verse, bool rtl_mode) {
  const char* begin = rtl_mode ? verse.text.data() : verse.digits.data();
  const char* end = rtl_mode ? verse.digits.data() + verse.digits.size() : verse.text.data() + verse.text.size();
  return {begin, static_cast<std::size_t>(end - begin)};
}

// Lines that share one cause, told in one diagnostic at the line of the cause: its place is
// held until the lines are known.
struct fold {
  bool open = false;
  diagnostics::collector::hold_id hold = 0;
  std::uint64_t line = 0;  // the line of the cause
  diagnostic_kind kind = diagnostic_kind::skipped_line;
  std::string message;  // the cause, without the extent
  std::uint64_t first = 0, last = 0, count = 0;  // the lines folded into it
  bool cause_is_blank = false;  // a blank line, after which the verse lines are lost
  bool silent = false;          // told elsewhere: the lines go with it untold
  // The hold of the finding that tells a silent fold's lines, where their notes go.
  std::optional<diagnostics::collector::hold_id> notes_at;
};

// How a skipped line is explained, and what it means for the lines after it.
enum class skip_kind {
  heading_like,       // a heading that does not work: the verse lines after it go with it
  verse_after_blank,  // a verse line after a blank line that ended a chapter
  verse_outside,      // another verse line between chapters
  other,
};

struct skip_reason {
  std::string message;
  skip_kind kind;
};

// Ways of writing verse numbers that zelbrim does not read as meant.
enum class number_form { mark_after, brackets, chapter_verse, range, segment };
constexpr std::size_t number_forms = 5;

// A verse number in one of those forms: the form, the number as written with its mark, and
// for a range the number it ends at (0 when it is too long to matter).
struct form_found {
  number_form form;
  std::string_view written;
  std::int64_t range_end = 0;
};

// The length of a dash between two numbers at the start of `text`: a hyphen, an en dash in
// UTF-8 or in Windows-1252; 0 for none.
std::size_t dash_length(std::string_view text) {
  if (text.starts_with('-') || text.starts_with('\x96')) return 1;
  if (text.starts_with("\xE2\x80\x93")) return 3;
  return 0;
}

std::size_t digit_run_length(std::string_view text) {
  std::size_t length = 0;
  while (length < text.size() && is_digit(text[length])) ++length;
  return length;
}

// The form of a left-to-right verse line's number, when it is one of those.
std::optional<form_found> verse_number_form(const verse_line& verse) {
  const char* digits = verse.digits.data();
  const char* digits_end = digits + verse.digits.size();
  std::string_view after(digits_end, static_cast<std::size_t>(verse.text.data() + verse.text.size() - digits_end));
  if (after.empty()) return std::nullopt;
  auto written = [&](std::size_t length) { return std::string_view(digits, verse.digits.size() + length); };
  char first = after.front();
  bool alone = after.size() == 1 || is_space(after[1]);
  if ((first == '.' || first == ')') && alone) return form_found{number_form::mark_after, written(1)};
  if (first >= 'a' && first <= 'z' && alone) return form_found{number_form::segment, written(1)};
  if (first == ':' && after.size() > 1 && is_digit(after[1]))
    return form_found{number_form::chapter_verse, written(1 + digit_run_length(after.substr(1)))};
  if (std::size_t dash = dash_length(after); dash > 0 && after.size() > dash && is_digit(after[dash])) {
    std::string_view end_digits = after.substr(dash, digit_run_length(after.substr(dash)));
    std::int64_t end = 0;
    if (end_digits.size() <= 9)
      for (char c : end_digits) end = end * 10 + (c - '0');
    return form_found{number_form::range, written(dash + end_digits.size()), end};
  }
  return std::nullopt;
}

// A number in brackets at the start of a line: "[1]", "(1)", "{1}".
std::optional<std::string_view> bracketed_number(std::string_view line) {
  std::string_view text(skip_spaces(line.data(), line.data() + line.size()), line.data() + line.size());
  if (text.size() < 3) return std::nullopt;
  constexpr std::string_view opening = "[({", closing = "])}";
  std::size_t kind = opening.find(text.front());
  if (kind == std::string_view::npos) return std::nullopt;
  std::size_t digits = digit_run_length(text.substr(1));
  if (digits == 0 || text.size() <= 1 + digits || text[1 + digits] != closing[kind]) return std::nullopt;
  return text.substr(0, digits + 2);
}

// What zelbrim makes of a verse number in a form it does not read as meant, and what to write.
std::string form_message(const form_found& found, const verse_line* verse) {
  std::string written = quote(found.written);
  std::string number = verse ? std::to_string(verse->number) : std::string();
  switch (found.form) {
    case number_form::mark_after:
      return "verse number written " + written + ": zelbrim reads " + number + " and begins every verse text with \"" +
             found.written.back() + "\"; write the number and a space only, as \"1 In the beginning\"";
    case number_form::brackets:
      return "verse number written " + written +
             ": zelbrim finds no verse number at the start of the line and leaves it out, text and all; write the "
             "number without brackets";
    case number_form::chapter_verse:
      return "verse number written chapter:verse, " + written + ": zelbrim reads " + number +
             " as the verse number, so every verse is read as verse " + number +
             " of its chapter; write the verse number alone";
    case number_form::range:
      return "verse range " + written + ": zelbrim writes the whole text under verse " + number +
             " and an empty verse for each number after it; give each verse a line of its own";
    case number_form::segment:
      return "verse segment " + written + ": zelbrim reads verse " + number + " and begins its text with \"" +
             found.written.back() + "\", so the next part of the verse is out of order; write the verse in one line";
  }
  return {};
}

// "line 7" or "lines 7-9".
std::string line_range(std::uint64_t first, std::uint64_t last) {
  return first == last ? "line " + std::to_string(first)
                       : "lines " + std::to_string(first) + "-" + std::to_string(last);
}

class text_checker {
 public:
  text_checker(std::string_view file, const book_table& books, bool rtl_mode, diagnostics::collector& out,
               raw_findings& raw, text_counts& counts, std::vector<chapter_size>* chapters, lost_books* lost,
               byte_inventory* inventory)
      : file_(file), books_(books), rtl_mode_(rtl_mode), out_(out), raw_(raw), counts_(counts),
        chapters_(chapters), lost_(lost), inventory_(inventory), translation_(file, out) {}

  void on_line() {
    ++line_;
    report_raw_until(raw_, out_, file_, line_);
  }

  void on_skipped_line(std::string_view line) {
    ++counts_.skipped;
    if (books_.book_count == 0) {
      // One cause for every line: the books file names no book.
      if (no_books_.open)
        add_to(no_books_, "skipped: " + quote_input(line));
      else
        open(no_books_, diagnostic_kind::skipped_line,
             "the books file names no book, so zelbrim finds no heading and skips every line of the text");
      return;
    }
    skip_reason why = explain_skipped(line);
    bool verse_like = why.kind == skip_kind::verse_after_blank || why.kind == skip_kind::verse_outside;
    // Blank lines may stand between the cause and its first verse line, not between verse lines.
    if (verse_like && skipped_.open && (skipped_.count == 0 || line_ == skipped_.last + 1)) {
      add_to(skipped_, "skipped with line " + std::to_string(skipped_.line) + ": " + quote_input(line));
      return;
    }
    close(skipped_);
    if (why.kind == skip_kind::verse_after_blank && blank_.open) {
      // The blank line is the cause: the fold opened there takes this line and those after it.
      skipped_ = std::move(blank_);
      blank_ = {};
      add_to(skipped_, "skipped with line " + std::to_string(skipped_.line) + ": " + quote_input(line));
      return;
    }
    drop(blank_);
    std::optional<std::string_view> words = heading_words(line);
    std::uint64_t books_line = 0;
    diagnostic_kind books_kind = diagnostic_kind::books_file;
    diagnostics::collector::hold_id books_hold = 0;
    if (why.kind == skip_kind::heading_like && lost_ && words &&
        lost_->claim(*words, line_, books_line, books_kind, books_hold)) {
      // The books file lost this book: its finding counts the heading, which takes its verse
      // lines with it, untold.
      open(skipped_, books_kind, {});
      skipped_.silent = true;
      skipped_.notes_at = books_hold;
      out_.note_at(books_hold, file_, line_, books_kind,
                   "lost with books-file line " + std::to_string(books_line) + ": " + quote_input(line));
      return;
    }
    if (why.kind == skip_kind::heading_like)
      open(skipped_, diagnostic_kind::skipped_line, std::move(why.message));
    else
      report(diagnostic_kind::skipped_line, why.message);
  }

  void on_bad_heading(int row, std::string_view line) {
    close(skipped_);
    drop(blank_);
    // Like a skipped line, it stands between the blank line and the verse lines after it.
    after_blank_end_ = false;
    std::string name = quote(books_[row].name_view());
    open(skipped_, diagnostic_kind::heading_number,
         "no chapter number after the book name " + name + " in " + quote_input(line) + stops_here_with(message::bad_heading));
  }

  // The number of the text's last line.
  std::uint64_t last_line() const { return line_; }

  // The end of the text: what is still folded is told.
  void finish() {
    close(skipped_);
    drop(blank_);
    close(direction_);
    close(no_books_);
    for (fold& f : forms_) close(f);
  }

  void on_heading(int row, std::int32_t chapter, std::string_view digits) {
    close(skipped_);
    drop(blank_);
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
    chapter_ignored_ = chapter_direction_lines_ = 0;
    // Until a verse comes, the chapter may turn out empty, which is told at this line.
    empty_chapter_ = out_.hold();
    if (translation_.active())
      translation_.on_chapter("chapter " + std::to_string(chapter) + " of " + name);
  }

  void on_ignored_line(std::string_view line) {
    ++counts_.ignored;
    ++chapter_ignored_;
    bool first_line = !chapter_has_lines_;
    chapter_has_lines_ = true;
    if (is_heading(line)) {
      std::string chapter = "chapter " + std::to_string(chapter_) + " of " + quote(books_[row_].name_view());
      report(diagnostic_kind::ignored_line,
             std::string(first_line ? "a heading right after another heading: a blank line ends no chapter that has no line yet"
                                    : "a heading inside a chapter, with no blank line before it") +
                 ", so zelbrim leaves it out and reads the lines after it as part of " + chapter + ": " + quote_input(line),
             {{"book", books_[row_].name_view()}, {"chapter", chapter_}});
      return;
    }
    if (std::optional<std::string_view> written = bracketed_number(line); written && !rtl_mode_) {
      close(ignored_);
      note_form(form_found{number_form::brackets, *written}, nullptr, line);
      return;
    }
    std::string message = std::string(rtl_mode_ ? "no verse number at the end of the line"
                                                : "no verse number at the start of the line") +
                          " inside a chapter: zelbrim leaves it out, text and all: " + quote_input(line);
    // A number at the other end: the text is probably read in the wrong direction, which is
    // one cause for the whole text.
    bool number_at_other_end =
        rtl_mode_ ? is_digit(*skip_spaces(line.data(), line.data() + line.size())) : is_digit(line.back());
    if (number_at_other_end) {
      ++chapter_direction_lines_;
      close(ignored_);
      if (direction_.open)
        add_to(direction_, "no verse number here either: " + quote_input(line));
      else
        open(direction_, diagnostic_kind::ignored_line, std::move(message));
      return;
    }
    if (ignored_.open && line_ == (ignored_.count == 0 ? ignored_.line : ignored_.last) + 1) {
      add_to(ignored_, "left out too: " + quote_input(line));
      return;
    }
    close(ignored_);
    open(ignored_, diagnostic_kind::ignored_line, std::move(message));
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
               " or a later one is expected" + hint + stops_here_with(message::verses_out_of_sequence),
           {{"verse", verse.number}, {"expected", next_verse}});
  }

  void on_filler_verses(std::uint64_t count, std::int64_t first) {
    out_.release(empty_chapter_);
    close(ignored_);
    // The numbers a range on the line before covers: its verse-format finding tells of them.
    bool range_covers = range_end_ > 0 && first == range_start_ + 1 &&
                        first + static_cast<std::int64_t>(count) - 1 == range_end_;
    chapter_verses_ += count;
    counts_.fillers += count;
    std::int64_t last = first + static_cast<std::int64_t>(count) - 1;
    std::string missing = count == 1 ? "verse " + std::to_string(first) + " is missing"
                          : count == 2 ? "verses " + std::to_string(first) + " and " +
                                             std::to_string(last) + " are missing"
                                       : "verses " + std::to_string(first) + " to " +
                                             std::to_string(last) + " are missing";
    if (range_covers) return;
    report(diagnostic_kind::verse_gap,
           missing + (count == 1 ? ": zelbrim writes an empty verse for it" : ": zelbrim writes an empty verse for each"),
           {{"first", first}, {"count", count}});
  }

  void on_verse(verse_line& verse) {
    out_.release(empty_chapter_);
    close(ignored_);
    range_end_ = 0;
    if (!rtl_mode_) {
      if (std::optional<form_found> form = verse_number_form(verse)) {
        note_form(*form, &verse, verse_line_text(verse, rtl_mode_));
        if (form->form == number_form::range && form->range_end > verse.number) {
          range_start_ = verse.number;
          range_end_ = form->range_end;
        }
      }
    }
    if (verse.text.empty())
      report(diagnostic_kind::empty_verse,
             "verse " + shown_number(verse) + " has its number and no text: zelbrim writes it as an empty verse",
             {{"verse", verse.number}});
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
    std::string_view text(verse.text.data(), verse.text.size());
    if (translation_.active()) translation_.on_verse(text, line_);
    if (inventory_) on_inventory(text);
  }

  // With --utf8, what `text`, a view of the line just read, was decoded from, where known.
  std::optional<std::string_view> undecoded_of(std::string_view text) const {
    return undecoded_ ? undecoded_->undecoded_of(text) : std::nullopt;
  }

  // Input quoted as the file holds it: with --utf8 before decoding, where that is known.
  std::string quote_input(std::string_view text) const {
    if (std::optional<std::string_view> raw = undecoded_of(text)) return quote(*raw, diagnostics::text_encoding::utf8);
    return quote(text);
  }

  // Counts the verse text in the inventory, as the file holds it.
  void on_inventory(std::string_view text) {
    if (std::optional<std::string_view> raw = undecoded_of(text))
      return inventory_->on_verse(*raw, file_, line_, true);
    inventory_->on_verse(text, file_, line_);  // ASCII, or ISO-8859-1 as decoded
  }

  // With --utf8, where quotes and the inventory find each line as it was before decoding.
  void set_undecoded(const utf8_input* source) { undecoded_ = source; }

  void on_chapter_end(bool at_end_of_input) {
    close(ignored_);
    range_end_ = 0;
    if (chapter_verses_ == 0) {
      std::string empty = "chapter " + std::to_string(chapter_) + " of " + quote(books_[row_].name_view()) +
                          " has no verse line: zelbrim writes it with one empty verse";
      // A chapter emptied only by lines numbered at the other end is one more consequence of
      // the direction, told with it.
      if (direction_.open && chapter_direction_lines_ > 0 && chapter_direction_lines_ == chapter_ignored_) {
        ++direction_empty_chapters_;
        out_.note(file_, heading_line_, diagnostic_kind::ignored_line, std::move(empty));
      } else {
        out_.report_at(empty_chapter_, file_, heading_line_, diagnostic_kind::empty_chapter, std::move(empty),
                       {{"book", books_[row_].name_view()}, {"chapter", chapter_}});
      }
      ++counts_.fillers;
      chapter_verses_ = 1;
    }
    if (translation_.active()) translation_.on_chapter_end();
    out_.release(empty_chapter_);
    counts_.verses += chapter_verses_;
    if (chapters_) chapters_->push_back({row_, chapter_, chapter_verses_, heading_line_});
    after_blank_end_ = !at_end_of_input;
    // Verse lines after the blank line are lost with it: the place is kept for saying so.
    if (!at_end_of_input) {
      open(blank_, diagnostic_kind::skipped_line,
           "a blank line inside chapter " + std::to_string(chapter_) + " of " + quote(books_[row_].name_view()) +
               " ends it");
      blank_.cause_is_blank = true;
    }
  }

 private:
  // The first line of a form gets its finding; the others of the form go with it.
  void note_form(const form_found& found, const verse_line* verse, std::string_view line) {
    fold& f = forms_[static_cast<std::size_t>(found.form)];
    if (f.open)
      add_to(f, "numbered like line " + std::to_string(f.line) + ": " + quote_input(line));
    else
      open(f, diagnostic_kind::verse_format, form_message(found, verse));
  }

  void open(fold& f, diagnostic_kind kind, std::string message) {
    f.open = true;
    f.hold = out_.hold();
    f.line = line_;
    f.kind = kind;
    f.message = std::move(message);
    f.first = f.last = f.count = 0;
    f.cause_is_blank = false;
    f.silent = false;
    f.notes_at.reset();
  }

  // The current line goes with the fold; with --all it gets a note of its own.
  void add_to(fold& f, const std::string& note) {
    if (f.count++ == 0) f.first = line_;
    f.last = line_;
    if (f.notes_at)
      out_.note_at(*f.notes_at, file_, line_, f.kind, note);
    else
      out_.note(file_, line_, f.kind, note);
  }

  void close(fold& f) {
    if (!f.open) return;
    if (f.silent) return drop(f);
    f.open = false;
    std::string message = f.message;
    if (&f == &direction_) {
      if (f.count > 0)
        message += "; " + std::to_string(f.count + 1) + " lines in all " +
                   (rtl_mode_ ? "begin with a number: if the text is left-to-right, check it without --rtl"
                              : "end in a number: if the text is right-to-left, check it with --rtl");
      else
        message += rtl_mode_ ? " (the line begins with a number; if the text is left-to-right, check it without --rtl)"
                             : " (the line ends in a number; if the text is right-to-left, check it with --rtl)";
      if (direction_empty_chapters_ > 0)
        message += "; it leaves " + count_of(direction_empty_chapters_, "chapter") +
                   " with no verse line, which zelbrim writes with one empty verse" +
                   (direction_empty_chapters_ > 1 ? " each" : "");
    } else if (f.kind == diagnostic_kind::verse_format) {
      if (f.count > 0) message += "; " + std::to_string(f.count + 1) + " lines in all are numbered like it";
    } else if (&f == &no_books_) {
      message += ": " + std::to_string(f.count + 1) + (f.count == 0 ? " line" : " lines");
    } else if (&f == &ignored_) {
      if (f.count > 0)
        message += "; so " + std::string(f.count == 1 ? "is " : "are ") + line_range(f.first, f.last) +
                   (f.count == 1 ? " after it" : ", " + std::to_string(f.count) + " lines after it");
    } else if (f.count > 0) {
      message += "; " + line_range(f.first, f.last) + ", " +
                 (f.count == 1 ? "a verse line, is" : count_of(f.count, "verse line") + ", are") +
                 (f.cause_is_blank ? " skipped after it: remove the blank line, or put a heading after it"
                                   : " skipped with it");
    }
    // A cause with nothing folded into it names no extent.
    if (f.count == 0)
      out_.report_at(f.hold, file_, f.line, f.kind, message);
    else
      out_.report_at(f.hold, file_, f.line, f.kind, message, {{"first", f.first}, {"last", f.last}, {"count", f.count}});
  }

  // A fold that turned out to have no cause to tell.
  void drop(fold& f) {
    if (!f.open) return;
    f.open = false;
    out_.release(f.hold);
  }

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

  skip_reason explain_skipped(std::string_view line) {
    const std::string skips = "zelbrim skips the line";
    auto heading_like = [](std::string message) { return skip_reason{std::move(message), skip_kind::heading_like}; };
    auto other = [](std::string message) { return skip_reason{std::move(message), skip_kind::other}; };
    // The reader only reads the line; the span is mutable because the converter's is.
    std::span<char> text(const_cast<char*>(line.data()), line.size());
    bool verse_like = recognise_verse_line(text, rtl_mode_).has_value();
    bool after_blank = after_blank_end_;
    // Another line between chapters: verse lines after it no longer follow the blank line.
    if (!verse_like) after_blank_end_ = false;
    // After the first line, a byte-order mark is where files were joined.
    if (line.starts_with(utf8_byte_order_mark) && is_heading(line.substr(utf8_byte_order_mark.size())))
      return heading_like(std::string(line_ == 1 ? "a UTF-8 byte-order mark" : "a UTF-8 byte-order mark inside the file") +
                          " before the heading " + quote_input(line.substr(utf8_byte_order_mark.size())) + " hides it: " +
                          skips);
    if (std::optional<std::string_view> words = heading_words(line)) {
      if (std::optional<int> row = row_of_short_name(books_, *words))
        return heading_like("no book " + quote_input(*words) + ", which is the short name of " +
                            quote(books_[*row].name_view()) + ": a heading begins with the name; " + skips);
      if (std::optional<int> row = nearest_book(books_, *words, spelling_budget_))
        return heading_like("no book " + quote_input(*words) + "; did you mean " + quote(books_[*row].name_view()) +
                            (differs_in_case_beyond_ascii(*words, books_[*row].name_view())
                                 ? " (only the letters A to Z match without regard to case)"
                                 : "") +
                            "? " + skips);
    }
    if (verse_like) {
      if (after_blank)
        return {"verse line after a blank line: a blank line ends a chapter, so " + skips + ": " + quote_input(line),
                skip_kind::verse_after_blank};
      return {"verse line outside a chapter: " + skips + ": " + quote_input(line), skip_kind::verse_outside};
    }
    std::string_view unindented(skip_spaces(line.data(), line.data() + line.size()),
                                line.data() + line.size());
    if (unindented.size() != line.size() && find_book(books_, unindented))
      return heading_like("a heading must begin at the start of the line, so " + skips + ": " + quote_input(line));
    if (std::optional<book_match> match = find_book_named(books_, line); match && match->name_length == line.size())
      return heading_like("the book name " + quote_input(line) + " without a chapter number: " + skips);
    if (std::optional<std::string_view> words = heading_words(line))
      return heading_like("no book " + quote_input(*words) + " in the books file: " + skips);
    if (std::optional<book_match> glued = find_book_before_digit(books_, line))
      return heading_like("no space between the book name " + quote(books_[glued->row].name_view()) +
                          " and the chapter number: " + skips + ": " + quote_input(line));
    return other("no book name at the start of the line: " + skips + ": " + quote_input(line));
  }

  std::string_view file_;
  const book_table& books_;
  bool rtl_mode_;
  diagnostics::collector& out_;
  raw_findings& raw_;
  text_counts& counts_;
  std::vector<chapter_size>* chapters_;
  lost_books* lost_;
  byte_inventory* inventory_;
  const utf8_input* undecoded_ = nullptr;
  translation_checks translation_;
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
  std::uint64_t chapter_ignored_ = 0;          // lines the chapter leaves out
  std::uint64_t chapter_direction_lines_ = 0;  // those of them numbered at the other end
  std::uint64_t direction_empty_chapters_ = 0;  // chapters emptied by such lines alone
  // A blank line ended a chapter, and only verse lines came since.
  bool after_blank_end_ = false;
  spelling_budget spelling_budget_;
  diagnostics::collector::hold_id empty_chapter_ = 0;  // the place of the chapter's empty-chapter finding
  fold skipped_;    // a heading that does not work, or a blank line, and the verse lines lost with it
  fold blank_;      // a blank line that ended a chapter, until a verse line shows it was inside one
  fold ignored_;    // a run of lines without a verse number inside a chapter
  fold direction_;  // lines with their number at the other end, in the whole text
  fold no_books_;   // every line, when the books file names no book
  std::array<fold, number_forms> forms_;  // the lines of each verse-number form
  std::int64_t range_start_ = 0, range_end_ = 0;  // the last verse line was a range
};

}  // namespace

bool check_text(byte_source& source, std::string_view file, const book_table& books, bool rtl_mode,
                diagnostics::collector& out, text_counts& counts, std::vector<chapter_size>* chapters, bool utf8,
                lost_books* lost, byte_inventory* inventory) {
  raw_findings raw(utf8);
  text_input input(source, {}, &raw);
  text_checker checker(file, books, rtl_mode, out, raw, counts, chapters, lost, inventory);
  text_reader<text_checker> reader(books, rtl_mode, checker);
  bool complete;
  if (utf8) {
    utf8_input decoded(input, raw);
    decoded.keep_undecoded();
    checker.set_undecoded(&decoded);
    complete = read_text(decoded, reader);
  } else {
    complete = read_text(input, reader);
  }
  if (!complete || !input.read_past_end()) return false;
  checker.finish();
  if (raw.ends_inside_line())
    out.report(file, checker.last_line(), diagnostic_kind::input_end,
               "the file ends inside this line, without a line end: was it cut short? iconv, for one, stops at "
               "the first character it cannot convert");
  report_raw_until(raw, out, file, UINT64_MAX);
  return true;
}

}  // namespace zelbrim::check
