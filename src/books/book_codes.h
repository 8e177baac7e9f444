// The books that USFM codes name, one table for every part of zelbrim: the code, the English
// name and the OSIS name of each, the books of scripture in canon order (GEN 1 ... MAL 39, MAT
// 40 ... REV 66, TOB 67 ...), whose position is the book's canon number and the index by which
// the versification schemes know it, then the peripheral books (front matter, glossaries and the
// like), which hold no chapters of scripture.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace zelbrim {

struct book_code_info {
  std::string_view code;     // "1SA"
  std::string_view english;  // "1 Samuel"
  std::string_view osis;     // "1Sam"; empty where OSIS names none
  bool peripheral = false;   // FRT, GLO and the like
};

// A book code as an index into book_code_table(); -1 for none.
inline constexpr int no_book_code = -1;

// The books of scripture, which stand before the peripheral books in the table.
inline constexpr std::size_t scripture_book_count = 108;

// Every code: the books of scripture in canon order, then the peripheral books.
std::span<const book_code_info> book_code_table();

// The index of the code `text`, in any letter case, peripheral books too; or no_book_code.
int find_book_code(std::string_view text);

// The book of scripture of a books-file row: its third field's code, if that is one, else its
// short name's; `third` is the line's text after the short name's TAB (ignored by the
// converter). No_book_code when neither names a book of scripture.
int row_book_code(std::string_view third, std::string_view shortcut);

// The third field of a books-file line as the row's text after the short name gives it:
// up to a TAB or the line feed, without the space characters around it.
std::string_view third_field(std::string_view rest);

}  // namespace zelbrim
