#include "check/verse_numbers.h"

#include <algorithm>

#include "check/heading_lines.h"
#include "diagnostics/kinds.h"
#include "diagnostics/messages.h"
#include "platform/byte_classes.h"
#include "platform/fatal.h"

namespace zelbrim::check {

using diagnostics::diagnostic_kind;
using diagnostics::max_quoted;
using diagnostics::quote;

namespace {

// True when the digit run stands for a number above 2147483647, which reads wrapped.
bool digits_wrap(std::string_view digits) {
  if (digits.size() < 10) return false;
  std::size_t zeros = digits.find_first_not_of('0');
  if (zeros == std::string_view::npos) return false;
  std::string_view value = digits.substr(zeros);
  constexpr std::string_view largest = "2147483647";
  return value.size() > largest.size() || (value.size() == largest.size() && value > largest);
}

// A digit run as the message shows it: cut like a quote, since a run may be any length.
std::string shown_digits(std::string_view digits) {
  if (digits.size() <= max_quoted) return std::string(digits);
  return std::string(digits.substr(0, max_quoted)) + "...";
}

std::string shown_number(const verse_line& verse) {
  std::string shown = std::to_string(verse.number);
  if (digits_wrap(verse.digits)) shown = shown_digits(verse.digits) + " (read as " + shown + ")";
  return shown;
}

// The whole trimmed line of a verse line: it runs from the number to the end of the text, or,
// right to left, from the text to the end of the number.
std::string_view verse_line_text(const verse_line& verse, bool rtl_mode) {
  const char* begin = rtl_mode ? verse.text.data() : verse.digits.data();
  const char* end = rtl_mode ? verse.digits.data() + verse.digits.size() : verse.text.data() + verse.text.size();
  return {begin, static_cast<std::size_t>(end - begin)};
}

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

}  // namespace

namespace {

// The form of a left-to-right verse line's number, when it is one of those.
std::optional<form_found> verse_number_form(const verse_line& verse) {
  const char* digits = verse.digits.data();
  const char* digits_end = digits + verse.digits.size();
  std::string_view after(digits_end, static_cast<std::size_t>(verse.text.data() + verse.text.size() - digits_end));
  if (after.empty()) return std::nullopt;
  auto written = [&](std::size_t length) { return std::string_view(digits, verse.digits.size() + length); };
  char first = after.front();
  // Most verse numbers stand alone before their text: no form begins with a space.
  if (is_space(first)) return std::nullopt;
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

// "verse 1 is missing: zelbrim writes an empty verse for it", and the like for `count` from
// `first`.
std::string missing_verses(std::uint64_t count, std::int64_t first) {
  std::int64_t last = first + static_cast<std::int64_t>(count) - 1;
  if (count == 1) return "verse " + std::to_string(first) + " is missing: zelbrim writes an empty verse for it";
  return "verses " + std::to_string(first) + (count == 2 ? " and " : " to ") + std::to_string(last) +
         " are missing: zelbrim writes an empty verse for each";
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

}  // namespace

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

void verse_number_check::on_chapter_number(std::string_view digits, std::int32_t chapter) {
  if (digits_wrap(digits))
    at_.report(diagnostic_kind::number_wrap,
               "chapter number " + shown_digits(digits) + " is above 2147483647: zelbrim reads it as " +
                   std::to_string(chapter),
               {{"digits", shown_digits(digits)}, {"read_as", chapter}});
  last_verse_line_ = 0;
  chapter_ = chapter;
}

void verse_number_check::on_verse(const verse_line& verse, bool first_line) {
  range_end_ = 0;
  std::optional<form_found> form = rtl_mode_ ? std::nullopt : verse_number_form(verse);
  // A chapter's first verse numbered chapter:verse is read as the chapter's number, so the
  // numbers before it are missing for that reason alone.
  bool gap_of_form = gap_count_ > 0 && form && form->form == number_form::chapter_verse && gap_first_ == 1 &&
                     verse.number == chapter_;
  if (gap_count_ > 0 && !gap_of_form) report_gap();
  if (form) {
    note_form(*form, &verse, verse_line_text(verse, rtl_mode_));
    if (form->form == number_form::range && form->range_end > verse.number) {
      range_start_ = verse.number;
      range_end_ = form->range_end;
    }
  }
  if (gap_of_form) {
    form_gaps& gaps = chapter_verse_gaps_;
    if (gaps.chapters++ == 0) gaps.first_line = at_.line;
    gaps.last_line = at_.line;
    gaps.verses += gap_count_;
    forms_[static_cast<std::size_t>(number_form::chapter_verse)].note(
        at_, "read as verse " + std::to_string(verse.number) + ", so " + missing_verses(gap_count_, gap_first_));
  }
  gap_count_ = 0;
  if (verse.text.empty())
    at_.report(diagnostic_kind::empty_verse,
               "verse " + shown_number(verse) + " has its number and no text: zelbrim writes it as an empty verse",
               {{"verse", verse.number}});
  // A heading read as a verse line explains the verse-order error that the next chapter's
  // first verse then meets. The lookup waits for that error; a heading's name, spaces and
  // number fit in the start kept.
  std::string_view whole = verse_line_text(verse, rtl_mode_);
  last_verse_.assign(whole.substr(0, std::min(whole.size(), kept_verse_start)));
  last_verse_line_ = at_.line;
  last_verse_first_ = first_line;
  if (digits_wrap(verse.digits))
    at_.report(diagnostic_kind::number_wrap,
               "verse number " + shown_digits(verse.digits) + " is above 2147483647: zelbrim reads it as " +
                   std::to_string(verse.number),
               {{"digits", shown_digits(verse.digits)}, {"read_as", verse.number}});
}

void verse_number_check::on_bracketed_number(std::string_view written, std::string_view line) {
  note_form(form_found{number_form::brackets, written}, nullptr, line);
}

void verse_number_check::on_verses_out_of_sequence(const verse_line& verse, std::int64_t next_verse) {
  std::string found = "verse " + shown_number(verse) + " where verse " + std::to_string(next_verse) +
                      " or a later one is expected";
  std::optional<form_found> form = rtl_mode_ ? std::nullopt : verse_number_form(verse);
  if (form && form->form == number_form::chapter_verse) {
    // Every line numbered chapter:verse after the first of a chapter meets this error: one
    // finding at the first, where zelbrim stops, holds the others.
    if (chapter_verse_order_.is_open()) {
      chapter_verse_order_.add(at_, found + ", numbered like line " + std::to_string(chapter_verse_order_.cause_line()));
      return;
    }
    chapter_verse_order_.open(at_, diagnostic_kind::verse_order, fold_wording::out_of_order_alike,
                              found + ", since the verses are numbered chapter:verse (" + quote(form->written) + ")");
    return;
  }
  std::string hint;
  if (is_heading(books_, verse_line_text(verse, rtl_mode_)))
    hint = "; the line is a heading, but without a blank line before it zelbrim reads it as a verse line";
  else if (last_verse_line_ != 0 && is_heading(books_, last_verse_))
    hint = "; line " + std::to_string(last_verse_line_) +
           (last_verse_first_ ? " is a heading right after another heading, which zelbrim read as a verse line"
                              : " is a heading, but without a blank line before it zelbrim read it as a verse line");
  at_.report(diagnostic_kind::verse_order, found + hint + diagnostics::stops_here_with(message::verses_out_of_sequence),
             {{"verse", verse.number}, {"expected", next_verse}});
}

void verse_number_check::on_filler_verses(std::uint64_t count, std::int64_t first) {
  std::int64_t last = first + static_cast<std::int64_t>(count) - 1;
  // The numbers a range on the line before covers: its verse-format finding tells of them.
  if (range_end_ > 0 && first == range_start_ + 1 && last == range_end_) return;
  // Whether the form of the verse line explains the gap is known once the line comes.
  gap_count_ = count;
  gap_first_ = first;
}

void verse_number_check::report_gap() {
  at_.report(diagnostic_kind::verse_gap, missing_verses(gap_count_, gap_first_),
             {{"first", gap_first_}, {"count", gap_count_}});
}

std::string verse_number_check::form_gaps::wording() const {
  if (chapters == 0) return {};
  std::string where = "; at " + line_range(first_line, last_line);
  if (chapters == 1)
    return where + " the chapter's first " + (verses == 1 ? "verse is" : std::to_string(verses) + " verses are") +
           " then missing: zelbrim writes an empty verse for " + (verses == 1 ? "it" : "each");
  return where + " the first verses of " + std::to_string(chapters) + " chapters are then missing, " +
         std::to_string(verses) + " in all: zelbrim writes an empty verse for each";
}

void verse_number_check::finish() {
  for (std::size_t form = 0; form < number_forms; ++form)
    forms_[form].close(at_, form == static_cast<std::size_t>(number_form::chapter_verse)
                                ? chapter_verse_gaps_.wording()
                                : std::string());
  chapter_verse_order_.close(at_, diagnostics::stops_here_with(message::verses_out_of_sequence));
}

void verse_number_check::note_form(const form_found& found, const verse_line* verse, std::string_view line) {
  // A range or a segment is a slip of its own line, not a way of numbering the whole text.
  if (found.form == number_form::range || found.form == number_form::segment)
    return at_.report(diagnostic_kind::verse_format, form_message(found, verse));
  line_fold& fold = forms_[static_cast<std::size_t>(found.form)];
  if (fold.is_open())
    fold.add(at_, "numbered like line " + std::to_string(fold.cause_line()) + ": " + at_.quote_input(line));
  else
    fold.open(at_, diagnostic_kind::verse_format, fold_wording::numbered_alike, form_message(found, verse));
}

}  // namespace zelbrim::check
