#include "books/book_table.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_classes.h"
#include "platform/fatal.h"

namespace zelbrim {

book_line_status read_book_line(std::string_view line, book_entry& entry) {
  const char* p = line.data();
  const char* end = p + line.size();
  p = skip_spaces(p, end);
  if (p == end || !is_digit(*p)) return book_line_status::no_number;
  std::int32_t number = read_digit_run(p, end);
  p = skip_spaces(p, end);
  if (p == end) return book_line_status::number_alone;
  const char* name = p;
  const char* tab = static_cast<const char*>(std::memchr(p, '\t', static_cast<std::size_t>(end - p)));
  if (!tab) return book_line_status::no_tab;
  std::size_t name_length = static_cast<std::size_t>(tab - name);
  const char* shortcut = tab + 1;
  const char* shortcut_end = static_cast<const char*>(
      std::memchr(shortcut, '\t', static_cast<std::size_t>(end - shortcut)));
  if (!shortcut_end) {
    shortcut_end = end;
    // The line feed that ends the line is no part of the short name: it would split the
    // BOOK line and the progress report.
    if (shortcut_end != shortcut && shortcut_end[-1] == '\n') --shortcut_end;
  }
  std::size_t shortcut_length = static_cast<std::size_t>(shortcut_end - shortcut);
  if (name_length > max_name_length) return book_line_status::name_too_long;
  if (shortcut_length > max_shortcut_length) return book_line_status::shortcut_too_long;

  entry.number = number;
  entry.name_length = static_cast<std::uint8_t>(name_length);
  std::memcpy(entry.name, name, name_length);
  entry.name[name_length] = '\0';
  std::transform(name, tab, entry.folded_name, fold_ascii_case);
  entry.folded_name[name_length] = '\0';
  entry.shortcut_length = static_cast<std::uint8_t>(shortcut_length);
  std::memcpy(entry.shortcut, shortcut, shortcut_length);
  entry.shortcut[shortcut_length] = '\0';
  return book_line_status::ok;
}

namespace {

// The converter's load: the first refused line, or a read error, ends the run.
struct strict_load {
  void on_piece(std::string_view) {}
  void on_refused(std::string_view, book_line_status) { fatal(message::bad_books_file); }
  void on_row(int) {}
  void on_read_error() { fatal(message::bad_books_file); }
};

}  // namespace

void load_book_table(text_input& books_file, book_table& table) {
  strict_load handler;
  read_books_file(books_file, table, handler);
}

std::optional<book_match> find_book(const book_table& table, std::string_view line) {
  // Fold the line's start once; no name is longer than this.
  char folded[max_name_length];
  std::size_t folded_length = std::min(line.size(), max_name_length);
  std::transform(line.data(), line.data() + folded_length, folded, fold_ascii_case);
  for (int row = 0; row < table.book_count; ++row) {
    const book_entry& entry = table[row];
    std::size_t length = entry.name_length;
    // The name must be followed by a space character, so the line must be longer.
    if (length >= line.size() || !is_space(line[length])) continue;
    // Names that share a long beginning mostly differ at their end: look there first.
    if (folded[length - 1] != entry.folded_name[length - 1]) continue;
    if (std::memcmp(folded, entry.folded_name, length) == 0) return book_match{row, length};
  }
  return std::nullopt;
}

}  // namespace zelbrim
