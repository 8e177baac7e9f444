// Builds an imported book from the chapters, verses and text runs that a reader finds, by the
// rules every reader shares: numbers that go forward, an empty verse for a chapter without
// one, bridges and segments, spaces made one, control bytes as spaces, and a report of what
// the converter will make of each verse, at the source's line.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "import/import_diagnostics.h"
#include "import/import_settings.h"
#include "import/imported_book.h"
#include "text/utf8_text.h"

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

// The end of the run at `p` that is copied as it stands: bytes from 0x21 to 0x7E, and single
// spaces with such a byte or one above 0x7F after them, not at the end. `p` is such a byte.
// The bytes up to `readable` (at least `end`) may be read, to look at 16 at a time.
const char* plain_run_end(const char* p, const char* end, const char* readable);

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
  // The bytes up to `end` may be read past the end of a run: the source has padding.
  void set_readable_end(const char* end) { readable_end_ = end; }
  // A space between what came and what comes, written only when both are there.
  void space() { pending_space_ = true; }
  // Appends the run [p, end); `problem(at, kind)` hears of each byte not copied as it stands.
  template <class Problem>
  void append(const char* p, const char* end, source_encoding encoding, Problem&& problem);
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
  void flush_space() {
    if (after_bracket_) {
      after_bracket_ = false;
      pending_space_ = false;
      return;
    }
    if (pending_space_ && out_->size() != piece_begin_) out_->push_back(' ');
    pending_space_ = false;
  }
  std::string* out_ = nullptr;
  const char* readable_end_ = nullptr;
  std::size_t piece_begin_ = 0;
  std::size_t decode_from_ = 0;
  bool pending_space_ = false;
  bool high_ = false;
  bool lacking_ = false;
  bool after_bracket_ = false;   // no space right after "["
  bool bracket_pending_ = false;  // the space before the bracket, for taking it back
};

// One book at a time: a reader calls begin_book, then begin_chapter and begin_verse as their
// numbers come with the text between, then end_book.
class book_builder {
 public:
  book_builder(const import_settings& settings, diagnostics::collector& out) : settings_(settings), out_(out) {}

  void begin_book(imported_book& book);
  // Chapter `digits` at `line`: false after an error, when the chapter's text is to be skipped.
  bool begin_chapter(std::string_view digits, std::uint64_t line);
  // Verse `digits` at `line`: false after an error, when the verse's text is to be skipped.
  bool begin_verse(std::string_view digits, std::uint64_t line);
  // Whether the book has a chapter and the chapter a verse open for text.
  bool in_chapter() const { return chapter_open_; }
  bool in_verse() const { return verse_open_; }
  // The verses of the chapter so far.
  std::size_t chapter_verses() const;
  // The open verse's text.
  text_builder& text() { return text_; }
  // Appends a run to the open verse; byte problems are reported at `line_of(at)`.
  template <class LineOf>
  void append(const char* p, const char* end, source_encoding encoding, LineOf&& line_of);
  // Ends the open verse, if any: its text decoded, what ISO-8859-1 lacks reported.
  void end_verse();
  // Ends the book.
  void end_book();
  // Reports a byte of the source that is no text at `line` (once a line).
  void report_byte(byte_problem kind, unsigned char byte, std::uint64_t line);

 private:
  void end_chapter();
  // Writes the number of a verse line, whose text follows.
  void add_verse(std::int32_t number, std::uint64_t line);
  // Ends the last verse line.
  void end_line();
  // Tells what the verse lacks (its findings) and whether it is empty.
  void tell_verse(std::int32_t number, bool empty);
  // Tells of the segment that no next segment joined.
  void tell_waiting_segment();
  void report(std::uint64_t line, diagnostic_kind kind, std::string message);

  const import_settings& settings_;
  diagnostics::collector& out_;
  imported_book* book_ = nullptr;
  text_builder text_;
  bool chapter_open_ = false;
  bool verse_open_ = false;
  bool chapter_failed_ = false;       // the last \c was in error
  std::int32_t last_verse_ = 0;      // the last number written in the chapter
  bool last_was_segment_ = false;
  std::int32_t bridge_end_ = 0;       // a verse line of its own, after the open verse
  std::uint64_t verse_line_ = 0;
  std::int32_t waiting_segment_ = 0;  // a segment's verse, told when no next segment joins it
  bool waiting_empty_ = false;
  std::uint64_t encoding_line_ = 0;  // the last line told of an encoding problem
  utf8_findings findings_;            // of the verse so far, its segments together
  std::string scratch_;              // a verse decoded only to see what it lacks
};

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

template <class Problem>
void text_builder::append(const char* p, const char* end, source_encoding encoding, Problem&& problem) {
  // 0: copied; 1: a space character; 2: a control byte; 3: above 127.
  static constexpr auto attention = [] {
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 32; ++c) table[static_cast<std::size_t>(c)] = 2;
    for (unsigned char c : {'\t', '\n', '\v', '\f', '\r', ' '}) table[c] = 1;
    table[127] = 2;
    for (int c = 128; c < 256; ++c) table[static_cast<std::size_t>(c)] = 3;
    return table;
  }();
  std::string& out = *out_;
  // Plain runs and the UTF-8 characters between them are copied as they stand in one append.
  const char* copy_from = nullptr;
  auto copy = [&] {
    if (copy_from) out.append(copy_from, static_cast<std::size_t>(p - copy_from));
    copy_from = nullptr;
  };
  while (p < end) {
    auto c = static_cast<unsigned char>(*p);
    std::uint8_t k = attention[c];
    if (k == 0) {
      if (!copy_from) {
        flush_space();
        copy_from = p;
      }
      p = plain_run_end(p, end, readable_end_);
      continue;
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
    high_ = true;
    if (encoding == source_encoding::utf8) {
      std::size_t length = utf8_length_at(p, end);
      // U+0080 to U+009F are the C1 controls.
      if (length == 2 && c == 0xC2 && static_cast<unsigned char>(p[1]) < 0xA0) {
        copy();
        problem(p, byte_problem::control);
        control_as_space();
        p += 2;
        continue;
      }
      if (length == 0) {
        problem(p, byte_problem::not_utf8);
        length = 1;
      } else if (!lacking_ && length > 1) {
        lacking_ = !in_latin1_or_fixed(reinterpret_cast<const unsigned char*>(p), length);
      }
      if (!copy_from) {
        flush_space();
        copy_from = p;
      }
      p += length;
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
}

template <class LineOf>
void book_builder::append(const char* p, const char* end, source_encoding encoding, LineOf&& line_of) {
  text_.append(p, end, encoding, [&](const char* at, byte_problem kind) {
    report_byte(kind, static_cast<unsigned char>(*at), line_of(at));
  });
}

}  // namespace zelbrim::import
