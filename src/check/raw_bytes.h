// What the text stream hides, as the checker reports it: what the stream's rules acted on (a
// lone CR, a NUL, a Ctrl-Z, a byte-order mark), which the stream tells as it reads, and what
// the stream cannot know, the first UTF-8 sequence; or, for a file read as UTF-8, what its
// decoding could not decode, which it tells as it decodes each line. Findings wait until the
// reader reaches their line, so that each line's come before what the reader makes of it.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "diagnostics/collector.h"
#include "platform/stream_observer.h"

namespace zelbrim {
struct utf8_sequence;
}

namespace zelbrim::check {

enum class raw_kind {
  byte_order_mark,  // a UTF-8 byte-order mark at the start of the file
  utf8,             // the first UTF-8 multi-byte sequence (the mark aside)
  windows_1252,     // the first byte 0x80 to 0x9F outside a UTF-8 sequence
  lone_cr,          // the first CR followed by a byte other than LF
  nul,              // a NUL: one observation per line
  ctrl_z,           // a Ctrl-Z with bytes after it
  not_utf8,         // read as UTF-8: bytes of a line that are no part of a valid sequence
  unconvertible,    // read as UTF-8: characters of a line that ISO-8859-1 lacks, without a fixed form
};

struct raw_observation {
  std::uint64_t line;
  raw_kind kind;
  std::uint64_t offset = 0;       // in the file, to keep the findings of a line in order
  std::uint64_t bytes_after = 0;  // ctrl_z: the bytes after it, not read by the stream
  std::vector<char32_t> values = {};  // not_utf8: the bytes; unconvertible: the characters
};

class raw_findings final : public stream_observer {
 public:
  // `utf8`: the file is read as UTF-8, so that a byte-order mark and UTF-8 sequences are no
  // finding, and the decoding tells what it could not decode.
  explicit raw_findings(bool utf8 = false) : utf8_(utf8) {}

  void on_block(const char* data, std::size_t size, std::uint64_t offset, std::uint64_t line) override;
  void on_event(const stream_event& event) override;

  // The next finding at or before `line`, in file order; false when there is none.
  bool next_until(std::uint64_t line, raw_observation& observation);
  // True when the file's last line has no line end and no Ctrl-Z ended the file: it may have
  // been cut short.
  bool ends_inside_line() const { return any_byte_ && !ctrl_z_ && last_byte_ != '\n' && last_byte_ != '\r'; }
  // True once a byte above 127 was seen in a file not read as UTF-8.
  bool any_high_byte() const { return high_byte_; }

 private:
  bool utf8_;
  std::deque<raw_observation> from_stream_;
  std::deque<raw_observation> from_bytes_;
  std::deque<raw_observation> from_decoding_;  // in line order, each after its line's others
  bool lone_cr_found_ = false;
  bool utf8_found_ = false;
  bool windows_1252_found_ = false;
  bool any_byte_ = false;
  bool ctrl_z_ = false;
  bool high_byte_ = false;
  char last_byte_ = '\n';
  // A multi-byte sequence that the last block cut short: its bytes so far and where its lead
  // byte stands.
  unsigned char pending_[3] = {};
  std::uint8_t pending_size_ = 0;
  std::uint64_t pending_offset_ = 0;

  // The sequence or byte at `offset`, of `sequence`'s length, seen; `line_at` gives its line.
  template <typename line_of>
  void on_sequence(const utf8_sequence& sequence, unsigned char lead, std::uint64_t offset, line_of line_at);
};

// Reports the findings of `raw` at or before `line` as diagnostics of `file`.
void report_raw_until(raw_findings& raw, diagnostics::collector& out, std::string_view file, std::uint64_t line);

}  // namespace zelbrim::check
