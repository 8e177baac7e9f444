/*
 * Compares each heading with what earlier ones left in the per-row arrays, reports what is out of
 * order, then records it. Calls must come in text order, with `row` a valid table row.
 */
#include "check/book_order.h"

#include <string>

#include "diagnostics/collector.h"
#include "diagnostics/kinds.h"
#include "diagnostics/messages.h"

namespace zelbrim::check {

using diagnostics::diagnostic_kind;
using diagnostics::quote;

bool book_order_check::on_heading(int row, std::int32_t chapter) {
  std::string name = quote(books_[row].name_view());
  auto index = static_cast<std::size_t>(row);
  bool opens_book = row != current_row_;
  // For rows 0, 1, 0 the third heading finds seen_[0] set and is reported; a fourth of row 0 is
  // not, as the row is then current.
  if (opens_book) {
    if (seen_[index])
      at_.report(diagnostic_kind::book_order,
                 "the book " + name + " starts again after another book: the document gets one more BOOK element for it",
                 {{"book", books_[row].name_view()}});
    seen_[index] = true;
    current_row_ = row;
  }
  // The last chapter is kept per book, across other books between. The sum below is taken in 64
  // bits, as the largest 32-bit chapter plus 1 would overflow.
  if (!has_chapter_[index]) {
    if (chapter != 1)
      at_.report(diagnostic_kind::chapter_order,
                 "the book " + name + " starts with chapter " + std::to_string(chapter) + ", not 1",
                 {{"book", books_[row].name_view()}, {"chapter", chapter}});
  } else if (std::int64_t{chapter} != std::int64_t{last_chapter_[index]} + 1) {
    at_.report(diagnostic_kind::chapter_order,
               "chapter " + std::to_string(chapter) + " of " + name + " follows chapter " +
                   std::to_string(last_chapter_[index]) + ": zelbrim writes the chapters as they stand",
               {{"book", books_[row].name_view()}, {"chapter", chapter}, {"previous", last_chapter_[index]}});
  }
  // Recorded even after a report, so chapters 1, 2, 5, 6 are reported only at 5.
  has_chapter_[index] = true;
  last_chapter_[index] = chapter;
  return opens_book;
}

}  // namespace zelbrim::check
