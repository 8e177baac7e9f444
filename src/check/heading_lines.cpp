/*
 * Offers a strict test, which asks the heading recogniser with the book table, and a loose one
 * that looks only at the shape of the line, so an unknown book name passes it.
 */
#include "check/heading_lines.h"

#include "platform/byte_classes.h"
#include "text/line_recognition.h"

namespace zelbrim::check {

bool is_heading(const book_table& books, std::string_view line) {
  return recognise_heading(books, line).status == heading_status::heading;
}

std::optional<std::string_view> heading_words(std::string_view line) {
  std::size_t end = line.size();
  while (end > 0 && is_digit(line[end - 1])) --end;
  if (end == line.size()) return std::nullopt;
  std::size_t words_end = end;
  while (words_end > 0 && is_space(line[words_end - 1])) --words_end;
  // For "Genesis 12" end is 8 and words_end 7; equal values mean no space before the number.
  if (words_end == end || words_end == 0 || words_end > max_name_length || is_space(line[0]))
    return std::nullopt;
  std::string_view words = line.substr(0, words_end);
  for (char c : words)
    if (is_letter(c)) return words;
  return std::nullopt;
}

}  // namespace zelbrim::check
