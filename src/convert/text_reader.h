// The text reader: turns the lines of the scripture text into calls of the markup writer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "books/book_table.h"
#include "convert/markup_writer.h"
#include "convert/options.h"
#include "platform/text_input.h"
#include "platform/text_output.h"

namespace zelbrim {

enum class reader_state { BETWEEN_CHAPTERS, AFTER_HEADING, IN_CHAPTER };

// A recognised verse line: its number and its text, a span of the line.
struct verse_line {
  std::int32_t number;
  std::span<char> text;
};

// The line without its trailing space characters.
std::span<char> trim_line(std::span<char> line);

// Reads a trimmed, non-blank line inside a chapter as a verse line: the number first, or, in
// right-to-left mode, the number last. Nothing when the line is no verse line.
std::optional<verse_line> recognise_verse_line(std::span<char> line, bool rtl_mode);

// Converts the whole text on `input` into the document body, ending a chapter still open.
// Reports headings and skipped lines on `errors`.
void convert_text(text_input& input, const book_table& books, markup_writer& writer,
                  error_output& errors, run_options options);

}  // namespace zelbrim
