// The book table: the books of the text, read once from the books file, read-only afterwards.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/fatal.h"
#include "platform/text_input.h"

namespace zelbrim {

inline constexpr int max_books = 100;                 // rows of the table
inline constexpr std::size_t max_name_length = 80;    // a heading's book name
inline constexpr std::size_t max_shortcut_length = 19;  // the short name in reports
// The name and the short name as a UTF-8 books file has them (option u): up to four bytes for
// each character of their ISO-8859-1 form.
inline constexpr std::size_t max_name_bytes = 4 * max_name_length;
inline constexpr std::size_t max_shortcut_bytes = 4 * max_shortcut_length;
// Books-file lines are read in pieces of at most this many characters; a longer line goes on
// as a line of its own.
inline constexpr std::size_t books_piece_length = 64999;

// One book. `name` and `shortcut` are the forms the document gets (ISO-8859-1). A books file
// read as UTF-8 keeps beside them the forms the file has, for the reports, and headings find
// the book by its name as the file has it, so that two names that ISO-8859-1 cannot hold stay
// two books.
struct book_entry {
  std::int32_t number = 0;
  std::uint8_t name_length = 0;
  std::uint8_t shortcut_length = 0;
  std::uint16_t folded_length = 0;
  std::uint16_t file_name_length = 0;
  std::uint8_t file_shortcut_length = 0;
  bool decoded = false;  // read as UTF-8: the file's forms below are set
  char name[max_name_length + 1] = {};
  char shortcut[max_shortcut_length + 1] = {};
  // The name as headings are matched against it, a to z as A to Z: the name itself, or, read
  // as UTF-8, its matching form (decoded, but what ISO-8859-1 lacks kept as it stands).
  // Set by the load, and read only up to their lengths: zeroing them would cost every run.
  char folded_name[max_name_bytes + 1];
  char file_name[max_name_bytes + 1];
  char file_shortcut[max_shortcut_bytes + 1];

  std::string_view name_view() const { return {name, name_length}; }
  std::string_view shortcut_view() const { return {shortcut, shortcut_length}; }
  // What a heading's words must be, ASCII letters aside, to name this book.
  std::string_view matched_name() const { return {folded_name, folded_length}; }
  // The name as the books file has it.
  std::string_view file_name_view() const { return decoded ? std::string_view{file_name, file_name_length} : name_view(); }
  // The short name as the books file has it, for the reports.
  std::string_view file_shortcut_view() const {
    return decoded ? std::string_view{file_shortcut, file_shortcut_length} : shortcut_view();
  }
};

struct book_table {
  std::array<book_entry, max_books> rows;
  int book_count = 0;

  const book_entry& operator[](int row) const { return rows[static_cast<std::size_t>(row)]; }
};

// Result of a heading lookup: the row and the length of its name.
struct book_match {
  int row;
  std::size_t name_length;  // in the bytes of the looked-up text
};

// Why a books-file line is refused, or `ok`.
enum class book_line_status {
  ok,
  no_number,          // the first byte after the leading space characters is no digit, or none
  number_alone,       // nothing after the number and the space characters behind it
  no_tab,             // no TAB after the name
  name_too_long,      // more than max_name_length characters
  shortcut_too_long,  // more than max_shortcut_length characters
  table_full,         // a book line after max_books rows
};


// A books-file line split into its fields, as far as it has them, and the verdict on it.
struct book_line {
  book_line_status status = book_line_status::no_number;
  std::int32_t number = 0;
  std::string_view name;      // after the number and its spaces, up to the TAB (no_tab: to the end)
  std::string_view shortcut;  // after that TAB, up to the next TAB or the line feed
  std::string_view rest;      // after the TAB that ends the short name: ignored text, if any
};

// A books-file piece that decoding changed: as it stands in the file, and its matching form.
struct piece_forms {
  std::string_view as_in_file;
  std::string_view matching;
};

// An input that decodes its pieces (a utf8_input) and tells the other forms of the last one
// when decoding changed it.
template <class Input>
concept decodes_pieces = requires(const Input& input) {
  { input.piece_forms() } -> std::convertible_to<std::optional<piece_forms>>;
};

// Splits one books-file line (no NUL inside, the line feed kept or not). A comment line is not
// a book line and must not be handed in.
book_line parse_book_line(std::string_view line);

// Fills `entry` from a book line's fields.
void store_book_line(const book_line& line, book_entry& entry);

// Adds to `entry`, filled from the decoded line, the fields of the same line as it stands in
// a UTF-8 file and in its matching form. name_too_long or shortcut_too_long unless they fit.
book_line_status store_file_forms(const book_line& file_line, const book_line& matching_line, book_entry& entry);

// The load loop, shared by the converter and the checker: pieces of at most
// books_piece_length characters, each cut at a NUL, comment lines passed over, rows filled in
// file order. `handler` is told of every piece before anything else is done with it
// (on_piece, with whether a line feed ended it), of each refused line (on_refused, with its
// fields; the loop then goes on without a row for it), of each row added (on_row, with its
// line's fields) and of a read error (on_read_error, after which the load ends).
// `books_file` is a text_input, or a utf8_input over one.
template <class Input, class Handler>
void read_books_file(Input& books_file, book_table& table, Handler& handler) {
  table.book_count = 0;
  std::span<char> piece;
  for (;;) {
    read_status status = books_file.next_piece(piece, books_piece_length);
    if (status == read_status::end) return;
    if (status == read_status::error) {
      handler.on_read_error();
      return;
    }
    handler.on_piece(books_file.piece_ended_line());
    std::string_view line(piece.data(), piece.size());
    if (!line.empty() && line.front() == '/') continue;
    book_line parsed = parse_book_line(line);
    // A line past the last row is refused either way; its own fault, if it has one, is the
    // truer reason.
    if (parsed.status == book_line_status::ok && table.book_count == max_books)
      parsed.status = book_line_status::table_full;
    if (parsed.status != book_line_status::ok) {
      handler.on_refused(line, parsed);
      continue;
    }
    book_entry& entry = table.rows[static_cast<std::size_t>(table.book_count)];
    store_book_line(parsed, entry);
    if constexpr (decodes_pieces<Input>) {
      if (std::optional<piece_forms> forms = books_file.piece_forms()) {
        book_line_status status =
            store_file_forms(parse_book_line(forms->as_in_file), parse_book_line(forms->matching), entry);
        if (status != book_line_status::ok) {
          parsed.status = status;
          handler.on_refused(line, parsed);
          continue;
        }
      }
    }
    ++table.book_count;
    handler.on_row(table.book_count - 1, parsed);
  }
}

// The converter's load: the first refused line, or a read error, ends the run.
struct strict_load {
  void on_piece(bool) {}
  void on_refused(std::string_view, const book_line&) { fatal(message::bad_books_file); }
  void on_row(int, const book_line&) {}
  void on_read_error() { fatal(message::bad_books_file); }
};

// Reads the books file (a text_input, or a utf8_input over one) to its end into `table`. A
// malformed line, a read error, or more rows, a longer name or a longer shortcut than the table
// holds end the run ("processing books file").
template <class Input>
void load_book_table(Input& books_file, book_table& table) {
  strict_load handler;
  read_books_file(books_file, table, handler);
}

// The first row, in table order, whose name as the books file has it begins `line` (ASCII
// letters compared without regard to case) and is followed in it by a space character.
std::optional<book_match> find_book(const book_table& table, std::string_view line);

// The row that a heading naming `name` finds: find_book as if `name` were followed by a space.
std::optional<book_match> find_book_named(const book_table& table, std::string_view name);

// The first row whose name begins `line` and is followed in it at once by a digit, as in a
// heading that lacks its space ("Genesis1").
std::optional<book_match> find_book_before_digit(const book_table& table, std::string_view line);

}  // namespace zelbrim
