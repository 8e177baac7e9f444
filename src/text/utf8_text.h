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
#include <string_view>
#include <unordered_set>
#include <vector>

#include "books/book_table.h"
#include "platform/stream_observer.h"
#include "platform/text_input.h"
#include "text/script_census.h"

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
  // Every character written as "?", by script, over all lines: clear() leaves it.
  script_census census;
  // Whether the line held a byte above 127: its caller may have known only part of it to be ASCII.
  bool above_ascii = false;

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

// decode_utf8 from [text, text + size) into `decoded`, which has room for `size` bytes and is
// apart from the text, and returns the decoded length: the same bytes and findings, with the
// letters of U+0080 to U+00FF decoded by vector steps (32 bytes with AVX2, else 16).
std::size_t decode_utf8_into(const char* text, std::size_t size, std::size_t first_high, char* decoded,
                             utf8_findings& findings);

// Decodes the UTF-8 text [text, text + size) in place as decode_utf8 does, but keeps every
// character that ISO-8859-1 lacks, and every byte that is not UTF-8, as it stands, and returns
// the new length: the form in which book names are matched, where the fixed forms and the
// composed letters make one name of two spellings, and names in other scripts stay apart.
std::size_t matching_form(char* text, std::size_t size);

// A line of a text read as UTF-8 as it stands in the file and in its matching form.
struct line_forms {
  std::span<char> as_in_file;
  std::span<char> matching;
};

// A text stream read as UTF-8: the lines and pieces of `input`, decoded into a buffer of its
// own. An ASCII line is handed on as it stands, after one comparison. `observer` is told of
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
    if (ascii != line.size()) line = decode(line, ascii, number);
    return status;
  }
  // As next_line, and the line as it stands in the file and in its matching form, valid until
  // the next call; byte-order marks at the start, which decoding drops, are not in them either.
  // For the lines where a heading may stand.
  read_status next_line_forms(std::span<char>& line, line_forms& forms);
  // As text_input::next_piece; `max_chars` counts the bytes before decoding.
  read_status next_piece(std::span<char>& piece, std::size_t max_chars);
  // Whether a line feed ended the last piece.
  bool piece_ended_line() const { return input_.piece_ended_line(); }
  // The lines and pieces so far that held bytes above 127.
  std::uint64_t decoded_lines() const { return decoded_lines_; }
  // The characters written as "?" so far, and the ISO-8859-1 letters of the lines that held
  // bytes above 127 (every byte of a line with no "?" counts as a letter).
  const script_census& census() const { return findings_.census; }
  // The last piece as it stands in the file and in its matching form, without the byte-order
  // marks at its start, when decoding changed it; valid until the next call.
  std::optional<zelbrim::piece_forms> piece_forms() const {
    if (!piece_decoded_) return std::nullopt;
    return zelbrim::piece_forms{{file_form_.data(), file_form_.size()}, {matching_form_.data(), matching_form_.size()}};
  }

 private:
  // Keeps `text` as it stands, and its matching form, before it is decoded in place.
  void keep_forms(std::span<const char> text, std::size_t first_high);
  // `text` decoded from `first_high` on (the bytes before it are ASCII), its findings told as
  // those of `line`; when it held no byte above 127, the stream then looks ahead for the next.
  std::span<char> decode(std::span<char> text, std::size_t first_high, std::uint64_t line);

  text_input& input_;
  stream_observer& observer_;
  utf8_findings findings_;
  std::uint64_t line_ = 1;  // the line on disk of the next line or piece
  // Reused: the last line or piece whose forms were asked for, undecoded and matching.
  std::vector<char> file_form_;
  std::vector<char> matching_form_;
  std::vector<char> decoded_;  // the decoded line or piece
  bool piece_decoded_ = false;
  std::uint64_t decoded_lines_ = 0;
};

}  // namespace zelbrim
