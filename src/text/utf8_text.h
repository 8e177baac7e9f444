// Texts and books files read as UTF-8 (option u): each line, after the stream's rules, is
// decoded into the ISO-8859-1 bytes that the rest of the program reads. U+0080 to U+00FF are
// their own bytes; a combining mark after an ASCII letter composes with it where ISO-8859-1
// has the letter; a few common characters that it lacks take a fixed form; every other
// character becomes "?" and a byte of no valid sequence stays as it is, and both are told to
// an observer, a line at a time. The converter and the checker decode by this same code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "books/book_table.h"
#include "platform/stream_observer.h"
#include "platform/text_input.h"
#include "text/script_census.h"

namespace zelbrim {

class utf8_findings;

// What one UTF-8 sequence at a position is: the character it encodes, or how it fails.
struct utf8_sequence {
  enum class status : std::uint8_t {
    valid,      // `code` in `length` bytes
    invalid,    // no character: `length` bytes (at least 1) began one before it broke off
    cut_short,  // every one of the `length` bytes there fits, but more are needed
  };
  char32_t code;  // the character, when valid
  std::uint8_t length;
  status state;
};

// The UTF-8 sequence at `p`, among the `available` bytes there (at least 1). An ASCII byte is
// the character it stands for. A continuation byte, an overlong form, a surrogate and a value
// beyond U+10FFFF are no character. The one rule of UTF-8 validity: every decoder uses it.
utf8_sequence decode_utf8_sequence(const unsigned char* p, std::size_t available);

// The length of the valid UTF-8 multi-byte sequence at `p` among the `available` bytes there;
// 0 when there is none (an ASCII byte or a byte that starts no valid sequence).
inline std::size_t utf8_sequence_length(const unsigned char* p, std::size_t available) {
  if (p[0] < 0xC2) return 0;  // ASCII, nearly always, and bytes that start no sequence
  utf8_sequence sequence = decode_utf8_sequence(p, available);
  return sequence.state == utf8_sequence::status::valid ? sequence.length : 0;
}

// Appends `character` (up to U+10FFFF) to `out` in UTF-8.
void append_utf8(std::string& out, char32_t character);

// Written for a character that ISO-8859-1 lacks and that has no fixed form.
inline constexpr char unconvertible_mark = '?';

// The fixed form of a character that ISO-8859-1 lacks: an empty form drops it; nothing when
// the character has none.
std::optional<std::string_view> fixed_form(char32_t character);

// Decodes the UTF-8 text [text, text + size) in place as a line is decoded, but keeps every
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
  utf8_input(text_input& input, stream_observer& observer);
  ~utf8_input();

  // As text_input::next_line, decoded. Inline: every line comes here.
  read_status next_line(std::span<char>& line) {
    read_status status = input_.next_line(line);
    if (status != read_status::ok) return status;
    std::uint64_t number = line_++;
    std::size_t ascii = input_.known_ascii(line);
    if (ascii != line.size())
      line = decode(line, ascii, number);
    else if (keep_undecoded_)
      undecoded_ = {};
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
  const script_census& census() const;
  // The last piece as it stands in the file and in its matching form, without the byte-order
  // marks at its start, when decoding changed it; valid until the next call.
  std::optional<zelbrim::piece_forms> piece_forms() const {
    if (!piece_decoded_) return std::nullopt;
    return zelbrim::piece_forms{{file_form_.data(), file_form_.size()}, {matching_form_.data(), matching_form_.size()}};
  }
  // From now on keeps each line or piece as it was before decoding, for undecoded().
  void keep_undecoded() { keep_undecoded_ = true; }
  // The last line or piece handed on, before decoding, and what it was decoded into (a view of
  // the stream's buffer); both empty when it was ASCII and so is handed on as it stands.
  std::string_view undecoded() const { return undecoded_; }
  std::string_view decoded() const { return undecoded_.empty() ? std::string_view() : decoded_view_; }
  // What `part`, a view of the last line or piece handed on, was decoded from: the bytes before
  // and after it there, digits and spaces, stand the same way before decoding. Nothing when the
  // line was ASCII, `part` is of another line, or decoding changed the bytes around it.
  std::optional<std::string_view> undecoded_of(std::string_view part) const;

 private:
  // Keeps `text` as it stands, and its matching form, before it is decoded in place.
  void keep_forms(std::span<const char> text, std::size_t first_high);
  // `text` decoded from `first_high` on (the bytes before it are ASCII), its findings told as
  // those of `line`; when it held no byte above 127, the stream then looks ahead for the next.
  std::span<char> decode(std::span<char> text, std::size_t first_high, std::uint64_t line);

  text_input& input_;
  stream_observer& observer_;
  std::unique_ptr<utf8_findings> findings_;  // of the line being decoded, and the census of all
  std::uint64_t line_ = 1;  // the line on disk of the next line or piece
  // Reused: the last line or piece whose forms were asked for, undecoded and matching.
  std::vector<char> file_form_;
  std::vector<char> matching_form_;
  std::vector<char> decoded_;  // the decoded line or piece
  bool piece_decoded_ = false;
  std::uint64_t decoded_lines_ = 0;
  bool keep_undecoded_ = false;
  std::string_view undecoded_;     // the last decoded line or piece in the stream's buffer
  std::string_view decoded_view_;  // what it was decoded into
};

// read_with_encoding's UTF-8 branch.
template <typename Observer, typename Read>
[[gnu::noinline]] auto read_as_utf8(text_input& input, Observer& make_observer, Read& read) {
  decltype(auto) observer = make_observer();
  utf8_input decoded(input, observer);
  return read(decoded);
}

// Calls `read` with `input` as it is, or, when `utf8`, with `input` read as UTF-8 and told to
// the stream_observer that `make_observer` returns, made only then (an object or a reference);
// returns what `read` returns. The one place where a program chooses between the two. The UTF-8
// reading is a function of its own, so that a caller's plain loop is not compiled together with
// the decoding one.
template <typename Observer, typename Read>
auto read_with_encoding(text_input& input, bool utf8, Observer&& make_observer, Read&& read) {
  if (utf8) return read_as_utf8(input, make_observer, read);
  return read(input);
}

}  // namespace zelbrim
