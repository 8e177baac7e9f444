// The output text streams. Every line feed goes out as CR LF.
//
// Standard output behaves as a stream of 512-byte blocks: a block is due once it is full,
// and the last partial block at the end of the process. Due blocks are collected and written
// many at a time, but they always reach the sink before anything is written to standard error
// and at the end, so every observer (a shared `2>&1` file, a write error) sees what a
// block-at-a-time writer would give. On a character device nothing is held back at those
// points, nor before the program waits for more input.
//
// The first failed write ends the run with "Error writing output"; nothing is written after it.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/streams.h"

namespace zelbrim {

class text_output {
 public:
  // The largest count that `reserve` may be asked for.
  static constexpr std::size_t max_reserve = 32 * 1024;

  explicit text_output(byte_sink& sink);
  ~text_output();
  text_output(const text_output&) = delete;
  text_output& operator=(const text_output&) = delete;

  // Room for `count` (at most `max_reserve`) bytes that the caller writes as they are, with no
  // line feed among them; `commit` then says where the caller stopped.
  char* reserve(std::size_t count) {
    if (capacity - length_ < count) make_room();
    return buffer_ + length_;
  }
  void commit(char* end) { length_ = static_cast<std::size_t>(end - buffer_); }
  // Whether `reserve(count)` would return at once, without writing anything out; then the room
  // starts at `reserved()`.
  bool has_room(std::size_t count) const { return capacity - length_ >= count; }
  char* reserved() { return buffer_ + length_; }

  // Bytes that hold no line feed.
  void write_raw(std::string_view bytes) {
    // The common case inline and with nothing to save for a call; the rest out of line.
    if (capacity - length_ < bytes.size()) return write_long(bytes);
    std::memcpy(buffer_ + length_, bytes.data(), bytes.size());
    length_ += bytes.size();
  }
  // Any bytes; each line feed becomes CR LF.
  void write_text(std::string_view bytes);

  // Before a write to standard error: due blocks out; on a character device, everything.
  void sync_before_error_output();
  // Before the program waits for input: on a character device, everything out.
  void sync_before_input();
  // At the end of the process: everything out.
  void finish();

  bool failed() const { return failed_; }

 private:
  static constexpr std::size_t block_size = 512;        // the stream's unit of writing
  static constexpr std::size_t capacity = 256 * block_size;  // due blocks collected per write

  void make_room();
  // `write_raw` when the bytes do not fit in the room left.
  void write_long(std::string_view bytes);
  void write_out(std::size_t count);

  byte_sink& sink_;
  char* buffer_;
  std::size_t length_ = 0;
  bool failed_ = false;
};

// Standard error: unbuffered, each message in one write, after standard output is brought up
// to date. Its own write errors are ignored.
class error_output {
 public:
  error_output(byte_sink& sink, text_output& output) : sink_(sink), output_(output) {}

  // Writes the concatenation of `parts` as one message; each line feed becomes CR LF.
  void write(std::initializer_list<std::string_view> parts);
  // Writes a fixed message without bringing standard output up to date first.
  void write_unsynced(std::string_view text);

 private:
  // Messages to a sink that discards them, written nowhere, between two output updates.
  static constexpr int max_unsynced_messages = 64;

  byte_sink& sink_;
  text_output& output_;
  std::string message_;  // reused, so that a report costs no allocation once it has grown
  int unsynced_messages_ = 0;
};

}  // namespace zelbrim
