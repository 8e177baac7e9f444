/*
 * Recognises verse lines and passes what the reader finds in the text on to the markup writer.
 * convert_text joins a reader to a consumer, whose handlers write chapters and verses, report
 * headings and skipped lines on the error output, and stop the run on a bad heading or verses out
 * of sequence. The verse text stays a span of the input line throughout, and is reversed in place.
 */
#include "convert/text_reader.h"

#include <charconv>
#include <string_view>

#include "convert/right_to_left.h"
#include "platform/byte_classes.h"
#include "platform/fatal.h"

namespace zelbrim {

std::span<char> trim_line(std::span<char> line) {
  std::size_t length = line.size();
  while (length > 0 && is_space(line[length - 1])) --length;
  return line.first(length);
}

// Both modes split the line without copying: "12 In the" gives 12 and "In the", and so does "In
// the 12" in right-to-left mode. No space is required beside the number, and a line of digits
// alone gives an empty text.
std::optional<verse_line> recognise_verse_line(std::span<char> line, bool rtl_mode) {
  char* const begin = line.data();
  char* const end = begin + line.size();
  char* text = skip_spaces(begin, end);
  if (text == end) return std::nullopt;
  if (!rtl_mode) {
    if (!is_digit(*text)) return std::nullopt;
    char* after_number = text;
    std::int32_t number = read_digit_run(after_number, end);
    return verse_line{number, {skip_spaces(after_number, end), end},
                      {text, static_cast<std::size_t>(after_number - text)}};
  }
  // Looks at the very last character, so a line not trimmed first would be refused; the blank
  // check above ensures there is one.
  if (!is_digit(end[-1])) return std::nullopt;
  char* run = end - 1;
  while (run > text && is_digit(run[-1])) --run;
  char* after_number = run;
  std::int32_t number = read_digit_run(after_number, end);
  char* verse_end = run;
  while (verse_end > text && is_space(verse_end[-1])) --verse_end;
  return verse_line{number, {text, verse_end}, {run, static_cast<std::size_t>(after_number - run)}};
}

namespace {

// The converter's consumer: the markup writer, the progress and skip reports, and a fatal
// error where the text cannot be converted.
class conversion {
 public:
  conversion(const book_table& books, markup_writer& writer, error_output& errors, bool rtl_mode)
      : books_(books), writer_(writer), errors_(errors), rtl_mode_(rtl_mode) {}

  void on_line() {}
  // Starts with a line break because the heading reports, such as "[Gen1]", leave their line open.
  void on_skipped_line(std::string_view line) { errors_.write({"\nSkipping: \"", line, "\"\n"}); }
  void on_bad_heading(int, std::string_view) { fatal(message::bad_heading); }
  void on_heading(int row, std::int32_t chapter, std::string_view) {
    char digits[12];
    auto formatted = std::to_chars(digits, digits + sizeof digits, chapter);
    errors_.write({"[", books_[row].shortcut_view(),
                   std::string_view(digits, static_cast<std::size_t>(formatted.ptr - digits)), "]"});
    writer_.begin_chapter(row, chapter);
  }
  void on_ignored_line(std::string_view) {}
  void on_verses_out_of_sequence(const verse_line&, std::int64_t) {
    fatal(message::verses_out_of_sequence);
  }
  void on_filler_verses(std::uint64_t count, std::int64_t) { writer_.write_filler_verses(count); }
  void on_verse(verse_line& verse) {
    writer_.open_verse();
    // Must come before the write: the kernel spaces and maps the bytes in the order it gets them.
    reverse_if_rtl(verse.text, rtl_mode_);
    writer_.write_verse_text({verse.text.data(), verse.text.size()});
    writer_.close_verse();
  }
  void on_chapter_end(bool) { writer_.end_chapter(); }

 private:
  const book_table& books_;
  markup_writer& writer_;
  error_output& errors_;
  bool rtl_mode_;
};

}  // namespace

void convert_text(text_input& input, const book_table& books, markup_writer& writer,
                  error_output& errors, run_options options) {
  conversion consumer(books, writer, errors, options.rtl_mode);
  // Reader and consumer get the same mode, so a number looked for at the line's end goes with a
  // reversed text.
  text_reader<conversion> reader(books, options.rtl_mode, consumer);
  if (!read_text(input, reader)) fatal(message::read_error);
}

}  // namespace zelbrim
