// The markup writer: every byte of the output document comes from these operations.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "books/book_table.h"
#include "convert/options.h"
#include "convert/verse_kernels.h"
#include "platform/text_output.h"

namespace zelbrim {

class markup_writer {
 public:
  markup_writer(text_output& out, const book_table& books, run_options options);
  ~markup_writer();
  markup_writer(const markup_writer&) = delete;
  markup_writer& operator=(const markup_writer&) = delete;

  // The PARSERINFO line and the BIBLE start line.
  void start_document(std::string_view name, std::string_view info);
  // A book switch when `book` differs from the open one, the CHAPTER start and the start of
  // the heading verse, which the next `open_verse` claims.
  void begin_chapter(int book, std::int32_t chapter);
  void open_verse();
  // The verse text as space-separated units, "<" and ">" escaped. The text holds no NUL.
  void write_verse_text(std::string_view text);
  void close_verse();
  // Ends a verse that has no text; an empty line follows it.
  void close_empty_verse();
  // `count` filler verses: each `open_verse` then `close_empty_verse`.
  void write_filler_verses(std::uint64_t count);
  // The CHAPTER end. A heading verse still open is first closed as an empty verse, so that a
  // chapter without verse lines is still well formed.
  void end_chapter();
  // The BOOK end, when a book was opened, and the BIBLE end.
  void end_document();

 private:
  text_output& out_;
  const book_table& books_;
  run_options options_;
  std::unique_ptr<const verse_forms> verse_forms_;  // made once: the kernels' tables stay theirs
  verse_kernel verse_kernel_;
  int current_book_ = -1;
  bool heading_verse_open_ = false;
};

}  // namespace zelbrim
