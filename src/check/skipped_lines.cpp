/*
 * Sorts one line that the reader passed over between chapters into a message and a kind. The tests
 * run in a fixed order and the first that fits decides, so moving one changes which cause the user
 * reads. The kind tells the caller how to group the lines that follow; the verse flag travels
 * apart from it, since a line can look like a broken heading and a verse line at once.
 */
#include "check/skipped_lines.h"

#include <optional>
#include <span>

#include "check/heading_lines.h"
#include "check/text_position.h"
#include "diagnostics/collector.h"
#include "diagnostics/messages.h"
#include "platform/byte_classes.h"
#include "text/line_recognition.h"
#include "text/utf8_text.h"

namespace zelbrim::check {

using diagnostics::quote;

namespace {

// True when the two differ only in the case of letters beyond ASCII (Latin-1 capitals and small
// letters lie 32 apart), which the heading lookup tells apart.
bool differs_in_case_beyond_ascii(std::string_view a, std::string_view b) {
  // Spellings equal under ASCII folding leave here, so true means that a letter beyond ASCII
  // differs: "É" against "é" passes, "GEN" against "Gen" does not.
  if (a.size() != b.size() || equal_ignoring_ascii_case(a, b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold_latin1_case(static_cast<unsigned char>(a[i])) != fold_latin1_case(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The row whose short name, not its name, the words are ("Gen" for Genesis).
std::optional<int> row_of_short_name(const book_table& books, std::string_view words) {
  // Empty words are refused, as they would equal an empty short name; the first matching row wins.
  for (int row = 0; row < books.book_count; ++row)
    if (!words.empty() && equal_ignoring_ascii_case(words, books[row].shortcut_view())) return row;
  return std::nullopt;
}

}  // namespace

skip_reason explain_skipped_line(std::string_view line, const skipped_line_place& place, spelling_budget& budget) {
  const book_table& books = place.books;
  const std::string skips = "zelbrim skips the line";
  auto quote_input = [&place](std::string_view part) { return quote_as_held(part, place.undecoded); };
  // The reader only reads the line; the span is mutable because the converter's is.
  std::span<char> text(const_cast<char*>(line.data()), line.size());
  // Worked out before the tests because heading-like results carry it too: the caller forgets an
  // earlier blank line only when this is false.
  bool verse_like = recognise_verse_line(text, place.rtl_mode).has_value();
  auto heading_like = [verse_like](std::string message) {
    return skip_reason{std::move(message), skip_kind::heading_like, verse_like};
  };
  if (line.starts_with(utf8_byte_order_mark) && is_heading(books, line.substr(utf8_byte_order_mark.size())))
    return heading_like(std::string(place.line == 1 ? "a UTF-8 byte-order mark"
                                                    : "a UTF-8 byte-order mark inside the file") +
                        " before the heading " + quote_input(line.substr(utf8_byte_order_mark.size())) + " hides it: " +
                        skips);
  if (std::optional<std::string_view> words = heading_words(line)) {
    // Must precede the spelling search: "Gen" is four insertions from "Genesis", beyond the limit
    // of 2 for three letters, so that search would offer another book or none.
    if (std::optional<int> row = row_of_short_name(books, *words))
      return heading_like("no book " + quote_input(*words) + ", which is the short name of " +
                          quote(books[*row].name_view()) + ": a heading begins with the name; " + skips);
    // "Genisis" may differ by 7 / 3 = 2 edits and is 1 away from "Genesis". Once the budget is
    // spent nothing is near, and the line falls through to the tests below.
    if (std::optional<int> row = nearest_book(books, *words, budget))
      return heading_like("no book " + quote_input(*words) + "; did you mean " + quote(books[*row].name_view()) +
                          (differs_in_case_beyond_ascii(*words, books[*row].name_view())
                               ? " (only the letters A to Z match without regard to case)"
                               : "") +
                          "? " + skips);
  }
  if (verse_like) {
    if (place.after_blank_end)
      return {"verse line after a blank line: a blank line ends a chapter, so " + skips + ": " + quote_input(line),
              skip_kind::verse_after_blank, true};
    return {"verse line outside a chapter: " + skips + ": " + quote_input(line), skip_kind::verse_outside, true};
  }
  // Lines that read as verses have returned by now, so the results below carry a false flag.
  std::string_view unindented(skip_spaces(line.data(), line.data() + line.size()), line.data() + line.size());
  if (unindented.size() != line.size() && find_book(books, unindented))
    return heading_like("a heading must begin at the start of the line, so " + skips + ": " + quote_input(line));
  if (std::optional<book_match> match = find_book_named(books, line); match && match->name_length == line.size())
    return heading_like("the book name " + quote_input(line) + " without a chapter number: " + skips);
  // Reached only when no short name, near name, indentation or bare name explained these words.
  if (std::optional<std::string_view> words = heading_words(line))
    return heading_like("no book " + quote_input(*words) + " in the books file: " + skips);
  if (std::optional<book_match> glued = find_book_before_digit(books, line))
    return heading_like("no space between the book name " + quote(books[glued->row].name_view()) +
                        " and the chapter number: " + skips + ": " + quote_input(line));
  return {"no book name at the start of the line: " + skips + ": " + quote_input(line), skip_kind::other, false};
}

}  // namespace zelbrim::check
