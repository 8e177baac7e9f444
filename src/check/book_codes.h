// The USFM book codes (GEN, EXO, ... 1SA, ... TOB) by which the versification comparisons know
// books, and the code of a books-file row.
#pragma once

#include <string_view>

namespace zelbrim::check {

// A book code as an index into book_codes(); -1 for none.
inline constexpr int no_book_code = -1;

// The code that `text` is, in any letter case, or no_book_code.
int find_book_code(std::string_view text);

// The code of a books-file row: its third field's, if that is a code, else its short name's;
// `third` is the line's text after the short name's TAB (ignored by the converter).
int row_book_code(std::string_view third, std::string_view shortcut);

// The third field of a books-file line as the row's text after the short name gives it:
// up to a TAB or the line feed, without the space characters around it.
std::string_view third_field(std::string_view rest);

}  // namespace zelbrim::check
