// The text reader: what each line of the scripture text is, and the verse numbering. One reader
// serves two consumers, the converter (the markup writer) and the checker, so that both decide
// every line by the same code.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "books/book_table.h"
#include "platform/text_input.h"
#include "text/line_recognition.h"
#include "text/utf8_text.h"

namespace zelbrim {

enum class reader_state { BETWEEN_CHAPTERS, AFTER_HEADING, IN_CHAPTER };

// Reads the lines of the text one at a time and tells `Consumer` what each one is:
//   on_line()                        before each line, blank or not
//   on_skipped_line(line, as_in_file)
//                                    a non-blank line between chapters that names no book,
//                                    and the line as the file has it (read as UTF-8, undecoded)
//   on_bad_heading(row, line)        a book name and a space with no chapter number after
//                                    them; when the consumer returns, the line counts as a
//                                    skipped one
//   on_heading(row, chapter, digits) a chapter heading (digits: the run the number came from)
//   on_ignored_line(line)            a non-blank line in a chapter that is no verse line
//   on_verses_out_of_sequence(verse, next_verse)
//                                    a verse number below next_verse; when the consumer
//                                    returns, the verse is taken as it stands and
//                                    next_verse stays as it was
//   on_filler_verses(count, first)   `count` missing numbers from `first` on
//   on_verse(verse)                  a verse line, after its fillers
//   on_chapter_end(at_end_of_input)  a chapter ends, by a blank line or at the end of input
// Lines are the trimmed lines; they stay valid only during the call. A text read as UTF-8 is
// read in its decoded form, but between chapters a heading finds its book by the line's
// matching form, as the books file's names are matched (see matching_form), and a skipped line
// comes as the file has it too.
template <class Consumer>
class text_reader {
 public:
  text_reader(const book_table& books, bool rtl_mode, Consumer& consumer)
      : books_(books), rtl_mode_(rtl_mode), consumer_(consumer) {}

  // Handles one line as read, without its line feed.
  void handle(std::span<char> raw_line) {
    consumer_.on_line();
    std::span<char> line = trim_line(raw_line);
    if (line.empty()) {
      if (state_ == reader_state::IN_CHAPTER) {
        consumer_.on_chapter_end(false);
        state_ = reader_state::BETWEEN_CHAPTERS;
      }
      return;
    }
    switch (state_) {
      case reader_state::BETWEEN_CHAPTERS:
        handle_heading(line);
        return;
      case reader_state::AFTER_HEADING:
        state_ = reader_state::IN_CHAPTER;
        next_verse_ = 1;
        [[fallthrough]];
      case reader_state::IN_CHAPTER:
        handle_chapter_line(line);
        return;
    }
  }

  // Handles one line of a text read as UTF-8: decoded, and in its other forms (see
  // utf8_input::next_line_forms).
  template <class Forms>
  void handle(std::span<char> raw_line, const Forms& forms) {
    if (state_ != reader_state::BETWEEN_CHAPTERS) return handle(raw_line);
    consumer_.on_line();
    if (trim_line(raw_line).empty()) return;
    handle_heading(trim_line(forms.matching), trim_line(raw_line), trim_line(forms.as_in_file));
  }

  // Whether the next line is read between chapters, where a heading may stand.
  bool between_chapters() const { return state_ == reader_state::BETWEEN_CHAPTERS; }

  // The end of the input. A chapter still open is ended, also one that has only its heading.
  void finish() {
    if (state_ != reader_state::BETWEEN_CHAPTERS) consumer_.on_chapter_end(true);
    state_ = reader_state::BETWEEN_CHAPTERS;
  }

 private:
  void handle_heading(std::span<char> line) {
    std::string_view text(line.data(), line.size());
    heading_line heading = recognise_heading(books_, text);
    switch (heading.status) {
      case heading_status::no_book:
        consumer_.on_skipped_line(text, text);
        return;
      case heading_status::no_number:
        consumer_.on_bad_heading(heading.row, text);
        return;
      case heading_status::heading:
        consumer_.on_heading(heading.row, heading.chapter, heading.digits);
        state_ = reader_state::AFTER_HEADING;
        return;
    }
  }

  // `matching` names the book; `line` is the line as the rest of the text is read, and
  // `as_in_file` as the file has it.
  void handle_heading(std::span<char> matching, std::span<char> line, std::span<char> as_in_file) {
    std::string_view text(matching.data(), matching.size());
    heading_line heading = recognise_heading(books_, text);
    switch (heading.status) {
      case heading_status::no_book:
        consumer_.on_skipped_line({line.data(), line.size()}, {as_in_file.data(), as_in_file.size()});
        return;
      case heading_status::no_number:
        consumer_.on_bad_heading(heading.row, {line.data(), line.size()});
        return;
      case heading_status::heading:
        consumer_.on_heading(heading.row, heading.chapter, heading.digits);
        state_ = reader_state::AFTER_HEADING;
        return;
    }
  }

  void handle_chapter_line(std::span<char> line) {
    std::optional<verse_line> verse = recognise_verse_line(line, rtl_mode_);
    if (!verse) {
      consumer_.on_ignored_line(std::string_view(line.data(), line.size()));
      return;
    }
    // Verse numbers are 32-bit, but counting on from the largest must not overflow.
    if (verse->number < next_verse_) {
      consumer_.on_verses_out_of_sequence(*verse, next_verse_);
      // Numbering goes on from the highest number seen, so that two swapped verses make one
      // error and no gap.
      consumer_.on_verse(*verse);
      return;
    }
    if (verse->number > next_verse_)
      consumer_.on_filler_verses(static_cast<std::uint64_t>(verse->number - next_verse_), next_verse_);
    consumer_.on_verse(*verse);
    next_verse_ = std::int64_t{verse->number} + 1;
  }

  const book_table& books_;
  bool rtl_mode_;
  Consumer& consumer_;
  reader_state state_ = reader_state::BETWEEN_CHAPTERS;
  std::int64_t next_verse_ = 1;
};

// Hands every line of `input` (a text_input, or a utf8_input over one) to `reader`, then ends
// it. False on a read error, which leaves the reader unfinished.
template <class Input, class Consumer>
bool read_text(Input& input, text_reader<Consumer>& reader) {
  std::span<char> line;
  for (;;) {
    if constexpr (requires(line_forms forms) { input.next_line_forms(line, forms); }) {
      if (reader.between_chapters()) {
        line_forms forms;
        read_status status = input.next_line_forms(line, forms);
        if (status == read_status::end) break;
        if (status == read_status::error) return false;
        reader.handle(line, forms);
        continue;
      }
    }
    read_status status = input.next_line(line);
    if (status == read_status::end) break;
    if (status == read_status::error) return false;
    reader.handle(line);
  }
  reader.finish();
  return true;
}

}  // namespace zelbrim
