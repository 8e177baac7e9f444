#include "diagnostics/kinds.h"

#include <array>

namespace zelbrim::diagnostics {

using enum diagnostic_kind;
using enum severity;

constexpr std::array<diagnostic_kind_info, kind_count> diagnostic_kind_table{{
    {books_file, "books-file", error, "a books-file line that zelbrim refuses"},
    {heading_number, "heading-number", error, "a book name and a space with no chapter number after them"},
    {verse_order, "verse-order", error, "a verse number lower than the one expected next"},
    {skipped_line, "skipped-line", warning, "a line between chapters that names no book, skipped"},
    {ignored_line, "ignored-line", warning, "a line inside a chapter that is no verse line, left out"},
    {verse_gap, "verse-gap", warning, "missing verse numbers, written as empty verses"},
    {verse_format, "verse-format", warning, "verse numbers written in a form zelbrim does not read: 1. [1] 1:1 4-5 4a"},
    {empty_verse, "empty-verse", warning, "a verse line with its number and no text, written as an empty verse"},
    {empty_chapter, "empty-chapter", warning, "a chapter without a verse line, written with one empty verse"},
    {chapter_order, "chapter-order", warning, "a chapter number that does not follow the one before, or a first chapter other than 1"},
    {book_order, "book-order", warning, "a book that starts again after another book"},
    {number_wrap, "number-wrap", warning, "a chapter or verse number above 2147483647, read wrapped"},
    {input_end, "input-end", warning, "a Ctrl-Z before the end of the file, or a text that ends inside a line"},
    {nul_byte, "nul-byte", warning, "a NUL byte: the rest of the line is dropped"},
    {line_ends, "line-ends", warning, "a CR without an LF after it: lines run together"},
    {encoding, "encoding", warning, "not ISO-8859-1: UTF-8 (a byte-order mark, a multi-byte sequence), Windows-1252, or with --utf8 a byte that is not UTF-8"},
    {unconvertible, "unconvertible", warning, "with --utf8, characters that ISO-8859-1 lacks and that have no fixed form, written as ?, or a text mostly of them"},
    {book_name, "book-name", warning, "a book name with spaces that keep headings from it, a byte the BOOK line cannot hold, or an empty short name"},
    {unreachable_book, "unreachable-book", warning, "a book row that no heading can reach"},
    {book_code, "book-code", warning, "a book row with no USFM book code, known by its chapters in the comparison with a scheme, or left out"},
    {versification, "versification", warning, "a chapter that the reference or the scheme lacks or holds with another number of verses"},
    {repeated_word, "repeated-word", warning, "the same word twice in a row in a verse", true},
    {unmatched_pair, "unmatched-pair", warning, "a bracket not closed within its verse, or guillemets that do not balance within a chapter", true},
    // zelbrim-import's kinds; it also reports under verse-gap, empty-verse, chapter-order,
    // unconvertible, encoding, skipped-line and book-name. One example message each:
    // source-book: 'no book code "GNX" in the \id line; the codes are GEN, EXO, ... 1SA, ... TOB, as USFM has them'
    {source_book, "source-book", error, "a source with text before its \\id, an unknown book code or name, or a book imported twice", false, true},
    // source-number: 'verse 3 of chapter 1 after verse 5: verse numbers go forward'
    {source_number, "source-number", error, "a \\v before any \\c, or a chapter or verse number that is no number, goes backwards or repeats", false, true},
    // left-out: 'the peripheral book FRT holds no chapters of scripture: left out'
    {left_out, "left-out", warning, "a peripheral book, a book with no chapter, or published numbers (\\va \\vp \\ca \\cp), left out", false, true},
    // unknown-marker: '\xyz is no USFM marker: its text is kept (3 times; this is the first)'
    {unknown_marker, "unknown-marker", warning, "a marker USFM does not define (its text kept) or a \\z marker (left out with its text), once per name", false, true},
    // unclosed-marker: '\wj is not closed where its verse ends: closed there'
    {unclosed_marker, "unclosed-marker", warning, "a character marker still open where its verse ends, closed there", false, true},
    // verse-sorted: 'the lines of chapter 3 of GEN are not in verse order: sorted'
    {verse_sorted, "verse-sorted", warning, "verse-per-line or table lines of a chapter out of verse order, sorted", false, true},
}};

namespace {

constexpr bool in_enum_order() {
  for (std::size_t i = 0; i < diagnostic_kind_table.size(); ++i)
    if (static_cast<std::size_t>(diagnostic_kind_table[i].kind) != i) return false;
  return diagnostic_kind_table.size() == kind_count;
}
static_assert(in_enum_order(), "the table has one row per kind, in the order of the enumeration");

}  // namespace

std::optional<diagnostic_kind> kind_of_tag(std::string_view tag) {
  for (const diagnostic_kind_info& row : diagnostic_kind_table)
    if (row.tag == tag) return row.kind;
  return std::nullopt;
}

}  // namespace zelbrim::diagnostics
