// Builds an imported book from the chapters, verses and text runs that a reader finds, by the
// rules every reader shares: numbers that go forward, an empty verse for a chapter without
// one, bridges and segments, spaces made one, control bytes as spaces, and a report of what
// the converter will make of each verse, at the source's line.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "import/import_diagnostics.h"
#include "import/import_settings.h"
#include "import/imported_book.h"
#include "text/utf8_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelbrim::import {

// The encoding of a source's bytes.
enum class source_encoding { utf8, latin1, cp1252 };

// A verse number as a source writes it: "4", "4a", "4-5", "4a-5b" (hyphen or en dash).
struct verse_number {
  std::int32_t first = 0;
  std::int32_t last = 0;  // the bridge's end, else first
  bool segment = false;   // a letter after the (first) number
};

// Reads `text` as a verse number; nothing when it is none.
std::optional<verse_number> parse_verse_number(std::string_view text);

// Reads `text` as a chapter number: digits only, at most 2147483647.
std::optional<std::int32_t> parse_number(std::string_view text);

// `text`, bytes of a Latin-1 or Windows-1252 source, in UTF-8; every byte is kept as a
// character, control bytes too.
std::string single_byte_to_utf8(std::string_view text, source_encoding encoding);

// Whether the UTF-8 sequence of `length` (2 to 4) bytes at `p` is a character of ISO-8859-1 or
// one with a fixed form; composed characters count as lacking, for the decoding to decide.
inline bool in_latin1_or_fixed(const unsigned char* p, std::size_t length) {
  if (length == 2) return p[0] < 0xC4 || fixed_form(static_cast<char32_t>((p[0] & 0x1F) << 6 | (p[1] & 0x3F)));
  if (length == 3)
    return fixed_form(static_cast<char32_t>((p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F))).has_value();
  return false;
}

// The length of the UTF-8 sequence at `p` (a byte above 127), or 0 when it is none. The
// two-byte letters and the three-byte punctuation (U+2000 to U+2FFF: quotes, dashes) that fill
// most texts are told here; the rest by the full decoding.
inline std::size_t utf8_length_at(const char* p, const char* end) {
  auto lead = static_cast<unsigned char>(p[0]);
  auto left = end - p;
  auto continuation = [p](int i) { return (static_cast<unsigned char>(p[i]) & 0xC0) == 0x80; };
  if (lead >= 0xC2 && lead <= 0xDF && left >= 2 && continuation(1)) return 2;
  if (lead == 0xE2 && left >= 3 && continuation(1) && continuation(2)) return 3;
  return utf8_sequence_length(reinterpret_cast<const unsigned char*>(p), static_cast<std::size_t>(left));
}

// Why a byte of a run was not copied as it stands.
enum class byte_problem { control, not_utf8 };

// Appends runs of text to a book's buffer with runs of space characters made one space, none
// at the start or the end of a piece, control bytes as spaces, and the bytes of a Latin-1 or
// Windows-1252 source as UTF-8.
class text_builder {
 public:
  // Starts a piece (a verse, a title) at the end of `out`.
  void start(std::string& out) {
    out_ = &out;
    piece_begin_ = decode_from_ = out.size();
    pending_space_ = false;
    high_ = lacking_ = false;
  }
  // Goes on with the piece after a space, as a new part to decode (a verse's next segment).
  void continue_piece() {
    decode_from_ = out_->size();
    pending_space_ = true;
    high_ = lacking_ = false;
  }
  // The bytes from `begin` up to `end` may be read around a run: the source's, and its padding.
  void set_readable(const char* begin, const char* end) {
    readable_begin_ = begin;
    readable_end_ = end;
  }
  // A space between what came and what comes, written only when both are there.
  void space() { pending_space_ = true; }
  // Appends the run [p, end); `problem(at, kind)` hears of each byte not copied as it stands.
  template <class Problem>
  void append(const char* p, const char* end, source_encoding encoding, Problem&& problem) {
    append_run<false>(p, end, encoding, problem);
  }
  // Appends the run from `p` up to the first backslash before `end`, found while copying; gives
  // where it stopped.
  template <class Problem>
  const char* append_to_marker(const char* p, const char* end, source_encoding encoding, Problem&& problem) {
    return append_run<true>(p, end, encoding, problem);
  }
  // Appends text that needs no looking at (a title taken into its verse).
  void append_plain(std::string_view text);
  // Opens a note's bracket; gives what close_bracket needs.
  std::size_t open_bracket();
  // Closes the bracket, or takes it back when nothing came after it.
  void close_bracket(std::size_t restore);
  // Whether the part since start or continue_piece holds a byte above 127.
  bool has_high() const { return high_; }
  // Whether that part may hold a character that ISO-8859-1 lacks and that has no fixed form
  // (false: it surely holds none), as seen while copying.
  bool may_lack_characters() const { return lacking_; }
  // Where that part begins in the buffer.
  std::size_t decode_from() const { return decode_from_; }
  std::size_t piece_begin() const { return piece_begin_; }
  // Whether nothing is in the piece yet.
  bool empty() const { return out_->size() == piece_begin_; }

 private:
  // A control byte is written as a space, one with a space copied before it (a run copies a
  // space that a byte above 127 follows, before that byte is known to be a control).
  void control_as_space() {
    if (out_->size() > piece_begin_ && out_->back() == ' ') out_->pop_back();
    pending_space_ = true;
  }
  // Appends from `p` to `end`, or `to_marker` to a backslash before it; gives where it stopped.
  template <bool to_marker, class Problem>
  const char* append_run(const char* p, const char* end, source_encoding encoding, Problem& problem);
  // The end of the run at `p` that is copied as it stands: bytes from 0x21 to 0x7E, single
  // spaces with such a byte or one above 0x7F after them (not at the end, nor `to_marker`
  // before a backslash, where it stops), and with `utf8` the UTF-8 characters other than the
  // C1 controls, which it notes in high_ and lacking_. `p` when the byte there is none of them.
  template <bool to_marker>
  const char* run_end(const char* p, const char* end, bool utf8);
  // Notes the UTF-8 character of `length` bytes at `p`.
  void note_character(const char* p, std::size_t length) {
    high_ = true;
    if (!lacking_ && length > 1) lacking_ = !in_latin1_or_fixed(reinterpret_cast<const unsigned char*>(p), length);
  }
  void flush_space() {
    if (after_bracket_) {
      after_bracket_ = false;
      pending_space_ = false;
      return;
    }
    if (pending_space_ && out_->size() != piece_begin_) out_->push_back(' ');
    pending_space_ = false;
  }
  // Where to copy from for a run at `p` (after `begin`, the first byte that may be read), as
  // flush_space would: a space due before it is the one that stands there, when one does.
  const char* copy_start(const char* p, const char* begin) {
    if (pending_space_ && !after_bracket_ && p > begin && p[-1] == ' ' && out_->size() != piece_begin_) {
      pending_space_ = false;
      return p - 1;
    }
    flush_space();
    return p;
  }
  std::string* out_ = nullptr;
  const char* readable_begin_ = nullptr;
  const char* readable_end_ = nullptr;
  std::size_t piece_begin_ = 0;
  std::size_t decode_from_ = 0;
  bool pending_space_ = false;
  bool high_ = false;
  bool lacking_ = false;
  bool after_bracket_ = false;   // no space right after "["
  bool bracket_pending_ = false;  // the space before the bracket, for taking it back
};

// Turns the places a reader gives the builder into the lines that diagnostics name: a USFM
// reader places each chapter and verse by its byte offset and counts line feeds only when a
// diagnostic needs a line.
class line_finder {
 public:
  virtual std::uint64_t line_at(std::uint64_t place) = 0;

 protected:
  ~line_finder() = default;
};

// One book at a time: a reader calls begin_book, then begin_chapter and begin_verse as their
// numbers come with the text between, then end_book.
class book_builder {
 public:
  // Without `lines` the places that a reader gives are lines.
  book_builder(const import_settings& settings, diagnostics::collector& out, line_finder* lines = nullptr)
      : settings_(settings), out_(out), lines_(lines) {}

  void begin_book(imported_book& book);
  // Chapter `digits` at `place`: false after an error, when the chapter's text is to be skipped.
  bool begin_chapter(std::string_view digits, std::uint64_t place);
  // Verse `digits` at `place`: false after an error, when the verse's text is to be skipped.
  bool begin_verse(std::string_view digits, std::uint64_t place);
  // Whether the book has a chapter and the chapter a verse open for text.
  bool in_chapter() const { return chapter_open_; }
  bool in_verse() const { return verse_open_; }
  // The verse lines of the chapter so far.
  std::size_t chapter_verses() const { return chapter_open_ ? book_->chapters.back().verse_count : 0; }
  // The open verse's text.
  text_builder& text() { return text_; }
  // Appends a run to the open verse; byte problems are reported at `line_of(at)`.
  template <class LineOf>
  void append(const char* p, const char* end, source_encoding encoding, LineOf&& line_of) {
    text_.append(p, end, encoding, byte_reporter(line_of));
  }
  // Appends to the open verse up to the first backslash before `end`; gives where it stopped.
  template <class LineOf>
  const char* append_to_marker(const char* p, const char* end, source_encoding encoding, LineOf&& line_of) {
    return text_.append_to_marker(p, end, encoding, byte_reporter(line_of));
  }
  // Ends the book.
  void end_book();
  // Reports a byte of the source that is no text at `line` (once a line).
  void report_byte(byte_problem kind, unsigned char byte, std::uint64_t line);

 private:
  // Ends the open verse, if any: its text decoded, what ISO-8859-1 lacks reported.
  void end_verse();
  void end_chapter();
  // A verse number other than the next one alone.
  bool begin_other_verse(std::string_view digits, std::uint64_t place);
  // Decodes the open verse's UTF-8 to list what ISO-8859-1 lacks (and to write it so).
  void decode_verse();
  // The empty verse that ends the bridge from `first`.
  void end_bridge(std::int32_t first);
  // A verse line: its number, where it is in the source, and its text, a span of the book's
  // buffer that holds the whole line ("4 text" and its line feed, or "5" alone).
  struct verse_line {
    std::int32_t number = 0;
    std::uint64_t place = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
  };

  // Writes the number of a verse line, whose text follows.
  void add_verse(std::int32_t number, std::uint64_t place);
  // Ends the last verse line.
  void end_line();
  // Reports at the line of `place`.
  void report(std::uint64_t place, diagnostic_kind kind, std::string message);
  template <class LineOf>
  auto byte_reporter(LineOf& line_of) {
    return [this, &line_of](const char* at, byte_problem kind) {
      report_byte(kind, static_cast<unsigned char>(*at), line_of(at));
    };
  }
  // Tells what the verse lacks (its findings) and whether it is empty.
  void tell_verse(std::int32_t number, bool empty);
  // Tells of the segment that no next segment joined.
  void tell_waiting_segment();

  const import_settings& settings_;
  diagnostics::collector& out_;
  line_finder* lines_;
  imported_book* book_ = nullptr;
  text_builder text_;
  bool chapter_open_ = false;
  bool verse_open_ = false;
  bool chapter_failed_ = false;       // the last \c was in error
  std::int32_t last_verse_ = 0;      // the last number written in the chapter
  bool last_was_segment_ = false;
  std::int32_t bridge_end_ = 0;       // a verse line of its own, after the open verse
  verse_line line_;                  // the last verse line
  std::uint64_t verse_place_ = 0;    // the open verse's first segment
  std::int32_t waiting_segment_ = 0;  // a segment's verse, told when no next segment joins it
  bool waiting_empty_ = false;
  std::uint64_t encoding_line_ = 0;  // the last line told of an encoding problem
  utf8_findings findings_;            // of the verse so far, its segments together
  std::string scratch_;              // a verse decoded only to see what it lacks
};

// Inlined into append: most runs are a few words, for which a call costs as much as the scan.
template <bool to_marker>
[[gnu::always_inline]] inline const char* text_builder::run_end(const char* p, const char* end, bool utf8) {
  const char* start = p;
  // At a byte above 127: past its character, or false where the run stops.
  auto take_character = [&] {
    std::size_t length = utf8 ? utf8_length_at(p, end) : 0;
    // U+0080 to U+009F are the C1 controls.
    if (length == 0 || (length == 2 && static_cast<unsigned char>(*p) == 0xC2 && static_cast<unsigned char>(p[1]) < 0xA0))
      return false;
    note_character(p, length);
    p += length;
    return true;
  };
#if defined(__SSE2__)
  // Sixteen bytes at a time, with the sixteen after them to see what follows a space, as far
  // as the bytes up to readable_end_ (at least `end`) let them be read; a byte above 127 stops
  // the vector only for its character to be looked at.
  const char* readable = readable_end_ < end ? end : readable_end_;
  auto room = static_cast<std::size_t>(readable - p);
  const char* vector_end = room > 16 ? p + std::min(room - 16, static_cast<std::size_t>(end - p)) : p;
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i one = _mm_set1_epi8(1);
  const __m128i above_space = _mm_set1_epi8(0x22);
  [[maybe_unused]] const __m128i backslash = _mm_set1_epi8('\\');
  while (p < vector_end) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    // Signed, one added: 0x7F and above, or 0x20 and below.
    __m128i not_plain = _mm_cmplt_epi8(_mm_add_epi8(bytes, one), above_space);
    // A space is copied when what follows it is above 0x20.
    __m128i next_low = _mm_cmpeq_epi8(_mm_min_epu8(next, space), next);
    __m128i copied_space = _mm_andnot_si128(next_low, _mm_cmpeq_epi8(bytes, space));
    __m128i stops = _mm_andnot_si128(copied_space, not_plain);
    if constexpr (to_marker) stops = _mm_or_si128(stops, _mm_cmpeq_epi8(bytes, backslash));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
    if (mask == 0) {
      p += 16;
      continue;
    }
    p += __builtin_ctz(mask);
    if (p >= end || static_cast<unsigned char>(*p) < 0x80 || !take_character()) break;
  }
  if (p > end) p = end;
#endif
  // The rest, or at once the byte that stopped the vector loop.
  while (p < end) {
    auto c = static_cast<unsigned char>(*p);
    if (c >= 0x80) {
      if (!take_character()) break;
      continue;
    }
    if (to_marker && c == '\\') break;
    if (c == ' ' ? p + 1 < end && static_cast<unsigned char>(p[1]) <= 0x20 : c <= 0x20 || c == 0x7F) break;
    ++p;
  }
  // A space at the end of the run is the next run's to join or to drop.
  if ((p == end || (to_marker && *p == '\\')) && p > start && p[-1] == ' ') --p;
  return p;
}

template <bool to_marker, class Problem>
const char* text_builder::append_run(const char* p, const char* end, source_encoding encoding, Problem& problem) {
  const char* const begin = readable_begin_ ? readable_begin_ : p;
  // 0: copied; 1: a space character; 2: a control byte; 3: above 127; 4: a backslash, where a
  // run to a marker ends.
  static constexpr auto attention = [] {
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 32; ++c) table[static_cast<std::size_t>(c)] = 2;
    for (unsigned char c : {'\t', '\n', '\v', '\f', '\r', ' '}) table[c] = 1;
    table[127] = 2;
    for (int c = 128; c < 256; ++c) table[static_cast<std::size_t>(c)] = 3;
    if (to_marker) table['\\'] = 4;
    return table;
  }();
  std::string& out = *out_;
  // Plain runs and the UTF-8 characters between them are copied as they stand in one append.
  const char* copy_from = nullptr;
  auto copy = [&] {
    if (copy_from) out.append(copy_from, static_cast<std::size_t>(p - copy_from));
    copy_from = nullptr;
  };
  const bool utf8 = encoding == source_encoding::utf8;
  while (p < end) {
    auto c = static_cast<unsigned char>(*p);
    std::uint8_t k = attention[c];
    if (k == 0 || (k == 3 && utf8)) {
      if (const char* stop = run_end<to_marker>(p, end, utf8); stop != p) {
        if (!copy_from) copy_from = copy_start(p, begin);
        p = stop;
        if constexpr (to_marker) {
          // Most runs end at the marker or at the line end or space before it.
          if (p < end && *p == '\\') break;
          if (end - p >= 2 && (*p == '\n' || *p == ' ') && p[1] == '\\') {
            copy();
            pending_space_ = true;
            ++p;
            break;
          }
        }
        continue;
      }
    }
    if (k == 1) {
      copy();
      pending_space_ = true;
      ++p;
      continue;
    }
    if (k == 2) {
      copy();
      problem(p, byte_problem::control);
      control_as_space();
      ++p;
      continue;
    }
    if (to_marker && k == 4) break;
    high_ = true;
    if (utf8) {
      // What the run copier leaves: a C1 control (U+0080 to U+009F), or a byte that is not UTF-8.
      if (c == 0xC2 && utf8_length_at(p, end) == 2) {
        copy();
        problem(p, byte_problem::control);
        control_as_space();
        p += 2;
        continue;
      }
      problem(p, byte_problem::not_utf8);
      if (!copy_from) copy_from = copy_start(p, begin);
      ++p;
      continue;
    }
    copy();
    // A single-byte source: its character in UTF-8.
    char32_t character = c;
    if (encoding == source_encoding::cp1252 && c < 0xA0) {
      static constexpr char16_t windows_1252[32] = {
          0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
          0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
          0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
      character = windows_1252[c - 0x80];
      if (character == 0) character = c;
    }
    ++p;
    if (character < 0xA0) {
      problem(p - 1, byte_problem::control);
      control_as_space();
      continue;
    }
    flush_space();
    if (!lacking_ && character >= 0x100 && !fixed_form(character)) lacking_ = true;
    if (character < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (character >> 6)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (character >> 12)));
      out.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
    }
    out.push_back(static_cast<char>(0x80 | (character & 0x3F)));
  }
  copy();
  return p;
}

}  // namespace zelbrim::import
