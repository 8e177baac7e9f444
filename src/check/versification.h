// Compares the chapters of a text, a chapter's size being its VERSE elements, with those of a
// reference text or of a built-in versification scheme. Books are known by their USFM codes
// (GEN, EXO, ... 1SA, ... TOB) or, against a text whose books lack them, by their numbers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "books/book_table.h"
#include "check/chapter_list.h"
#include "check/versification_schemes.h"
#include "diagnostics/collector.h"

namespace zelbrim::check {

// The scheme named `name`, or none.
const versification_scheme* find_scheme(std::string_view name);

// How many of the text's books a comparison knew in the other side, of how many.
struct books_compared {
  std::uint64_t compared = 0;
  std::uint64_t books = 0;
};

// Reports each chapter of `text` that `reference` lacks or holds with another size, at the
// text's heading, then each chapter only `reference` has, at the reference's heading. A
// chapter that stands twice is compared by its first appearance. Books are matched by code
// when every book of the two texts has one, else by number.
// Gives how many of the text's books the reference has.
books_compared compare_versification(const chapter_list& text, const chapter_list& reference,
                                     diagnostics::collector& out);

// "; 33 of 66 books compared with kjv" for the summary line.
std::string compared_summary(const books_compared& counts, std::string_view with);

// The code a book of the text is compared by: its row's own, or that of the scheme's book
// whose chapters it matches, `matching` of its `chapters` in size.
struct book_shape {
  int code = no_book_code;
  bool by_shape = false;
  std::int32_t chapters = 0;
  std::int32_t matching = 0;
};

// Each row's code under `scheme`. A row without a code whose book the text has takes the code
// of the scheme's book with its number of chapters and most chapters of its sizes, when more
// than half match and no other book matches as many (of those tied, the one the books file's
// number gives, as GEN is book 1); codes that rows have are not taken.
std::array<book_shape, max_books> book_shapes(const chapter_list& text, const versification_scheme& scheme);

// How many of the text's books the codes of `shapes` name.
books_compared count_compared(const chapter_list& text, const std::array<book_shape, max_books>& shapes);

// Tells the held book-code finding of each row without a code: the code the comparison with
// `scheme` took by shape and why, or that it leaves the book out.
void report_book_codes(const chapter_list& text, std::string_view books_file, const versification_scheme& scheme,
                       const std::array<book_shape, max_books>& shapes, diagnostics::collector& out);

// A chapter of the text that the scheme lacks or sizes otherwise, or a run of the scheme's
// chapters, in a book the text has, that the text lacks.
struct scheme_difference {
  int row;                     // the text's row of the book
  std::int32_t chapter;        // the (first) chapter
  std::int32_t last_chapter;   // the last chapter of a run the text lacks, else `chapter`
  std::uint64_t verses;        // the text's; 0 for a run the text lacks
  std::uint64_t scheme_verses;  // the scheme's; 0 when it lacks the chapter, and for a longer run
  std::uint64_t line;          // the text's heading, or for a run the books-file line
  bool in_books_file;          // a run the text lacks, told at its book's books-file line
};

// The differences between the chapters of `text` (those of rows with a code; a chapter that
// stands twice by its first appearance) and `scheme`: the text's chapters in text order, then
// the runs in books-file order.
std::vector<scheme_difference> differ_from_scheme(const chapter_list& text, const versification_scheme& scheme);

// How many chapters the differences cover.
std::uint64_t chapters_differing(const std::vector<scheme_difference>& differences);

// Reports the differences of `text` from `scheme`; `books_file` is the name of its books file.
void report_scheme_differences(const chapter_list& text, std::string_view books_file,
                               const versification_scheme& scheme,
                               const std::vector<scheme_difference>& differences, diagnostics::collector& out);

// Each scheme with the chapters by which `text` differs from it, fewest first; schemes that
// tie keep the order of versification_schemes().
struct scheme_distance {
  const versification_scheme* scheme;
  std::uint64_t chapters;
};
std::vector<scheme_distance> rank_schemes(const chapter_list& text);

}  // namespace zelbrim::check
