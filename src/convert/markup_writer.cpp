#include "convert/markup_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#endif

#include "convert/right_to_left.h"
#include "platform/byte_classes.h"

namespace zelbrim {

namespace {

// How the spacing rule sees a byte of verse text; `text_start` stands before the first byte.
enum verse_kind : std::uint8_t { text_start = 0, space_kind = 1, word_kind = 2, other_kind = 3 };

// The letters of ISO-8859-1 above 127: all of 0xC0 to 0xFF but the multiplication and division
// signs, and the feminine ordinal, micro sign and masculine ordinal.
constexpr bool latin_letter(unsigned char c) {
  return (c >= 0xC0 && c != 0xD7 && c != 0xF7) || c == 0xAA || c == 0xB5 || c == 0xBA;
}

constexpr bool word_char(unsigned char c, const run_options& options) {
  return (byte_classes[c] & (class_letter | class_digit)) || (options.hyphen_mode && c == '-') ||
         (options.latin_letters_mode && latin_letter(c));
}

constexpr verse_kind kind_of(unsigned char c, const run_options& options) {
  if (byte_classes[c] & class_space) return space_kind;
  return word_char(c, options) ? word_kind : other_kind;
}

}  // namespace

// What each byte of verse text writes, given the byte before it: a space when the spacing rule
// wants one, then the byte as written (itself, its escape, or its Hebrew letter). Indexed by the
// two bytes as one 16-bit load reads them, so one load and one lookup serve each byte. A NUL
// never reaches the writer (it ends the line), so previous byte 0 stands for the start of text.
struct markup_writer::verse_table {
  struct bytes_entry {
    char bytes[4];  // the last is never kept; four make one store
  };
  std::array<bytes_entry, 256 * 256> written;
  std::array<std::uint8_t, 256 * 256> length;

  static unsigned pair_index(unsigned previous, unsigned byte) {
    if constexpr (std::endian::native == std::endian::little)
      return byte << 8 | previous;
    else
      return previous << 8 | byte;
  }
  // The index of the byte at `at`, read together with the byte before it.
  static unsigned pair_index_at(const unsigned char* at) {
    std::uint16_t pair;
    std::memcpy(&pair, at - 1, 2);
    return pair;
  }

  explicit verse_table(const run_options& options) {
    verse_kind kinds[256];
    for (unsigned byte = 0; byte < 256; ++byte)
      kinds[byte] = kind_of(static_cast<unsigned char>(byte), options);
    kinds[0] = text_start;  // the start of the text
    for (unsigned byte = 0; byte < 256; ++byte) {
      unsigned char c = static_cast<unsigned char>(byte);
      verse_kind kind = byte == 0 ? other_kind : kinds[byte];
      // What the byte writes after each kind of byte.
      bytes_entry forms[4] = {};
      std::uint8_t form_lengths[4] = {};
      for (int previous = text_start; previous <= other_kind; ++previous) {
        char* out = forms[previous].bytes;
        std::uint8_t& count = form_lengths[previous];
        if (kind == space_kind) {
          out[count++] = ' ';  // every space character is written as one space, and only that
          continue;
        }
        // The first byte gets no space, nor a word character right after another.
        bool joined = previous == text_start || (kind == word_kind && previous == word_kind);
        if (!joined) out[count++] = ' ';
        if (c == '<' || c == '>') {
          out[count++] = '\\';
          out[count++] = static_cast<char>(c);
        } else {
          out[count++] = map_rtl_char(static_cast<char>(c), options.rtl_mode);
        }
      }
      for (unsigned previous = 0; previous < 256; ++previous) {
        unsigned index = pair_index(previous, byte);
        written[index] = forms[kinds[previous]];
        length[index] = form_lengths[kinds[previous]];
      }
    }
  }
};

namespace {

// Room past the written bytes that the wide stores may touch.
constexpr std::size_t store_slack = 64;
// Verse bytes per output reservation: each is written as at most three bytes.
constexpr std::size_t verse_chunk = (text_output::max_reserve - store_slack) / 3;

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#define ZELBRIM_SIXTEEN_AT_A_TIME 1

// Writes 16 bytes of verse text at once when they hold only letters, digits, SP, the hyphen and
// other plain marks, as almost all verse text does; false (nothing written) when one of them
// needs the byte-at-a-time table: a bracket or a space character other than SP. The bytes are
// written unchanged, each but a space with a space before it unless it continues a word.
// Reads `in[-1]` up to `in[30]`; stores reach 47 bytes past `out`.
bool write_sixteen(const unsigned char* in, char*& out, const run_options& options) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  auto in_range = [](__m128i v, char low, char count) {  // low <= v < low + count, unsigned
    __m128i offset = _mm_sub_epi8(v, _mm_set1_epi8(low));
    return _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(static_cast<char>(count - 1))), offset);
  };
  __m128i table_only = _mm_or_si128(in_range(bytes, 9, 5),
                                    _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('<')),
                                                 _mm_cmpeq_epi8(bytes, _mm_set1_epi8('>'))));
  if (_mm_movemask_epi8(table_only) != 0) return false;
  __m128i word = _mm_or_si128(in_range(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), 'a', 26),
                              in_range(bytes, '0', 10));
  if (options.hyphen_mode) word = _mm_or_si128(word, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('-')));
  if (options.latin_letters_mode) {
    auto equal = [&bytes](int c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(c))); };
    __m128i signs = _mm_or_si128(equal(0xD7), equal(0xF7));
    __m128i top = _mm_andnot_si128(signs, in_range(bytes, static_cast<char>(0xC0), 64));
    word = _mm_or_si128(word, _mm_or_si128(top, _mm_or_si128(equal(0xAA), _mm_or_si128(equal(0xB5), equal(0xBA)))));
  }
  unsigned words = static_cast<unsigned>(_mm_movemask_epi8(word));
  unsigned spaces = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
  unsigned previous_is_word = word_char(in[-1], options) ? 1u : 0u;
  unsigned joined = words & ((words << 1) | previous_is_word);
  unsigned spaced = ~(spaces | joined) & 0xFFFFu;

  char* o = out;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), bytes);
  while (spaced != 0) {
    // Each space put in moves the rest of the 16 bytes one further on.
    unsigned at = static_cast<unsigned>(std::countr_zero(spaced));
    spaced &= spaced - 1;
    o[at] = ' ';
    ++o;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + at),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at)));
  }
  out = o + 16;
  return true;
}
#endif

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
      verse_table_(std::make_unique<verse_table>(options)) {}

markup_writer::~markup_writer() = default;

bool markup_writer::is_word_char(char c) const {
  return word_char(static_cast<unsigned char>(c), options_);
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
  if (text.empty()) return;
  const verse_table& table = *verse_table_;
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = in + text.size();
  char* out = out_.reserve(4);
  auto write_byte = [&table, &out](unsigned index) {
    std::memcpy(out, table.written[index].bytes, 4);
    out += table.length[index];
  };
  write_byte(verse_table::pair_index(0, *in++));  // the first byte, after the start of the text
  while (in < end) {
    out_.commit(out);
    const auto* const stop = in + std::min(static_cast<std::size_t>(end - in), verse_chunk);
    out = out_.reserve(3 * verse_chunk + store_slack);
#ifdef ZELBRIM_SIXTEEN_AT_A_TIME
    // Hebrew letters come from the table, so right-to-left text takes it byte by byte.
    if (!options_.rtl_mode) {
      while (stop - in >= 31) {
        if (!write_sixteen(in, out, options_)) {
          for (const auto* next = in + 16; in < next; ++in) write_byte(verse_table::pair_index_at(in));
          continue;
        }
        in += 16;
      }
    }
#endif
    for (; stop - in >= 4; in += 4) {
      write_byte(verse_table::pair_index_at(in));
      write_byte(verse_table::pair_index_at(in + 1));
      write_byte(verse_table::pair_index_at(in + 2));
      write_byte(verse_table::pair_index_at(in + 3));
    }
    for (; in < stop; ++in) write_byte(verse_table::pair_index_at(in));
  }
  out_.commit(out);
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
