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

std::optional<verse_line> recognise_verse_line(std::span<char> line, bool rtl_mode) {
  char* const begin = line.data();
  char* const end = begin + line.size();
  char* text = skip_spaces(begin, end);
  if (text == end) return std::nullopt;
  if (!rtl_mode) {
    if (!is_digit(*text)) return std::nullopt;
    char* after_number = text;
    std::int32_t number = read_digit_run(after_number, end);
    return verse_line{number, {skip_spaces(after_number, end), end}};
  }
  if (!is_digit(end[-1])) return std::nullopt;
  char* run = end - 1;
  while (run > text && is_digit(run[-1])) --run;
  char* after_number = run;
  std::int32_t number = read_digit_run(after_number, end);
  char* verse_end = run;
  while (verse_end > text && is_space(verse_end[-1])) --verse_end;
  return verse_line{number, {text, verse_end}};
}

namespace {

class reader {
 public:
  reader(const book_table& books, markup_writer& writer, error_output& errors, run_options options)
      : books_(books), writer_(writer), errors_(errors), options_(options) {}

  void handle(std::span<char> line) {
    if (line.empty()) {
      if (state_ == reader_state::IN_CHAPTER) {
        writer_.end_chapter();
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

  void finish() {
    // A chapter still open at the end of the input is ended, also one that has only its heading.
    if (state_ != reader_state::BETWEEN_CHAPTERS) writer_.end_chapter();
  }

 private:
  void handle_heading(std::span<char> line) {
    std::string_view text(line.data(), line.size());
    std::optional<book_match> match = find_book(books_, text);
    if (!match) {
      errors_.write({"\nSkipping: \"", text, "\"\n"});
      return;
    }
    const char* end = text.data() + text.size();
    const char* p = skip_spaces(text.data() + match->name_length + 1, end);
    if (p == end || !is_digit(*p)) fatal(message::bad_heading);
    std::int32_t chapter = read_digit_run(p, end);

    char digits[12];
    auto formatted = std::to_chars(digits, digits + sizeof digits, chapter);
    errors_.write({"[", books_[match->row].shortcut_view(),
                   std::string_view(digits, static_cast<std::size_t>(formatted.ptr - digits)), "]"});
    writer_.begin_chapter(match->row, chapter);
    state_ = reader_state::AFTER_HEADING;
  }

  void handle_chapter_line(std::span<char> line) {
    std::optional<verse_line> verse = recognise_verse_line(line, options_.rtl_mode);
    if (!verse) return;
    // Verse numbers are 32-bit, but counting on from the largest must not overflow.
    if (verse->number < next_verse_) fatal(message::verses_out_of_sequence);
    writer_.write_filler_verses(static_cast<std::uint64_t>(verse->number - next_verse_));
    writer_.open_verse();
    reverse_if_rtl(verse->text, options_.rtl_mode);
    writer_.write_verse_text({verse->text.data(), verse->text.size()});
    writer_.close_verse();
    next_verse_ = std::int64_t{verse->number} + 1;
  }

  const book_table& books_;
  markup_writer& writer_;
  error_output& errors_;
  run_options options_;
  reader_state state_ = reader_state::BETWEEN_CHAPTERS;
  std::int64_t next_verse_ = 1;
};

}  // namespace

void convert_text(text_input& input, const book_table& books, markup_writer& writer,
                  error_output& errors, run_options options) {
  reader state(books, writer, errors, options);
  std::span<char> line;
  for (;;) {
    read_status status = input.next_line(line);
    if (status == read_status::end) break;
    if (status == read_status::error) fatal(message::read_error);
    state.handle(trim_line(line));
  }
  state.finish();
}

}  // namespace zelbrim
