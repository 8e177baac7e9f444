// Turns the imported books into the two outputs, a books file and a text, in the form that
// zelbrim reads and zelbrim-check passes: each book's name chosen so that its headings find
// it, and written whole or not at all.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "import/import_diagnostics.h"
#include "import/import_settings.h"
#include "import/imported_book.h"

namespace zelbrim::import {

// The contents of the two outputs.
struct import_outputs {
  std::string books_file;
  std::string text;
};

// Writes `books` in number order into `outputs`; a name of a source that cannot stand is
// reported and the next one taken.
void write_outputs(const std::deque<imported_book>& books, const import_settings& settings, diagnostics& out,
                   import_outputs& outputs);

// Writes `contents` to `path` through a temporary file beside it: false, with the file left
// as it was, when that fails. `commit` renames the temporary into place.
class pending_file {
 public:
  pending_file() = default;
  pending_file(const pending_file&) = delete;
  pending_file& operator=(const pending_file&) = delete;
  ~pending_file();
  // Writes the temporary file; false when it cannot be written.
  bool write(const std::string& path, std::string_view contents);
  // Moves it into place; false when that fails.
  bool commit();
  // Removes the temporary file, if one is there.
  void discard();

 private:
  std::string path_;
  std::string temporary_;
};

}  // namespace zelbrim::import
