// Reads verse-per-line sources ("GEN 1:1 text", "### GEN" with "[1:1] text" lines) and tables
// (CSV or TSV with book, chapter, verse and text columns).
#pragma once

#include <array>
#include <deque>
#include <string>
#include <string_view>

#include "import/import_settings.h"
#include "import/imported_book.h"
#include "import/usfm_reader.h"

namespace zelbrim::import {

// The format of a source told from its content (line ends LF, no byte-order mark): USFM when
// it begins with a marker (\id) after blank lines, a table when its first line names the book, chapter,
// verse and text columns, else verse-per-line.
source_format detect_format(std::string_view bytes);

// Reads the verse-per-line or table source `bytes` and appends the books it holds to `books`;
// `format` is vpl, csv or tsv.
void read_table(std::string_view file, std::string_view bytes, source_format format, read_context& context,
                std::deque<imported_book>& books);

}  // namespace zelbrim::import
