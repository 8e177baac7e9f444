// An input text stream: every CR byte is dropped wherever it stands, and the first byte 26
// (Ctrl-Z) ends the stream for good. Data is read in large blocks and handed out a line or a
// piece at a time, as spans into the stream's own buffer that stay valid until the next call.
// An observer, when there is one, sees every block as read and is told where these rules act:
// a CR before a byte other than a line feed, the first NUL of each line, and the Ctrl-Z.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "platform/stream_observer.h"
#include "platform/streams.h"

namespace zelbrim {

enum class read_status { ok, end, error };

// Finds the first line feed in [begin, end), or returns nullptr.
using line_feed_search = const char* (*)(const char* begin, const char* end);
// Finds the first byte above 127 in [begin, end), or returns end.
using high_byte_search = const char* (*)(const char* begin, const char* end);

class text_input {
 public:
  // `before_read` runs before every read from `source` that may wait for data; `observer`, when
  // given, sees every block read and where the rules act in it.
  explicit text_input(byte_source& source, std::function<void()> before_read = {},
                      stream_observer* observer = nullptr);

  // The next line without its line feed; the bytes after the last line feed form a last line
  // when there are any. Lines of any length are returned whole, but a NUL ends a line: what
  // follows it up to the line feed is left out. `error` when the source fails.
  read_status next_line(std::span<char>& line);

  // The next piece of at most `max_chars` characters: up to and including the first line feed,
  // or `max_chars` characters, or the rest of the data. A NUL ends the piece as it ends a line:
  // what follows it in the piece is left out.
  read_status next_piece(std::span<char>& piece, std::size_t max_chars);
  // Whether a line feed ended the last piece, NUL or not.
  bool piece_ended_line() const { return piece_ended_line_; }

  // Once the stream has ended at a Ctrl-Z, reads the rest of the source only to tell the
  // observer how many bytes the Ctrl-Z hides. False on a read error.
  bool read_past_end();

  // How much of `text`, the line or piece just handed out, is known to be ASCII, from the
  // last look-ahead: all of it when the look-ahead reached past it, else the bytes before the
  // byte above 127 that it found, or none. Inline: every line asks.
  std::size_t known_ascii(std::span<const char> text) const {
    if (text.data() + text.size() <= ascii_until_) return text.size();
    return ascii_until_ > text.data() ? static_cast<std::size_t>(ascii_until_ - text.data()) : 0;
  }
  // Looks through the data already read, from `from` (the end of the line or piece just
  // handed out) to the first byte above 127, so that a run of ASCII lines costs one vector scan
  // and then a comparison a line.
  void look_ahead(const char* from) { ascii_until_ = find_high_byte_(from, buffer_.get() + end_); }

 private:
  // `next_line` for every case: a NUL in the line, or a line not yet whole in the buffer.
  read_status next_line_in_general(std::span<char>& line);
  // Reads one more block; false once nothing more will come (end of data or an error).
  bool fill();
  std::span<char> take(std::size_t length);
  // Consumes `consumed` bytes and returns the first `length`, up to a NUL.
  std::span<char> take_line(std::size_t length, std::size_t consumed);
  std::size_t find_nul(std::size_t from) const;

  byte_source& source_;
  std::function<void()> before_read_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t begin_ = 0;    // first byte not yet handed out
  std::size_t scanned_ = 0;  // bytes before this one hold no line feed
  std::size_t end_ = 0;      // end of the data read so far
  std::size_t first_nul_ = 0;  // the first NUL at or after begin_, or end_ when there is none
  bool at_end_ = false;      // end of data or Ctrl-Z: nothing more will be read
  bool failed_ = false;
  bool piece_ended_line_ = false;
  line_feed_search find_line_feed_;  // chosen once from the CPU's features
  high_byte_search find_high_byte_;  // likewise
  // No byte above 127 from the start of the last look-ahead up to here, which holds one or is
  // the end of the data. Lines are asked about in order; a read, which may move the data, sets
  // it back to the start of the buffer.
  const char* ascii_until_;
  std::optional<stream_watch> watch_;  // only when observed
  bool ended_at_end_of_text_ = false;
  std::uint64_t hidden_ = 0;  // bytes read after the Ctrl-Z
};

}  // namespace zelbrim
