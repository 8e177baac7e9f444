// What a line of the scripture text is: a verse line, a chapter heading, or neither. The text
// reader decides every line by these, and the checker asks them the same questions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "books/book_table.h"
#include "platform/byte_classes.h"

namespace zelbrim {

// A recognised verse line: its number, the run of digits it was read from, and its text, a
// span of the line.
struct verse_line {
  std::int32_t number;
  std::span<char> text;
  std::string_view digits;
};

// The line without its trailing space characters. Inline: every line of the text comes here.
inline std::span<char> trim_line(std::span<char> line) {
  std::size_t length = line.size();
  while (length > 0 && is_space(line[length - 1])) --length;
  return line.first(length);
}

// Reads a trimmed, non-blank line inside a chapter as a verse line: the number first, or, in
// right-to-left mode, the number last. Nothing when the line is no verse line.
std::optional<verse_line> recognise_verse_line(std::span<char> line, bool rtl_mode);

enum class heading_status {
  no_book,    // no book name, followed by a space character, begins the line
  no_number,  // a book name and space characters with no chapter number after them
  heading,    // a book name, space characters and a chapter number
};

// What a line between chapters makes of itself as a heading.
struct heading_line {
  heading_status status = heading_status::no_book;
  int row = 0;                 // the book, unless no_book
  std::int32_t chapter = 0;    // the number, for a heading
  std::string_view digits;     // the run it was read from
};

// Reads a trimmed, non-blank line as a chapter heading: the first book whose name begins it
// (see find_book), the space characters after the name, and the run of digits after them;
// whatever follows the digits is not looked at.
heading_line recognise_heading(const book_table& books, std::string_view line);

}  // namespace zelbrim
