/*
 * Finds the index in book_codes() that a books-file row stands for, trying its trimmed third field
 * before its short name.
 */
#include "check/book_codes.h"

#include <algorithm>
#include <span>

#include "check/versification_schemes.h"
#include "platform/byte_classes.h"

namespace zelbrim::check {

int find_book_code(std::string_view text) {
  std::span<const std::string_view> codes = book_codes();
  for (std::size_t i = 0; i < codes.size(); ++i) {
    std::string_view code = codes[i];
    // The sizes are compared first because std::equal reads as many bytes of `code` as `text` has.
    // Only `text` is folded.
    if (text.size() == code.size() &&
        std::equal(text.begin(), text.end(), code.begin(), [](char a, char b) { return fold_ascii_case(a) == b; }))
      return static_cast<int>(i);
  }
  return no_book_code;
}

std::string_view third_field(std::string_view rest) {
  std::string_view field = rest.substr(0, rest.find_first_of("\t\n"));
  const char* begin = skip_spaces(field.data(), field.data() + field.size());
  // A field of spaces only leaves `begin` at this end, so the result is empty.
  const char* end = field.data() + field.size();
  while (end != begin && is_space(end[-1])) --end;
  return {begin, static_cast<std::size_t>(end - begin)};
}

int row_book_code(std::string_view third, std::string_view shortcut) {
  int code = find_book_code(third);
  return code != no_book_code ? code : find_book_code(shortcut);
}

}  // namespace zelbrim::check
