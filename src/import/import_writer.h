// Turns the imported books into the two outputs, a books file and a text, in the form that
// zelbrim reads and zelbrim-check passes: each book's name chosen so that its headings find
// it, and written whole or not at all.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/import_diagnostics.h"
#include "import/import_settings.h"
#include "import/imported_book.h"

namespace zelbrim::import {

// The contents of the two outputs.
struct import_outputs {
  std::string books_file;
  std::string text;
};

// Where the verse lines of the books read so far wait for the end of the run: each chapter's
// lines, back to back. They stay in memory up to memory_limit bytes, and go to a temporary
// file (which the system removes when it is closed) past it, so that a run holds about one
// source at a time whatever the sources.
class spool {
 public:
  // Spooled bytes held in memory at most: several large books.
  static constexpr std::size_t memory_limit = std::size_t{16} << 20;

  explicit spool(std::size_t limit = memory_limit) : limit_(limit) {}
  ~spool();
  spool(const spool&) = delete;
  spool& operator=(const spool&) = delete;
  // Appends `bytes`, taking them over while they fit in memory; false when they cannot be
  // written.
  bool append(std::string&& bytes);
  // The `size` bytes at `offset`: a view of the memory, or read into `buffer`; nothing when
  // they cannot be read.
  std::optional<std::string_view> bytes_at(std::uint64_t offset, std::size_t size, std::string& buffer);
  // The bytes appended so far.
  std::uint64_t size() const { return size_; }

 private:
  std::size_t limit_;
  std::vector<std::string> memory_;          // the pieces taken over
  std::vector<std::uint64_t> memory_bases_;  // the offset of each
  std::size_t memory_size_ = 0;
  std::FILE* file_ = nullptr;  // once the memory is full
  std::uint64_t size_ = 0;
  bool reading_ = false;  // the file's last call read: a write must seek first
};

// Moves the verse lines of `book` to `to`, chapter by chapter, and lets its text and verses
// go; false when the spool fails.
bool spool_book(imported_book& book, spool& to);

// Takes the text's bytes as they are written; false when they cannot be.
using text_sink = std::function<bool(std::string_view)>;

// Writes the spooled `books` in number order: the books file into `books_file`, the text in
// pieces to `sink`. A name of a source that cannot stand is reported and the next one taken.
// False when the spool or the sink fails.
bool write_outputs(const std::deque<imported_book>& books, const import_settings& settings, diagnostics::collector& out,
                   spool& spooled, std::string& books_file, const text_sink& sink);

// The same in memory, for books not yet spooled.
void write_outputs(std::deque<imported_book>& books, const import_settings& settings, diagnostics::collector& out,
                   import_outputs& outputs);

// A file written through a temporary file beside it, renamed into place when whole, so that a
// failed run leaves the file as it was.
class pending_file {
 public:
  pending_file() = default;
  pending_file(const pending_file&) = delete;
  pending_file& operator=(const pending_file&) = delete;
  ~pending_file();
  // Makes the temporary file for `path`; false when it cannot be made.
  bool open(const std::string& path);
  // Appends to it; false when that fails.
  bool write(std::string_view bytes);
  // Closes it; false when what was written cannot all be kept.
  bool close();
  // Closes it and moves it into place; false when that fails.
  bool commit();
  // Removes the temporary file, if one is there.
  void discard();

 private:
  std::string path_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

}  // namespace zelbrim::import
