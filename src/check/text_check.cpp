/*
 * Checks a whole text in one pass, driven by the converter's reader. Bytes go through the input,
 * where an observer watches the stream, then through decoding to the reader, whose events land in
 * a checker that keeps the line number and passes them on to the checks of numbers, book order,
 * structure and translation. Some findings stay folded until later lines settle them, so the
 * checker must be finished after the last event; a read error returns before that.
 */
#include "check/text_check.h"

#include <cstdint>
#include <optional>
#include <type_traits>

#include "check/book_order.h"
#include "check/raw_bytes.h"
#include "check/script_share.h"
#include "check/text_position.h"
#include "check/text_structure.h"
#include "check/translation_checks.h"
#include "check/verse_numbers.h"
#include "diagnostics/kinds.h"
#include "diagnostics/messages.h"
#include "platform/byte_classes.h"
#include "platform/stream_observer.h"
#include "platform/text_input.h"
#include "text/text_reader.h"
#include "text/utf8_text.h"

namespace zelbrim::check {

using diagnostics::diagnostic_kind;
using diagnostics::quote;

namespace {

// True when a letter above ASCII stands next to another letter in `text`.
bool letter_above_ascii_inside_word(std::string_view text) {
  auto letter = [&text](std::size_t at) {
    auto c = static_cast<unsigned char>(text[at]);
    return is_letter(text[at]) || is_latin1_letter(c);
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a letter above ASCII starts a test, against neighbours of either sort: "née" succeeds
    // at its second letter, "à" between spaces does not. The bounds keep the first and last letter
    // from looking outside the text.
    if (!is_latin1_letter(static_cast<unsigned char>(text[i]))) continue;
    if ((i > 0 && letter(i - 1)) || (i + 1 < text.size() && letter(i + 1))) return true;
  }
  return false;
}

// The one finding of a text whose letters are mostly of a script ISO-8859-1 cannot hold.
void report_script(const script_share& share, std::string_view file, diagnostics::collector& out) {
  script_census census = share.census();
  if (!census.mostly_beyond()) return;
  script main = census.main_script();
  std::uint64_t letters = census.beyond() + share.latin1_letters();
  std::uint64_t of_main = share.letters(main);
  std::string name(script_name(main));
  // The division drops the remainder: 199 of 300 letters is told as 66%.
  std::string message = std::to_string(of_main * 100 / letters) + "% of the letters of the text (" +
                        std::to_string(of_main) + " of " + std::to_string(letters) + ") are " + name +
                        ", which ISO-8859-1 cannot hold: zelbrim writes each as \"?\", so the document would be "
                        "mostly \"?\"";
  if (main == script::hebrew)
    message += "; Hebrew converts from a Latin transliteration with option h, which writes ISO-8859-8 Hebrew letters";
  out.report(file, share.first_line(main), diagnostic_kind::unconvertible, std::move(message),
             {{"script", script_name(main)}, {"letters", of_main}, {"of", letters}});
}

// The reader's consumer: hands each event to the families of checks, in the order in which
// their findings of one line are told.
class text_checker {
 public:
  text_checker(std::string_view file, const book_table& books, diagnostics::collector& out, raw_findings& raw,
               const script_share& share, text_counts& counts, const text_check_options& options)
      : at_{out, file}, raw_(raw), share_(share), counts_(counts), inventory_(options.inventory),
        letters_in_words_(options.letters_in_words), utf8_(options.utf8),
        numbers_(at_, books, options.rtl_mode), order_(at_, books),
        structure_(at_, {books, options.rtl_mode, counts, options.chapters, options.lost}, numbers_),
        translation_(file, out), books_(books) {}

  void on_line() {
    // Counting starts at 0, so this must come before the line's other events. What the stream hid
    // up to this line is told next, ahead of the reader's findings.
    ++at_.line;
    report_raw_until(raw_, at_.out, at_.file, at_.line);
  }

  void on_skipped_line(std::string_view line, std::string_view) { structure_.on_skipped_line(line); }

  void on_bad_heading(int row, std::string_view line) { structure_.on_bad_heading(row, line); }

  void on_heading(int row, std::int32_t chapter, std::string_view digits) {
    structure_.end_skipped_lines();
    numbers_.on_chapter_number(digits, chapter);
    if (order_.on_heading(row, chapter)) ++counts_.books;
    // Takes the current line as the heading's and holds a place there for an empty-chapter
    // finding, so it must run before the line number moves on.
    structure_.begin_chapter(row, chapter);
    if (translation_.active())
      translation_.on_chapter("chapter " + std::to_string(chapter) + " of " + quote(books_[row].name_view()));
  }

  void on_ignored_line(std::string_view line) { structure_.on_ignored_line(line); }

  void on_verses_out_of_sequence(const verse_line& verse, std::int64_t next_verse) {
    numbers_.on_verses_out_of_sequence(verse, next_verse);
  }

  void on_filler_verses(std::uint64_t count, std::int64_t first) {
    structure_.on_filler_verses(count);
    numbers_.on_filler_verses(count, first);
  }

  void on_verse(verse_line& verse) {
    // Asked first because the number check needs the answer: true only when no verse or ignored
    // line came earlier in the chapter.
    bool first_line = structure_.on_verse();
    numbers_.on_verse(verse, first_line);
    std::string_view text(verse.text.data(), verse.text.size());
    if (translation_.active()) translation_.on_verse(text, at_.line);
    if (inventory_) on_inventory(text);
    // Until the first one is found, and only in a text with bytes above ASCII at all.
    if (letters_in_words_ && *letters_in_words_ == 0 && (utf8_ ? share_.any_high_byte() : raw_.any_high_byte()) &&
        letter_above_ascii_inside_word(text))
      *letters_in_words_ = at_.line;
  }

  // With --utf8, where quotes and the inventory find each line as it was before decoding.
  void set_undecoded(const utf8_input* source) { at_.undecoded = source; }

  void on_chapter_end(bool at_end_of_input) {
    // An empty chapter gets its one filler here and its verse count becomes 1; only then may
    // after_chapter add that count to the totals and open the fold for the blank line.
    structure_.end_chapter();
    numbers_.on_chapter_end();
    if (translation_.active()) translation_.on_chapter_end();
    structure_.after_chapter(at_end_of_input);
  }

  // The end of the text: what is still folded is told.
  void finish() {
    structure_.finish();
    numbers_.finish();
  }

  // The number of the text's last line.
  std::uint64_t last_line() const { return at_.line; }

 private:
  // Counts the verse text in the inventory, as the file holds it.
  void on_inventory(std::string_view text) {
    if (std::optional<std::string_view> raw = at_.undecoded_of(text))
      return inventory_->on_verse(*raw, at_.file, at_.line, true);
    inventory_->on_verse(text, at_.file, at_.line);  // ASCII, or ISO-8859-1 as decoded
  }

  // Members are built in the order of declaration: at_ before the checks that take it, and
  // numbers_ before structure_, which passes bracketed numbers to it.
  text_position at_;
  raw_findings& raw_;
  const script_share& share_;
  text_counts& counts_;
  byte_inventory* inventory_;
  std::uint64_t* letters_in_words_;
  bool utf8_;
  verse_number_check numbers_;
  book_order_check order_;
  text_structure_check structure_;
  translation_checks translation_;
  const book_table& books_;
};

}  // namespace

bool check_text(byte_source& source, std::string_view file, const book_table& books, diagnostics::collector& out,
                text_counts& counts, const text_check_options& options) {
  raw_findings raw(options.utf8);
  script_share share(raw);
  // on_verse searches only while this is 0, so a value left from an earlier call would stop the
  // search.
  if (options.letters_in_words) *options.letters_in_words = 0;
  text_input input(source, {}, options.utf8 ? static_cast<stream_observer*>(&share) : &raw);
  text_checker checker(file, books, out, raw, share, counts, options);
  text_reader<text_checker> reader(books, options.rtl_mode, checker);
  // The return type is spelled out because plain deduction would return a copy of raw, while the
  // reports below read the original.
  auto observer = [&raw]() -> raw_findings& { return raw; };
  bool complete = read_with_encoding(input, options.utf8, observer, [&](auto& text) {
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(text)>, utf8_input>) {
      // Must be asked for before reading starts, so that quotes can find the bytes each line was
      // decoded from.
      text.keep_undecoded();
      checker.set_undecoded(&text);
    }
    return read_text(text, reader);
  });
  // After a read error, findings already reported stay with the collector, but open folds and the
  // end-of-text findings are not told.
  if (!complete || !input.read_past_end()) return false;
  checker.finish();
  if (options.utf8) report_script(share, file, out);
  if (raw.ends_inside_line())
    out.report(file, checker.last_line(), diagnostic_kind::input_end,
               "the file ends inside this line, without a line end: was it cut short? iconv, for one, stops at "
               "the first character it cannot convert");
  // No line number exceeds this bound, so whatever raw still holds is told, after everything else.
  report_raw_until(raw, out, file, UINT64_MAX);
  return true;
}

}  // namespace zelbrim::check
