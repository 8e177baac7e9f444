// The books as the importer's sources name them: by a code of the book-code table, by an OSIS
// name, or by an English name as published texts write it.
#pragma once

#include <optional>
#include <string_view>

#include "books/book_codes.h"

namespace zelbrim::import {

// The canon index (0 for GEN) of the code `text`, in any letter case, of a book of scripture.
std::optional<int> find_code(std::string_view text);

// Whether `text` is the code of a peripheral book (front matter, glossary and the like), which
// holds no chapters of scripture.
bool is_peripheral_code(std::string_view text);

// The canon index of the book that `name` names: a code, an OSIS name or an English name,
// in any letter case, with "I", "II", "III" for a leading 1, 2, 3 and spaces not counted.
std::optional<int> find_book_by_name(std::string_view name);

}  // namespace zelbrim::import
