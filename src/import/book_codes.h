// The books that USFM codes name: the code, the English name and the OSIS name of each, in the
// order of the checker's code table, whose position is the book's canon number (GEN 1 ... MAL
// 39, MAT 40 ... REV 66, TOB 67 ...).
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace zelbrim::import {

struct book_code_info {
  std::string_view code;     // "1SA"
  std::string_view english;  // "1 Samuel"
  std::string_view osis;     // "1Sam"; empty where OSIS names none
};

// Every code, in canon order.
std::span<const book_code_info> book_code_table();

// The canon index (0 for GEN) of the code `text`, in any letter case.
std::optional<int> find_code(std::string_view text);

// Whether `text` is the code of a peripheral book (front matter, glossary and the like), which
// holds no chapters of scripture.
bool is_peripheral_code(std::string_view text);

// The canon index of the book that `name` names: a code, an OSIS name or an English name,
// in any letter case, with "I", "II", "III" for a leading 1, 2, 3 and spaces not counted.
std::optional<int> find_book_by_name(std::string_view name);

}  // namespace zelbrim::import
