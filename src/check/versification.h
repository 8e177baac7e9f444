// Compares the chapters of a text with those of a reference text: books matched by their
// number, chapters by theirs, a chapter's size being its VERSE elements.
#pragma once

#include <string_view>
#include <vector>

#include "books/book_table.h"
#include "check/diagnostics.h"
#include "check/text_check.h"

namespace zelbrim::check {

struct chapter_list {
  std::string_view file;
  const book_table* books;
  std::vector<chapter_size> chapters;
};

// Reports each chapter of `text` that `reference` lacks or holds with another size, at the
// text's heading, then each chapter only `reference` has, at the reference's heading. A
// chapter that stands twice is compared by its first appearance.
void compare_versification(const chapter_list& text, const chapter_list& reference, diagnostics& out);

}  // namespace zelbrim::check
