// Checks a scripture text with the converter's own reader, collecting diagnostics and the
// counts of what the converter would write.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "books/book_table.h"
#include "check/book_check.h"
#include "check/inventory.h"
#include "diagnostics/collector.h"
#include "platform/streams.h"

namespace zelbrim::check {

// Elements of the document the converter writes, and lines it passes over.
struct text_counts {
  std::uint64_t books = 0;     // BOOK elements
  std::uint64_t chapters = 0;  // CHAPTER elements
  std::uint64_t verses = 0;    // VERSE elements, the heading verses and fillers included
  std::uint64_t fillers = 0;   // empty verses for missing numbers and chapters without verses
  std::uint64_t skipped = 0;   // lines reported as skipped
  std::uint64_t ignored = 0;   // lines left out inside chapters
};

// One chapter as written: its book, number, VERSE elements and heading line.
struct chapter_size {
  int row;
  std::int32_t chapter;
  std::uint64_t verses;
  std::uint64_t line;
};

// Reads the text on `source` as the converter does, going on after each error: a heading
// without a number counts as a skipped line, a verse out of order is taken as it stands.
// Reports findings under the name `file`, line by line: for each line first what the text
// stream hides in it (encoding, line-ends, nul-byte), then what the reader makes of it; an
// empty chapter when the chapter ends, at its heading's line; a cause and the lines lost with
// it as one finding at the cause; a Ctrl-Z last. Fills `chapters` when given. `utf8`: read as
// UTF-8, as option u does. A heading that names a book of `lost` is counted in that book's
// finding, and its verse lines go with it unreported. The checks of the translation run on
// each verse's text when `out` reports their kinds; `inventory`, when given, counts its bytes.
// False on a read error.
bool check_text(byte_source& source, std::string_view file, const book_table& books, bool rtl_mode,
                diagnostics::collector& out, text_counts& counts, std::vector<chapter_size>* chapters,
                bool utf8 = false, lost_books* lost = nullptr, byte_inventory* inventory = nullptr);

// True when the digit run stands for a number above 2147483647, which reads wrapped.
bool digits_wrap(std::string_view digits);

}  // namespace zelbrim::check
