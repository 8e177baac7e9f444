/*
 * Both functions work by pointers into the caller's line and copy no text, so the spans and digit
 * views in their results are good only while that line stays in place and unchanged.
 */
#include "text/line_recognition.h"

#include "platform/byte_classes.h"

namespace zelbrim {

std::optional<verse_line> recognise_verse_line(std::span<char> line, bool rtl_mode) {
  char* const begin = line.data();
  char* const end = begin + line.size();
  char* text = skip_spaces(begin, end);
  if (text == end) return std::nullopt;
  if (!rtl_mode) {
    if (!is_digit(*text)) return std::nullopt;
    char* after_number = text;
    std::int32_t number = read_digit_run(after_number, end);
    // No space is needed after the number: "12abc" gives 12 and "abc", and "12" alone gives an
    // empty text.
    return verse_line{number, {skip_spaces(after_number, end), end},
                      {text, static_cast<std::size_t>(after_number - text)}};
  }
  // The line must come trimmed, since a space after the number would fail this test.
  if (!is_digit(end[-1])) return std::nullopt;
  // Stopping at `text` keeps a line of digits alone in bounds; its verse text is then empty.
  char* run = end - 1;
  while (run > text && is_digit(run[-1])) --run;
  char* after_number = run;
  std::int32_t number = read_digit_run(after_number, end);
  char* verse_end = run;
  while (verse_end > text && is_space(verse_end[-1])) --verse_end;
  return verse_line{number, {text, verse_end}, {run, static_cast<std::size_t>(after_number - run)}};
}

heading_line recognise_heading(const book_table& books, std::string_view line) {
  heading_line heading;
  std::optional<book_match> match = find_book(books, line);
  if (!match) return heading;
  heading.row = match->row;
  const char* end = line.data() + line.size();
  // The space character after the name is there: find_book asks for it.
  const char* p = skip_spaces(line.data() + match->name_length + 1, end);
  if (p == end || !is_digit(*p)) {
    heading.status = heading_status::no_number;
    return heading;
  }
  const char* digits = p;
  heading.chapter = read_digit_run(p, end);
  heading.digits = {digits, static_cast<std::size_t>(p - digits)};
  heading.status = heading_status::heading;
  return heading;
}

}  // namespace zelbrim
