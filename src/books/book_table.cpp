#include "books/book_table.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_classes.h"

namespace zelbrim {

book_line parse_book_line(std::string_view line) {
  book_line fields;
  const char* p = line.data();
  const char* end = p + line.size();
  p = skip_spaces(p, end);
  if (p == end || !is_digit(*p)) return fields;
  fields.number = read_digit_run(p, end);
  p = skip_spaces(p, end);
  if (p == end) {
    fields.status = book_line_status::number_alone;
    return fields;
  }
  const char* name = p;
  const char* tab = static_cast<const char*>(std::memchr(p, '\t', static_cast<std::size_t>(end - p)));
  if (!tab) {
    fields.name = {name, static_cast<std::size_t>(end - name)};
    fields.status = book_line_status::no_tab;
    return fields;
  }
  fields.name = {name, static_cast<std::size_t>(tab - name)};
  const char* shortcut = tab + 1;
  const char* shortcut_end = static_cast<const char*>(
      std::memchr(shortcut, '\t', static_cast<std::size_t>(end - shortcut)));
  if (shortcut_end) {
    fields.rest = {shortcut_end + 1, static_cast<std::size_t>(end - shortcut_end - 1)};
  } else {
    shortcut_end = end;
    // The line feed that ends the line is no part of the short name: it would split the
    // BOOK line and the progress report.
    if (shortcut_end != shortcut && shortcut_end[-1] == '\n') --shortcut_end;
  }
  fields.shortcut = {shortcut, static_cast<std::size_t>(shortcut_end - shortcut)};
  if (fields.name.size() > max_name_length)
    fields.status = book_line_status::name_too_long;
  else if (fields.shortcut.size() > max_shortcut_length)
    fields.status = book_line_status::shortcut_too_long;
  else
    fields.status = book_line_status::ok;
  return fields;
}

void store_book_line(const book_line& line, book_entry& entry) {
  entry.number = line.number;
  entry.decoded = false;
  entry.name_length = static_cast<std::uint8_t>(line.name.size());
  std::memcpy(entry.name, line.name.data(), line.name.size());
  entry.name[line.name.size()] = '\0';
  std::transform(line.name.begin(), line.name.end(), entry.folded_name, fold_ascii_case);
  entry.folded_name[line.name.size()] = '\0';
  entry.folded_length = entry.name_length;
  entry.shortcut_length = static_cast<std::uint8_t>(line.shortcut.size());
  std::memcpy(entry.shortcut, line.shortcut.data(), line.shortcut.size());
  entry.shortcut[line.shortcut.size()] = '\0';
}

book_line_status store_file_forms(const book_line& file_fields, const book_line& matching_line, book_entry& entry) {
  // A character that decoding turns into a space or drops may stand between the number and
  // the name; the line then has its fields only in the matching form.
  bool split = file_fields.status != book_line_status::no_number && file_fields.status != book_line_status::number_alone &&
               file_fields.status != book_line_status::no_tab;
  const book_line& file_line = split ? file_fields : matching_line;
  if (file_line.name.size() > max_name_bytes || matching_line.name.size() > max_name_bytes)
    return book_line_status::name_too_long;
  if (file_line.shortcut.size() > max_shortcut_bytes) return book_line_status::shortcut_too_long;
  entry.decoded = true;
  entry.file_name_length = static_cast<std::uint16_t>(file_line.name.size());
  std::memcpy(entry.file_name, file_line.name.data(), file_line.name.size());
  entry.file_name[file_line.name.size()] = '\0';
  entry.file_shortcut_length = static_cast<std::uint8_t>(file_line.shortcut.size());
  std::memcpy(entry.file_shortcut, file_line.shortcut.data(), file_line.shortcut.size());
  entry.file_shortcut[file_line.shortcut.size()] = '\0';
  std::transform(matching_line.name.begin(), matching_line.name.end(), entry.folded_name, fold_ascii_case);
  entry.folded_name[matching_line.name.size()] = '\0';
  entry.folded_length = static_cast<std::uint16_t>(matching_line.name.size());
  return book_line_status::ok;
}

namespace {

// What must follow a name in the text for its row to match.
enum class after_name { space, space_or_end, digit };

// The first row whose name, ASCII letters folded, begins `text` and is followed in it as
// `after` asks.
template <after_name after>
[[gnu::always_inline]] inline std::optional<book_match> first_row_named(const book_table& table, std::string_view text) {
  // Fold the text's start once; no name is longer than this.
  char folded[max_name_bytes];
  std::size_t folded_length = std::min(text.size(), max_name_bytes);
  std::transform(text.data(), text.data() + folded_length, folded, fold_ascii_case);
  for (int row = 0; row < table.book_count; ++row) {
    const book_entry& entry = table[row];
    std::size_t length = entry.folded_length;
    bool follows = false;
    if (length < text.size())
      follows = after == after_name::digit ? is_digit(text[length]) : is_space(text[length]);
    else if (length == text.size())
      follows = after == after_name::space_or_end;
    if (!follows) continue;
    // Names that share a long beginning mostly differ at their end: look there first.
    if (folded[length - 1] != entry.folded_name[length - 1]) continue;
    if (std::memcmp(folded, entry.folded_name, length) == 0) return book_match{row, length};
  }
  return std::nullopt;
}

}  // namespace

std::optional<book_match> find_book(const book_table& table, std::string_view line) {
  return first_row_named<after_name::space>(table, line);
}

std::optional<book_match> find_book_named(const book_table& table, std::string_view name) {
  return first_row_named<after_name::space_or_end>(table, name);
}

std::optional<book_match> find_book_before_digit(const book_table& table, std::string_view line) {
  return first_row_named<after_name::digit>(table, line);
}

}  // namespace zelbrim
