// A book as the importer holds it between reading a source and writing the outputs: its
// chapters and verses, their texts in one buffer, and the names its source gives it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelbrim::import {

// A chapter: its number, its verse lines and their text (a span of the book's buffer).
struct imported_chapter {
  std::int32_t number;
  std::uint64_t place;  // in the source: its line, or what the reader turns into one
  std::size_t verse_count;
  std::size_t text_begin = 0;
  std::size_t text_end = 0;
};

// A chapter whose verse lines wait in the run's spool: where they are and how many bytes.
struct spooled_chapter {
  std::int32_t number;
  std::uint64_t offset;
  std::size_t size;
};

// The sources of a book's name, in the order --name and the fallbacks refer to them.
enum class name_source { h, toc1, toc2, toc3 };
inline constexpr std::size_t name_source_count = 4;

// A name line of the source, trimmed, runs of spaces made one; the first of repeated lines.
struct source_name {
  std::string text;
  std::uint64_t line = 0;  // 0: the source has none
  std::string_view file;   // where the line is, when not in the book's own source
};

// Where a source names a book: every \id of a known code, and the first line of each book of a
// table, chapterless books too, so that a book given twice is told however its copies look.
struct book_place {
  int code;
  std::string_view file;
  std::uint64_t line;
};

struct imported_book {
  int code = 0;                // canon index into book_code_table()
  std::string_view file;       // the source, as named on the command line
  std::uint64_t id_line = 0;   // the line that names the book
  std::size_t source_order = 0;  // the book's place among all books read, for --numbers order
  bool from_table = false;       // read from a verse-per-line or table source, which has no names
  std::array<source_name, name_source_count> names;
  std::string text;  // the verse lines, back to back, in the output encoding
  std::vector<imported_chapter> chapters;
  // The chapters once their verse lines are spooled; `text` is let go then.
  std::vector<spooled_chapter> spooled;
  std::size_t verse_lines = 0;  // written
};

// What was left out of the sources, by kind, for the summary.
enum class left_out_kind {
  footnotes,
  cross_references,
  section_headings,
  introductions,
  titles,
  psalm_titles,
  remarks,
  figures,
  published_numbers,
  sidebars,
  peripheral_books,
  project_markers,
  text_outside_verses,
};
inline constexpr std::size_t left_out_kind_count = static_cast<std::size_t>(left_out_kind::text_outside_verses) + 1;

// The summary's word for each kind, singular.
inline constexpr std::array<std::string_view, left_out_kind_count> left_out_names{
    "footnote", "cross reference", "section heading", "introduction paragraph", "title",
    "psalm title", "remark", "figure", "published number", "sidebar", "peripheral book",
    "project marker", "stray text"};

using left_out_counts = std::array<std::uint64_t, left_out_kind_count>;

}  // namespace zelbrim::import
