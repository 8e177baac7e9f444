#include "convert/conversion.h"

#include <charconv>
#include <string_view>

#include "convert/decoding_reports.h"
#include "convert/right_to_left.h"
#include "platform/fatal.h"
#include "text/text_reader.h"
#include "text/utf8_text.h"

namespace zelbrim {

namespace {

// The converter's consumer: the markup writer, the progress and skip reports, and a fatal
// error where the text cannot be converted.
class conversion {
 public:
  conversion(const book_table& books, markup_writer& writer, error_output& errors, bool rtl_mode)
      : books_(books), writer_(writer), errors_(errors), rtl_mode_(rtl_mode) {}

  void on_line() {}
  // Read as UTF-8, the line is quoted as the file has it, which a terminal shows.
  void on_skipped_line(std::string_view, std::string_view as_in_file) {
    errors_.write({"\nSkipping: \"", as_in_file, "\"\n"});
  }
  void on_bad_heading(int, std::string_view) { fatal(message::bad_heading); }
  void on_heading(int row, std::int32_t chapter, std::string_view) {
    char digits[12];
    auto formatted = std::to_chars(digits, digits + sizeof digits, chapter);
    errors_.write({"[", books_[row].file_shortcut_view(),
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

void convert_text(text_input& input, const book_table& books, markup_writer& writer, error_output& errors,
                  run_options options, decoding_reports& reports) {
  // The reader is made in each branch: one shared by both would live in memory, which costs
  // the plain loop instructions on every line.
  auto read = [&books, &writer, &errors, &reports, rtl_mode = options.rtl_mode](auto& text) {
    conversion consumer(books, writer, errors, rtl_mode);
    text_reader<conversion> reader(books, rtl_mode, consumer);
    bool read_whole = read_text(text, reader);
    if (read_whole) reports.count_input(text);
    return read_whole;
  };
  auto observer = [&reports]() -> stream_observer& { return reports.text(); };
  if (!read_with_encoding(input, options.utf8_mode, observer, read)) fatal(message::read_error);
  if (options.utf8_mode) reports.finish();
}

}  // namespace zelbrim
