// The checks of verse numbers: their order and gaps, numbers that wrap, empty verses, and
// numbers written in forms zelbrim does not read as meant ("1.", "[1]", "1:1", "1-3", "1a").
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "books/book_table.h"
#include "check/line_fold.h"
#include "check/text_position.h"
#include "text/line_recognition.h"

namespace zelbrim::check {

// A number in brackets at the start of a line, "[1]", "(1)" or "{1}", as written.
std::optional<std::string_view> bracketed_number(std::string_view line);

// Ways of writing verse numbers that zelbrim does not read as meant.
enum class number_form { mark_after, brackets, chapter_verse, range, segment };
inline constexpr std::size_t number_forms = 5;

// A verse number in one of those forms: the form, the number as written with its mark, and
// for a range the number it ends at (0 when it is too long to matter).
struct form_found {
  number_form form;
  std::string_view written;
  std::int64_t range_end = 0;
};

// The verse numbers of one text, chapter by chapter.
class verse_number_check {
 public:
  verse_number_check(text_position& at, const book_table& books, bool rtl_mode)
      : at_(at), books_(books), rtl_mode_(rtl_mode) {}

  // A heading's chapter number, as written in `digits` and read as `chapter`.
  void on_chapter_number(std::string_view digits, std::int32_t chapter);
  // A verse line; `first_line` when it is the first non-blank line of its chapter.
  void on_verse(const verse_line& verse, bool first_line);
  // A line inside a chapter that begins with the bracketed number `written`.
  void on_bracketed_number(std::string_view written, std::string_view line);
  // A verse whose number is below `next_verse`: the reader stops there.
  void on_verses_out_of_sequence(const verse_line& verse, std::int64_t next_verse);
  // Empty verses for the `count` numbers from `first` that the text leaves out, before the
  // verse line that comes next: they are told with it.
  void on_filler_verses(std::uint64_t count, std::int64_t first);
  // The chapter ends.
  void on_chapter_end() { range_end_ = 0; }
  // The end of the text: the forms still folded are told.
  void finish();

 private:
  void note_form(const form_found& found, const verse_line* verse, std::string_view line);
  void report_gap();

  // The verses missing before a chapter's first verse that is numbered chapter:verse: they
  // follow from that form and are told with it.
  struct form_gaps {
    std::uint64_t chapters = 0, verses = 0;
    std::uint64_t first_line = 0, last_line = 0;
    std::string wording() const;
  };

  text_position& at_;
  const book_table& books_;
  bool rtl_mode_;
  static constexpr std::size_t kept_verse_start = 2 * max_name_length;
  std::string last_verse_;             // the start of the chapter's last verse line
  std::uint64_t last_verse_line_ = 0;  // its line, 0 before the chapter's first verse
  bool last_verse_first_ = false;      // it was the chapter's first non-blank line
  std::array<line_fold, number_forms> forms_;     // the lines of each verse-number form
  // The verse-order errors of lines numbered chapter:verse: they follow from that form.
  line_fold chapter_verse_order_;
  std::int64_t range_start_ = 0, range_end_ = 0;  // the last verse line was a range
  std::int32_t chapter_ = 0;                      // the number of the chapter's heading
  std::uint64_t gap_count_ = 0;                   // the gap before the verse line to come
  std::int64_t gap_first_ = 0;
  form_gaps chapter_verse_gaps_;
};

}  // namespace zelbrim::check
