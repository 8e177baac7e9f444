// The letters of a text read as UTF-8, counted by script: those ISO-8859-1 holds, and those
// of the scripts it cannot hold, which zelbrim writes as "?".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/stream_observer.h"
#include "text/script_census.h"

namespace zelbrim::check {

// Passes every block and event on to `next`, counting the letters of each block as it goes.
class script_share final : public stream_observer {
 public:
  explicit script_share(stream_observer& next) : next_(next) {}

  void on_block(const char* data, std::size_t size, std::uint64_t offset, std::uint64_t line) override;
  void on_event(const stream_event& event) override { next_.on_event(event); }

  // The counts, for the decision whether the document would be mostly "?".
  script_census census() const;
  // The letters that ISO-8859-1 holds, ASCII ones included.
  std::uint64_t latin1_letters() const { return latin1_letters_; }
  // True once a byte above 127 was seen.
  bool any_high_byte() const { return any_high_byte_; }
  // The letters of `which`.
  std::uint64_t letters(script which) const { return letters_[static_cast<std::size_t>(which)]; }
  // The line of the first letter of `which`, 0 for none.
  std::uint64_t first_line(script which) const { return first_line_[static_cast<std::size_t>(which)]; }

 private:
  // Counts the letters of the ASCII bytes from `i` on and returns the end of them: `size`, or
  // the first byte above 127.
  std::size_t skip_ascii(const char* data, std::size_t i, std::size_t size);
  // A character of the file; `line` gives its line.
  template <typename line_of>
  void count(char32_t code, line_of line);

  stream_observer& next_;
  script_census beyond_;  // the letters beyond ISO-8859-1; those it holds are counted apart
  std::uint64_t latin1_letters_ = 0;
  bool any_high_byte_ = false;
  std::array<std::uint64_t, script_count> letters_{};
  std::array<std::uint64_t, script_count> first_line_{};
  // A sequence that the last block cut short.
  unsigned char pending_[4] = {};
  std::uint8_t pending_size_ = 0;
};

}  // namespace zelbrim::check
