#include "convert/markup_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "convert/right_to_left.h"
#include "platform/byte_classes.h"

namespace zelbrim {

namespace {

using verse_byte = markup_writer::verse_byte;

// How the spacing rule sees a byte of verse text; `text_start` stands before the first byte.
enum verse_kind : std::uint8_t { text_start = 0, space_kind = 1, word_kind = 2, other_kind = 3 };

// Whether a space goes before a byte of kind `current` after one of kind `previous`, indexed by
// previous * 4 + current. A space character is itself written as one space and gets none;
// the first byte gets none; a word character after a word character gets none.
constexpr std::array<std::uint8_t, 16> space_before = {
    0, 0, 0, 0,  // after the start
    0, 0, 1, 1,  // after a space character
    0, 0, 0, 1,  // after a word character
    0, 0, 1, 1,  // after any other byte
};

constexpr bool word_char(unsigned char c, bool hyphen_mode) {
  return (byte_classes[c] & (class_letter | class_digit)) || (hyphen_mode && c == '-');
}

constexpr std::array<verse_byte, 256> make_verse_bytes(bool hyphen_mode, bool rtl_mode) {
  std::array<verse_byte, 256> table{};
  for (int i = 0; i < 256; ++i) {
    unsigned char c = static_cast<unsigned char>(i);
    verse_byte& entry = table[c];
    if (byte_classes[c] & class_space) {
      entry = {{' ', 0}, 1, space_kind};
    } else if (c == '<' || c == '>') {
      entry = {{'\\', static_cast<char>(c)}, 2, other_kind};
    } else {
      entry = {{map_rtl_char(static_cast<char>(c), rtl_mode), 0}, 1,
               word_char(c, hyphen_mode) ? word_kind : other_kind};
    }
  }
  return table;
}

// One table for each combination of the two flags: [hyphen_mode][rtl_mode].
constexpr std::array<std::array<std::array<verse_byte, 256>, 2>, 2> verse_tables = {{
    {{make_verse_bytes(false, false), make_verse_bytes(false, true)}},
    {{make_verse_bytes(true, false), make_verse_bytes(true, true)}},
}};

// Verse bytes per output reservation; each byte is written as at most three.
constexpr std::size_t verse_chunk = text_output::max_reserve / 3;

constexpr std::string_view filler_verse = "<VERSE></VERSE>\r\n\r\n";
constexpr std::string_view empty_verse_end = "</VERSE>\r\n\r\n";

// A name, a space and a chapter number of up to 11 characters with its sign.
constexpr std::size_t heading_capacity = max_name_length + 1 + 11;

std::string_view format_number(std::int32_t value, char (&digits)[12]) {
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  return {digits, static_cast<std::size_t>(result.ptr - digits)};
}

}  // namespace

markup_writer::markup_writer(text_output& out, const book_table& books, run_options options)
    : out_(out),
      books_(books),
      options_(options),
      verse_bytes_(verse_tables[options.hyphen_mode][options.rtl_mode].data()) {}

bool markup_writer::is_word_char(char c) const {
  return word_char(static_cast<unsigned char>(c), options_.hyphen_mode);
}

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
  const verse_byte* table = verse_bytes_;
  const char* in = text.data();
  const char* end = in + text.size();
  unsigned previous = text_start;
  while (in < end) {
    const char* stop = in + std::min(static_cast<std::size_t>(end - in), verse_chunk);
    char* out = out_.reserve(3 * verse_chunk);
    for (; in < stop; ++in) {
      const verse_byte& byte = table[static_cast<unsigned char>(*in)];
      // The space is stored unconditionally and kept only when the rule wants it.
      *out = ' ';
      out += space_before[previous * 4 + byte.kind];
      std::memcpy(out, byte.bytes, 2);
      out += byte.length;
      previous = byte.kind;
    }
    out_.commit(out);
  }
}

void markup_writer::close_verse() { out_.write_raw("</VERSE>\r\n"); }

void markup_writer::close_empty_verse() { out_.write_raw(empty_verse_end); }

void markup_writer::write_filler_verses(std::uint64_t count) {
  if (count == 0) return;
  open_verse();  // the first filler may claim the heading verse
  close_empty_verse();
  --count;
  constexpr std::size_t per_reserve = text_output::max_reserve / filler_verse.size();
  while (count > 0) {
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

void markup_writer::end_document() {
  if (current_book_ != -1) out_.write_raw("</BOOK>\r\n");
  out_.write_raw("</BIBLE>\r\n");
}

}  // namespace zelbrim
