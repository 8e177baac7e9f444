// The choices of the command line that the readers and the writer act on.
#pragma once

#include "import/imported_book.h"

namespace zelbrim::import {

enum class output_encoding { utf8, latin1 };
enum class book_numbering { canon, order };
enum class notes_mode { drop, brackets };
enum class titles_mode { drop, verse };
enum class source_format { detect, usfm, vpl, csv, tsv };

struct import_settings {
  output_encoding encoding = output_encoding::utf8;
  book_numbering numbers = book_numbering::canon;
  name_source name = name_source::h;
  notes_mode notes = notes_mode::drop;
  titles_mode titles = titles_mode::drop;
  source_format from = source_format::detect;
};

}  // namespace zelbrim::import
