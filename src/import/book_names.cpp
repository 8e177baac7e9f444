/*
 * Finds the canon index of a scripture book from a code or a name, using the program's shared
 * book-code table instead of one of its own. That table also holds peripheral books, so the code
 * lookup turns them away by their flag and the name lookup searches only the leading scripture
 * rows.
 */
#include "import/book_names.h"

#include <array>
#include <string>

#include "platform/byte_classes.h"

namespace zelbrim::import {

namespace {

// Names that published texts give to some books besides those of the table.
struct alias {
  std::string_view name;
  std::string_view code;
};
// These lead to codes, not indexes, so each one still passes through find_code and its test for
// peripheral books.
constexpr std::array<alias, 12> aliases{{
    {"Song of Solomon", "SNG"}, {"Canticles", "SNG"}, {"Revelation of John", "REV"},
    {"Apocalypse", "REV"}, {"Psalm", "PSA"}, {"Ecclesiasticus", "SIR"}, {"Wisdom", "WIS"},
    {"Acts of the Apostles", "ACT"}, {"Psalms of Solomon", "PSS"}, {"Esther (Greek)", "ESG"},
    {"Daniel (Greek)", "DAG"}, {"Qoheleth", "ECC"},
}};

// The letters and digits of `name` in upper case, spaces and dots left out, and a leading
// "I ", "II ", "III " as a digit.
std::string folded(std::string_view name) {
  std::string out;
  for (auto [roman, digit] : {std::pair{"III ", '3'}, std::pair{"II ", '2'}, std::pair{"I ", '1'}})
    if (name.size() > std::string_view(roman).size() &&
        equal_ignoring_ascii_case(name.substr(0, std::string_view(roman).size()), roman)) {
      out += digit;
      name.remove_prefix(std::string_view(roman).size());
      break;
    }
  for (char c : name)
    if (!is_space(c) && c != '.') out += fold_ascii_case(c);
  return out;
}

}  // namespace

std::optional<int> find_code(std::string_view text) {
  int code = find_book_code(text);
  // A peripheral code has a row in the shared table, but it is answered like an unknown one, so
  // callers get scripture indexes only.
  if (code == no_book_code || is_peripheral_code(text)) return std::nullopt;
  return code;
}

bool is_peripheral_code(std::string_view text) {
  int code = find_book_code(text);
  // The test for no_book_code must come first, since that value must not be used as an index into
  // the table.
  return code != no_book_code && book_code_table()[static_cast<std::size_t>(code)].peripheral;
}

std::optional<int> find_book_by_name(std::string_view name) {
  std::string key = folded(name);
  if (key.empty()) return std::nullopt;
  // Relies on the scripture books filling the first scripture_book_count rows, so that an index in
  // this shorter span is also an index in the whole table.
  std::span<const book_code_info> table = book_code_table().first(scripture_book_count);
  for (std::size_t i = 0; i < table.size(); ++i)
    if (key == folded(table[i].code) || key == folded(table[i].english) ||
        (!table[i].osis.empty() && key == folded(table[i].osis)))
      return static_cast<int>(i);
  for (const alias& a : aliases)
    if (key == folded(a.name)) return find_code(a.code);
  return std::nullopt;
}

}  // namespace zelbrim::import
