// The bytes that the text streams' rules act on, and an observer that is told where the rules
// hid something. A stream with no observer pays nothing for it; the checker observes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zelbrim {

// Dropped wherever it stands in a text stream.
inline constexpr char carriage_return = '\r';
// Ctrl-Z: ends a text stream for good; nothing after it is read.
inline constexpr char end_of_text = 26;
// A NUL ends the line it stands in; what follows it up to the line feed is left out.
inline constexpr char nul_byte = '\0';
// Kept by the streams as three bytes of the first line; named wherever that matters.
inline constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";

// The line feeds in [begin, end).
std::uint64_t count_line_feeds(const char* begin, const char* end);

enum class stream_event_kind {
  byte_order_mark,       // the file starts with a UTF-8 byte-order mark
  lone_carriage_return,  // a CR dropped before a byte other than a line feed
  nul,                   // a NUL that cuts its line: the first one of each line
  end_of_text,           // a Ctrl-Z; `count` bytes after it are never read. Told only once the
                         // stream's owner calls text_input::read_past_end.
  // Read as UTF-8 (option u), one event a line: after the rules above, when the line is decoded.
  unconvertible,  // characters that ISO-8859-1 lacks and that have no fixed form: `values`
  not_utf8,       // bytes of no valid UTF-8 sequence, kept as they are: `values`
};

// Where a rule acted: lines and offsets are those of the file as it is on disk, the first line
// being 1 and the first byte 0. Decoding tells the line only (offset 0): its bytes have been
// through the rules.
struct stream_event {
  stream_event_kind kind;
  std::uint64_t line;
  std::uint64_t offset;
  std::uint64_t count = 0;
  // unconvertible: the code points; not_utf8: the bytes. Each once, in the order of the line.
  std::span<const char32_t> values = {};
};

class stream_observer {
 public:
  virtual ~stream_observer() = default;
  // Each block as read, before the rules apply and without the bytes from a Ctrl-Z on: it
  // starts at `offset` in the file, on `line`. Comes before the block's events.
  virtual void on_block(const char* /*data*/, std::size_t /*size*/, std::uint64_t /*offset*/,
                        std::uint64_t /*line*/) {}
  // Events come in file order.
  virtual void on_event(const stream_event& event) = 0;
};

// Follows the bytes of one stream as read and tells an observer of the events in them.
class stream_watch {
 public:
  explicit stream_watch(stream_observer& observer) : observer_(observer) {}

  // A block as read; `size` stops before a Ctrl-Z, which `ends_stream` then says.
  void scan(const char* data, std::size_t size, bool ends_stream);
  // The bytes that came after the Ctrl-Z: tells the observer of it with their count.
  void report_end_of_text(std::uint64_t bytes_after);

 private:
  stream_observer& observer_;
  std::uint64_t line_ = 1;    // the line of the next byte
  std::uint64_t offset_ = 0;  // the file offset of the next byte
  bool cr_pending_ = false;   // the last block ended in a CR: the next byte tells what it was
  std::uint64_t cr_pending_line_ = 0;
  std::uint64_t last_nul_line_ = 0;
  unsigned char head_[3] = {};  // the file's first bytes, for the byte-order mark
};

}  // namespace zelbrim
