// Reads a USFM source: books, chapters and verses, with the verse text that a reader of the
// printed page sees, in one pass that jumps from one backslash to the next.
#pragma once

#include <deque>
#include <vector>
#include <string_view>

#include "import/import_diagnostics.h"
#include "import/import_settings.h"
#include "import/imported_book.h"
#include "import/marker_tally.h"

namespace zelbrim::import {

// What every reader of a run shares: the settings, the diagnostics, the counts of what was
// left out and the markers told once.
struct read_context {
  const import_settings& settings;
  diagnostics::collector& out;
  left_out_counts& left_out;
  marker_tally& markers;
  std::vector<book_place> books_named{};  // in reading order
};

// Reports each book named again after its first place, at its second place: an error.
void report_repeated_books(const read_context& context);

// Bytes after the end of a source that a reader may read (and ignores), so that it can look
// at sixteen bytes at a time up to the end.
inline constexpr std::size_t source_padding = 16;

// Reads the USFM text `bytes` (line ends LF, no byte-order mark, source_padding bytes
// readable after it) of the source `file` and appends each book it holds to `books`.
void read_usfm(std::string_view file, std::string_view bytes, read_context& context, std::deque<imported_book>& books);

}  // namespace zelbrim::import
