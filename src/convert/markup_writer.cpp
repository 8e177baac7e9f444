/*
 * Turns calls for a document, a chapter, a verse or a run of fillers into tagged bytes on one
 * text_output. The calls nest: start_document, then begin_chapter, the verses and end_chapter for
 * each chapter, then end_document. Two fields carry state between them: the book now open, and
 * whether the chapter heading's verse still waits for its end tag. Verse text goes through a
 * kernel picked at construction, straight into reserved output.
 */
#include "convert/markup_writer.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "convert/right_to_left.h"
#include "convert/verse_kernel_parts.h"

namespace zelbrim {

namespace {

// Verse bytes per output reservation: each is written as at most three bytes.
constexpr std::size_t verse_chunk = (text_output::max_reserve - verse_store_slack) / 3;

// Must stay byte for byte what open_verse and close_empty_verse write together when no heading
// verse is open, since batches of it stand in for those calls.
constexpr std::string_view filler_verse = "<VERSE></VERSE>\r\n\r\n";
constexpr std::string_view empty_verse_end = "</VERSE>\r\n\r\n";

// A name, a space and a chapter number of up to 11 characters with its sign.
constexpr std::size_t heading_capacity = max_name_length + 1 + 11;

// A verse text a chunk at a time, each after making room for it; kept out of the common path
// so that its loop costs that path nothing.
[[gnu::noinline]] void write_long_verse_text(text_output& output, const verse_forms& forms, verse_kernel_fn write,
                                             const unsigned char* in, std::size_t left) {
  // Kept across chunks, so that a word cut by a chunk border gets no space in its middle.
  verse_carry carry = verse_carry::at_start;
  while (left > 0) {
    std::size_t count = std::min(left, verse_chunk);
    // A kernel may store past the end it returns, hence the slack beyond three bytes for each
    // input byte; commit takes only what lies before the returned end.
    output.commit(write(forms, in, count, output.reserve(3 * count + verse_store_slack), carry));
    in += count;
    left -= count;
  }
}

// The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of room.
// The result points into `digits` and changes when that buffer is used again.
std::string_view format_number(std::int32_t value, char (&digits)[12]) {
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  return {digits, static_cast<std::size_t>(result.ptr - digits)};
}

}  // namespace

markup_writer::markup_writer(text_output& out, const book_table& books, run_options options)
    : out_(out),
      books_(books),
      options_(options),
      verse_forms_(std::make_unique<const verse_forms>(options)),
      verse_kernel_(chosen_verse_kernel(options)) {}

// Defined here because deleting the unique_ptr's verse_forms needs its full definition, which the
// header lacks.
markup_writer::~markup_writer() = default;

void markup_writer::start_document(std::string_view name, std::string_view info) {
  out_.write_raw("<PARSERINFO ENCODE=\"iso-8859-1\" WORDTYPE=\"SPCSEP\">\r\n<BIBLE NAME=\"");
  out_.write_text(name);
  out_.write_raw("\" INFO=\"");
  out_.write_text(info);
  out_.write_raw(options_.rtl_mode ? "\" ALIGN=\"RIGHT\">\r\n" : "\">\r\n");
}

void markup_writer::begin_chapter(int book, std::int32_t chapter) {
  const book_entry& entry = books_[book];
  char digits[12];
  if (book != current_book_) {
    if (current_book_ != -1) out_.write_raw("</BOOK>\r\n");
    out_.write_raw("<BOOK NAME=\"");
    out_.write_raw(entry.name_view());
    out_.write_raw("\" NUMBER=\"");
    out_.write_raw(format_number(entry.number, digits));
    out_.write_raw("\" SHORTCUT=\"");
    out_.write_raw(entry.shortcut_view());
    out_.write_raw("\">\r\n");
  }
  current_book_ = book;

  char heading[heading_capacity];
  std::string_view name = entry.name_view();
  std::string_view number = format_number(chapter, digits);
  char* end = std::copy(name.begin(), name.end(), heading);
  *end++ = ' ';
  end = std::copy(number.begin(), number.end(), end);
  std::span<char> text(heading, end);
  // Name and number turn round as one string: "Gen 12" becomes "21 neG".
  reverse_if_rtl(text, options_.rtl_mode);

  out_.write_raw("<CHAPTER>\r\n<VERSE><CHAPTEXT>");
  out_.write_raw({text.data(), text.size()});
  out_.write_raw("<VERSTEXT>");
  heading_verse_open_ = true;
}

void markup_writer::open_verse() {
  if (heading_verse_open_) {
    heading_verse_open_ = false;
    return;
  }
  out_.write_raw("<VERSE>");
}

void markup_writer::write_verse_text(std::string_view text) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t size = text.size();
  // Almost every verse fits in one reservation that needs no write first: one call.
  if (size > verse_chunk || !out_.has_room(3 * size + verse_store_slack))
    return write_long_verse_text(out_, *verse_forms_, verse_kernel_.write, in, size);
  verse_carry carry = verse_carry::at_start;
  // The check above found room at the current output position, so the kernel writes there without
  // a reserve call.
  out_.commit(verse_kernel_.write(*verse_forms_, in, size, out_.reserved(), carry));
}

void markup_writer::close_verse() { out_.write_raw("</VERSE>\r\n"); }

void markup_writer::close_empty_verse() { out_.write_raw(empty_verse_end); }

void markup_writer::write_filler_verses(std::uint64_t count) {
  if (count == 0) return;
  // With a count of 3 after a heading, this ends the heading's verse and the loop copies two whole
  // fillers.
  open_verse();  // the first filler may claim the heading verse
  close_empty_verse();
  --count;
  constexpr std::size_t per_reserve = text_output::max_reserve / filler_verse.size();
  while (count > 0) {
    // The minimum is taken in 64 bits, so a huge count is not cut short before the cast.
    std::size_t batch = static_cast<std::size_t>(std::min<std::uint64_t>(count, per_reserve));
    char* out = out_.reserve(batch * filler_verse.size());
    for (std::size_t i = 0; i < batch; ++i, out += filler_verse.size())
      std::memcpy(out, filler_verse.data(), filler_verse.size());
    out_.commit(out);
    count -= batch;
  }
}

void markup_writer::end_chapter() {
  if (heading_verse_open_) {
    heading_verse_open_ = false;
    close_empty_verse();
  }
  out_.write_raw("</CHAPTER>\r\n");
}

// Closes no chapter, so end_chapter must come first.
void markup_writer::end_document() {
  if (current_book_ != -1) out_.write_raw("</BOOK>\r\n");
  out_.write_raw("</BIBLE>\r\n");
}

}  // namespace zelbrim
