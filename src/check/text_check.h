// Checks a scripture text with the converter's own reader, collecting diagnostics and the
// counts of what the converter would write.
#pragma once

#include <string_view>
#include <vector>

#include "books/book_table.h"
#include "check/chapter_list.h"
#include "check/inventory.h"
#include "check/lost_books.h"
#include "check/text_counts.h"
#include "diagnostics/collector.h"
#include "platform/streams.h"

namespace zelbrim::check {

// How the text is read and what the check hands on besides its findings.
struct text_check_options {
  bool rtl_mode = false;  // read right to left, as option h does
  bool utf8 = false;      // read as UTF-8, as option u does
  // Filled, when given, with each chapter as written.
  std::vector<chapter_size>* chapters = nullptr;
  // A heading that names one of its books is counted in that book's finding, and its verse
  // lines go with it unreported.
  lost_books* lost = nullptr;
  // Counts the bytes of each verse's text, when given.
  byte_inventory* inventory = nullptr;
  // Set, when given, to the first line whose verse text has a letter above ASCII inside a
  // word, which zelbrim writes as a unit of its own unless option l is given; 0 for none.
  std::uint64_t* letters_in_words = nullptr;
};

// Reads the text on `source` as the converter does, going on after each error: a heading
// without a number counts as a skipped line, a verse out of order is taken as it stands.
// Reports findings under the name `file`, line by line: for each line first what the text
// stream hides in it (encoding, line-ends, nul-byte), then what the reader makes of it; an
// empty chapter when the chapter ends, at its heading's line; a cause and the lines lost with
// it as one finding at the cause; a Ctrl-Z last. Read as UTF-8, a text whose letters are
// mostly of a script ISO-8859-1 cannot hold gets one finding that says so. The checks of the translation run on each
// verse's text when `out` reports their kinds. False on a read error.
bool check_text(byte_source& source, std::string_view file, const book_table& books, diagnostics::collector& out,
                text_counts& counts, const text_check_options& options = {});

}  // namespace zelbrim::check
