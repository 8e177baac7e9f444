// The converter's side of the text reader: every line it reads becomes markup, a progress or
// skip report, or the end of the run.
#pragma once

#include "books/book_table.h"
#include "convert/decoding_reports.h"
#include "convert/markup_writer.h"
#include "convert/options.h"
#include "platform/text_input.h"
#include "platform/text_output.h"

namespace zelbrim {

// Converts the whole text on `input` into the document body, ending a chapter still open.
// Reports headings and skipped lines on `errors`. With option u, what decoding finds goes to
// `reports`, the run's, and their closing lines are written once the text is read.
void convert_text(text_input& input, const book_table& books, markup_writer& writer, error_output& errors,
                  run_options options, decoding_reports& reports);

}  // namespace zelbrim
