// The checks of a text's structure: headings that do not work, blank lines that end chapters,
// lines skipped between chapters and left out inside them, and chapters without verses.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "books/book_table.h"
#include "check/chapter_list.h"
#include "check/line_fold.h"
#include "check/lost_books.h"
#include "check/spelling.h"
#include "check/text_counts.h"
#include "check/text_position.h"
#include "check/verse_numbers.h"

namespace zelbrim::check {

// What the structure check is given besides the text.
struct structure_inputs {
  const book_table& books;
  bool rtl_mode;
  text_counts& counts;
  std::vector<chapter_size>* chapters;  // filled with each chapter as written, when given
  lost_books* lost;                     // a heading naming one of its books is counted in its finding
};

// The chapters of one text and the lines between and inside them.
class text_structure_check {
 public:
  // A bracketed verse number inside a chapter is told by `numbers`.
  text_structure_check(text_position& at, const structure_inputs& inputs, verse_number_check& numbers)
      : at_(at), books_(inputs.books), rtl_mode_(inputs.rtl_mode), counts_(inputs.counts),
        chapters_(inputs.chapters), lost_(inputs.lost), numbers_(numbers) {}

  // A line between chapters that zelbrim skips.
  void on_skipped_line(std::string_view line);
  // A heading of the book of `row` with no chapter number: the reader stops there.
  void on_bad_heading(int row, std::string_view line);
  // A heading: what the skipped lines before it took is told.
  void end_skipped_lines();
  // Chapter `chapter` of the book of `row` begins at the current line.
  void begin_chapter(int row, std::int32_t chapter);
  // A line inside a chapter without a verse number.
  void on_ignored_line(std::string_view line);
  // A verse line of the chapter; true when it is the chapter's first non-blank line.
  bool on_verse();
  // `count` empty verses for numbers the text leaves out.
  void on_filler_verses(std::uint64_t count);
  // The chapter's verses are all read: an empty chapter is told.
  void end_chapter();
  // After the chapter: its size is counted, and a blank line that ended it waits for its cause.
  void after_chapter(bool at_end_of_input);
  // The end of the text: what is still folded is told.
  void finish();

 private:
  text_position& at_;
  const book_table& books_;
  bool rtl_mode_;
  text_counts& counts_;
  std::vector<chapter_size>* chapters_;
  lost_books* lost_;
  verse_number_check& numbers_;
  spelling_budget spelling_budget_;
  int row_ = 0;
  std::int32_t chapter_ = 0;
  std::uint64_t heading_line_ = 0;
  std::uint64_t chapter_verses_ = 0;
  bool chapter_has_lines_ = false;              // a non-blank line came since the heading
  std::uint64_t chapter_ignored_ = 0;           // lines the chapter leaves out
  std::uint64_t chapter_direction_lines_ = 0;   // those of them numbered at the other end
  std::uint64_t direction_empty_chapters_ = 0;  // chapters emptied by such lines alone
  // A blank line ended a chapter, and only verse lines came since.
  bool after_blank_end_ = false;
  diagnostics::collector::hold_id empty_chapter_ = 0;  // the place of the chapter's empty-chapter finding
  line_fold skipped_;    // a heading that does not work, or a blank line, and the verse lines lost with it
  line_fold blank_;      // a blank line that ended a chapter, until a verse line shows it was inside one
  line_fold ignored_;    // a run of lines without a verse number inside a chapter
  line_fold direction_;  // lines with their number at the other end, in the whole text
  line_fold no_books_;   // every line, when the books file names no book
};

}  // namespace zelbrim::check
