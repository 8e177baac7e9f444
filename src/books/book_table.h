// The book table: the books of the text, read once from the books file, read-only afterwards.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/text_input.h"

namespace zelbrim {

inline constexpr int max_books = 100;                 // rows of the table
inline constexpr std::size_t max_name_length = 80;    // a heading's book name
inline constexpr std::size_t max_shortcut_length = 19;  // the short name in reports
// Books-file lines are read in pieces of at most this many characters; a longer line goes on
// as a line of its own.
inline constexpr std::size_t books_piece_length = 64999;

struct book_entry {
  std::int32_t number = 0;
  std::uint8_t name_length = 0;
  std::uint8_t shortcut_length = 0;
  char name[max_name_length + 1] = {};
  char shortcut[max_shortcut_length + 1] = {};
  // The name with a to z as A to Z, for the heading lookup.
  char folded_name[max_name_length + 1] = {};

  std::string_view name_view() const { return {name, name_length}; }
  std::string_view shortcut_view() const { return {shortcut, shortcut_length}; }
};

struct book_table {
  std::array<book_entry, max_books> rows;
  int book_count = 0;

  const book_entry& operator[](int row) const { return rows[static_cast<std::size_t>(row)]; }
};

// Result of a heading lookup: the row and the length of its name.
struct book_match {
  int row;
  std::size_t name_length;
};

// Reads the books file to its end into `table`. A malformed line, a read error, or more rows,
// a longer name or a longer shortcut than the table holds end the run ("processing books file").
void load_book_table(text_input& books_file, book_table& table);

// Reads one books-file line (no NUL inside) into `entry`; false for a malformed line.
// A comment line is not a book line and must not be handed in.
bool parse_book_line(std::string_view line, book_entry& entry);

// The first row, in table order, whose name begins `line` (ASCII letters compared without
// regard to case) and is followed in it by a space character.
std::optional<book_match> find_book(const book_table& table, std::string_view line);

}  // namespace zelbrim
