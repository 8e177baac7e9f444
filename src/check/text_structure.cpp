#include "check/text_structure.h"

#include <optional>
#include <string>

#include "check/heading_lines.h"
#include "check/skipped_lines.h"
#include "diagnostics/kinds.h"
#include "diagnostics/messages.h"
#include "platform/byte_classes.h"
#include "platform/fatal.h"

namespace zelbrim::check {

using diagnostics::count_of;
using diagnostics::diagnostic_kind;
using diagnostics::quote;

void text_structure_check::on_skipped_line(std::string_view line) {
  ++counts_.skipped;
  if (books_.book_count == 0) {
    // One cause for every line: the books file names no book.
    if (no_books_.is_open())
      no_books_.add(at_, "skipped: " + at_.quote_input(line));
    else
      no_books_.open(at_, diagnostic_kind::skipped_line, fold_wording::every_line,
                     "the books file names no book, so zelbrim finds no heading and skips every line of the text");
    return;
  }
  skip_reason why = explain_skipped_line(line, {books_, rtl_mode_, at_.line, after_blank_end_, at_.undecoded}, spelling_budget_);
  // Another line between chapters: verse lines after it no longer follow the blank line.
  if (!why.verse_like) after_blank_end_ = false;
  bool verse_like = why.kind == skip_kind::verse_after_blank || why.kind == skip_kind::verse_outside;
  // Blank lines may stand between the cause and its first verse line, not between verse lines.
  if (verse_like && skipped_.is_open() && (skipped_.count() == 0 || at_.line == skipped_.last_line() + 1)) {
    skipped_.add(at_, "skipped with line " + std::to_string(skipped_.cause_line()) + ": " + at_.quote_input(line));
    return;
  }
  skipped_.close(at_);
  if (why.kind == skip_kind::verse_after_blank && blank_.is_open()) {
    // The blank line is the cause: the fold opened there takes this line and those after it.
    skipped_ = std::move(blank_);
    blank_ = {};
    skipped_.add(at_, "skipped with line " + std::to_string(skipped_.cause_line()) + ": " + at_.quote_input(line));
    return;
  }
  blank_.drop(at_);
  std::optional<std::string_view> words = heading_words(line);
  std::uint64_t books_line = 0;
  diagnostic_kind books_kind = diagnostic_kind::books_file;
  diagnostics::collector::hold_id books_hold = 0;
  if (why.kind == skip_kind::heading_like && lost_ && words &&
      lost_->claim(*words, at_.line, books_line, books_kind, books_hold)) {
    // The books file lost this book: its finding counts the heading, which takes its verse
    // lines with it, untold; with --all their notes go with that finding, wherever it is told.
    skipped_.open(at_, books_kind, fold_wording::told_elsewhere, {});
    skipped_.note_with(books_hold);
    at_.out.note_at(books_hold, at_.file, at_.line, books_kind,
                    "lost with books-file line " + std::to_string(books_line) + ": " + at_.quote_input(line));
    return;
  }
  if (why.kind == skip_kind::heading_like)
    skipped_.open(at_, diagnostic_kind::skipped_line, fold_wording::lost_with_cause, std::move(why.message));
  else
    at_.report(diagnostic_kind::skipped_line, std::move(why.message));
}

void text_structure_check::on_bad_heading(int row, std::string_view line) {
  skipped_.close(at_);
  blank_.drop(at_);
  // Like a skipped line, it stands between the blank line and the verse lines after it.
  after_blank_end_ = false;
  skipped_.open(at_, diagnostic_kind::heading_number, fold_wording::lost_with_cause,
                "no chapter number after the book name " + quote(books_[row].name_view()) + " in " + at_.quote_input(line) +
                    diagnostics::stops_here_with(message::bad_heading));
}

void text_structure_check::end_skipped_lines() {
  skipped_.close(at_);
  blank_.drop(at_);
  after_blank_end_ = false;
}

void text_structure_check::begin_chapter(int row, std::int32_t chapter) {
  ++counts_.chapters;
  row_ = row;
  chapter_ = chapter;
  heading_line_ = at_.line;
  chapter_verses_ = 0;
  chapter_has_lines_ = false;
  chapter_ignored_ = chapter_direction_lines_ = 0;
  // Until a verse comes, the chapter may turn out empty, which is told at this line.
  empty_chapter_ = at_.out.hold();
}

void text_structure_check::on_ignored_line(std::string_view line) {
  ++counts_.ignored;
  ++chapter_ignored_;
  bool first_line = !chapter_has_lines_;
  chapter_has_lines_ = true;
  if (is_heading(books_, line)) {
    std::string chapter = "chapter " + std::to_string(chapter_) + " of " + quote(books_[row_].name_view());
    at_.report(diagnostic_kind::ignored_line,
               std::string(first_line ? "a heading right after another heading: a blank line ends no chapter that has no line yet"
                                      : "a heading inside a chapter, with no blank line before it") +
                   ", so zelbrim leaves it out and reads the lines after it as part of " + chapter + ": " + at_.quote_input(line),
               {{"book", books_[row_].name_view()}, {"chapter", chapter_}});
    return;
  }
  if (std::optional<std::string_view> written = bracketed_number(line); written && !rtl_mode_) {
    ignored_.close(at_);
    numbers_.on_bracketed_number(*written, line);
    return;
  }
  std::string message = std::string(rtl_mode_ ? "no verse number at the end of the line"
                                              : "no verse number at the start of the line") +
                        " inside a chapter: zelbrim leaves it out, text and all: " + at_.quote_input(line);
  // A number at the other end: the text is probably read in the wrong direction, which is
  // one cause for the whole text.
  bool number_at_other_end =
      rtl_mode_ ? is_digit(*skip_spaces(line.data(), line.data() + line.size())) : is_digit(line.back());
  if (number_at_other_end) {
    ++chapter_direction_lines_;
    ignored_.close(at_);
    if (direction_.is_open())
      direction_.add(at_, "no verse number here either: " + at_.quote_input(line));
    else
      direction_.open(at_, diagnostic_kind::ignored_line,
                      rtl_mode_ ? fold_wording::numbered_at_start : fold_wording::numbered_at_end, std::move(message));
    return;
  }
  if (ignored_.is_open() && at_.line == ignored_.last_line() + 1) {
    ignored_.add(at_, "left out too: " + at_.quote_input(line));
    return;
  }
  ignored_.close(at_);
  ignored_.open(at_, diagnostic_kind::ignored_line, fold_wording::left_out_after, std::move(message));
}

bool text_structure_check::on_verse() {
  at_.out.release(empty_chapter_);
  ignored_.close(at_);
  ++chapter_verses_;
  bool first_line = !chapter_has_lines_;
  chapter_has_lines_ = true;
  return first_line;
}

void text_structure_check::on_filler_verses(std::uint64_t count) {
  at_.out.release(empty_chapter_);
  ignored_.close(at_);
  chapter_verses_ += count;
  counts_.fillers += count;
}

void text_structure_check::end_chapter() {
  ignored_.close(at_);
  if (chapter_verses_ > 0) return;
  std::string empty = "chapter " + std::to_string(chapter_) + " of " + quote(books_[row_].name_view()) +
                      " has no verse line: zelbrim writes it with one empty verse";
  // A chapter emptied only by lines numbered at the other end is one more consequence of the
  // direction, told with it.
  if (direction_.is_open() && chapter_direction_lines_ > 0 && chapter_direction_lines_ == chapter_ignored_) {
    ++direction_empty_chapters_;
    at_.out.note(at_.file, heading_line_, diagnostic_kind::ignored_line, std::move(empty));
  } else {
    at_.out.report_at(empty_chapter_, at_.file, heading_line_, diagnostic_kind::empty_chapter, std::move(empty),
                      {{"book", books_[row_].name_view()}, {"chapter", chapter_}});
  }
  ++counts_.fillers;
  chapter_verses_ = 1;
}

void text_structure_check::after_chapter(bool at_end_of_input) {
  at_.out.release(empty_chapter_);
  counts_.verses += chapter_verses_;
  if (chapters_) chapters_->push_back({row_, chapter_, chapter_verses_, heading_line_});
  after_blank_end_ = !at_end_of_input;
  // Verse lines after the blank line are lost with it: the place is kept for saying so.
  if (!at_end_of_input)
    blank_.open(at_, diagnostic_kind::skipped_line, fold_wording::lost_after_blank,
                "a blank line inside chapter " + std::to_string(chapter_) + " of " + quote(books_[row_].name_view()) +
                    " ends it");
}

void text_structure_check::finish() {
  skipped_.close(at_);
  blank_.drop(at_);
  std::string emptied;
  if (direction_empty_chapters_ > 0)
    emptied = "; it leaves " + count_of(direction_empty_chapters_, "chapter") +
              " with no verse line, which zelbrim writes with one empty verse" +
              (direction_empty_chapters_ > 1 ? " each" : "");
  direction_.close(at_, emptied);
  no_books_.close(at_);
}

}  // namespace zelbrim::check
