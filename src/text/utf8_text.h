// Texts and books files read as UTF-8 (option u): each line, after the stream's rules, is
// decoded into the ISO-8859-1 bytes that the rest of the program reads. U+0080 to U+00FF are
// their own bytes; a combining mark after an ASCII letter composes with it where ISO-8859-1
// has the letter; a few common characters that it lacks take a fixed form; every other
// character becomes "?" and a byte of no valid sequence stays as it is, and both are told to
// an observer, a line at a time. The converter and the checker decode by this same code.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/stream_observer.h"
#include "platform/text_input.h"

namespace zelbrim {

// The length of the valid UTF-8 multi-byte sequence at `p` among the `available` bytes there;
// 0 when there is none (an ASCII byte, a continuation byte, a lead byte without its
// continuation, an overlong form, a surrogate, beyond U+10FFFF).
std::size_t utf8_sequence_length(const unsigned char* p, std::size_t available);

// Written for a character that ISO-8859-1 lacks and that has no fixed form.
inline constexpr char unconvertible_mark = '?';

// The fixed form of a character that ISO-8859-1 lacks: an empty form drops it; nothing when
// the character has none.
std::optional<std::string_view> fixed_form(char32_t character);

// What decoding found in one line: the characters written as "?" and the bytes kept as they
// are, each once, in the order of their first appearance.
class utf8_findings {
 public:
  // Forgets everything, for the next line.
  void clear();
  // Whether the line so far has neither.
  bool empty() const { return unconvertible_.empty() && invalid_bytes_.empty(); }
  // Adds a character written as "?", unless it is there already.
  void add_unconvertible(char32_t character);
  // Adds a byte kept as it is, unless it is there already.
  void add_invalid_byte(unsigned char byte);
  // The characters, as code points.
  std::span<const char32_t> unconvertible() const { return unconvertible_; }
  // The bytes, as values 128 to 255.
  std::span<const char32_t> invalid_bytes() const { return invalid_bytes_; }

 private:
  // Past this many characters a set answers whether one is new; below it the list does.
  static constexpr std::size_t list_search_limit = 16;

  std::vector<char32_t> unconvertible_;
  std::unordered_set<char32_t> unconvertible_seen_;
  std::vector<char32_t> invalid_bytes_;
  std::bitset<256> invalid_seen_;
};

// Decodes the UTF-8 text [text, text + size) in place into ISO-8859-1 bytes (no form is longer
// than its sequence) and returns their count. The bytes before `first_high` are ASCII, and
// stay. `findings` gathers what could not be decoded; it is not cleared first.
std::size_t decode_utf8(char* text, std::size_t size, std::size_t first_high, utf8_findings& findings);

// A text stream read as UTF-8: the lines and pieces of `input`, decoded in the stream's own
// buffer. An ASCII line is handed on as it stands, after one comparison. `observer` is told of
// each line with unconvertible characters or bytes that are not UTF-8 (on_event only), with
// the line's number on disk.
class utf8_input {
 public:
  // Reads `input`, which has handed out nothing yet, and tells `observer`.
  utf8_input(text_input& input, stream_observer& observer) : input_(input), observer_(observer) {}

  // As text_input::next_line, decoded. Inline: every line comes here.
  read_status next_line(std::span<char>& line) {
    read_status status = input_.next_line(line);
    if (status != read_status::ok) return status;
    std::uint64_t number = line_++;
    std::size_t ascii = input_.known_ascii(line);
    if (ascii != line.size())
      line = decode(line, ascii, number);
    else if (keep_undecoded_)
      undecoded_.clear();
    return status;
  }
  // As text_input::next_piece; `max_chars` counts the bytes before decoding.
  read_status next_piece(std::span<char>& piece, std::size_t max_chars);
  // Whether a line feed ended the last piece.
  bool piece_ended_line() const { return input_.piece_ended_line(); }
  // From now on keeps each line or piece as it was before decoding, for undecoded().
  void keep_undecoded() { keep_undecoded_ = true; }
  // The last line or piece handed on, before decoding, and what it was decoded into (a view of
  // the stream's buffer); both empty when it was ASCII and so is handed on as it stands.
  std::string_view undecoded() const { return undecoded_; }
  std::string_view decoded() const { return undecoded_.empty() ? std::string_view() : decoded_; }
  // What `part`, a view of the last line or piece handed on, was decoded from: the bytes before
  // and after it there, digits and spaces, stand the same way before decoding. Nothing when the
  // line was ASCII, `part` is of another line, or decoding changed the bytes around it.
  std::optional<std::string_view> undecoded_of(std::string_view part) const;

 private:
  // `text` decoded from `first_high` on (the bytes before it are ASCII), its findings told as
  // those of `line`; then the stream looks ahead for the next byte above 127.
  std::span<char> decode(std::span<char> text, std::size_t first_high, std::uint64_t line);

  text_input& input_;
  stream_observer& observer_;
  utf8_findings findings_;
  std::uint64_t line_ = 1;  // the line on disk of the next line or piece
  bool keep_undecoded_ = false;
  std::string undecoded_;
  std::string_view decoded_;
};

}  // namespace zelbrim
