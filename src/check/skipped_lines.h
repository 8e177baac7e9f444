// Why zelbrim skips a line between chapters, in the user's words.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "books/book_table.h"
#include "check/spelling.h"
#include "text/utf8_text.h"

namespace zelbrim::check {

// What a skipped line is, for the lines after it.
enum class skip_kind {
  heading_like,       // a heading that does not work: the verse lines after it go with it
  verse_after_blank,  // a verse line after a blank line that ended a chapter
  verse_outside,      // another verse line between chapters
  other,
};

// The explanation of one skipped line.
struct skip_reason {
  std::string message;
  skip_kind kind;
  bool verse_like;  // the line reads as a verse line, whatever else it looks like
};

// Where the skipped line stands.
struct skipped_line_place {
  const book_table& books;
  bool rtl_mode;
  std::uint64_t line;     // its number: a byte-order mark after the first line is where files were joined
  bool after_blank_end;  // a blank line ended a chapter, and only verse lines came since
  const utf8_input* undecoded = nullptr;  // with --utf8: the line as the file holds it, for quotes
};

// Explains the skipped `line`. Changes nothing but the work spent from `budget` on the nearest
// book name.
skip_reason explain_skipped_line(std::string_view line, const skipped_line_place& place, spelling_budget& budget);

}  // namespace zelbrim::check
