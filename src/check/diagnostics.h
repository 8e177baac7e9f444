// The checker's findings: one line each, "FILE:LINE: error: MESSAGE [TAG]", in reading order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/streams.h"

namespace zelbrim::check {

enum class severity { error, warning };

// Thrown when a write of the diagnostics fails: nobody sees what follows, so the run ends.
struct write_failure {};

// Collects diagnostics into blocks for `out` and counts them.
class diagnostics {
 public:
  explicit diagnostics(byte_sink* out);
  diagnostics(const diagnostics&) = delete;
  diagnostics& operator=(const diagnostics&) = delete;

  void report(std::string_view file, std::uint64_t line, severity level, std::string_view message,
              std::string_view tag);
  // Marks the place where a diagnostic of an earlier line may still be put, before those
  // reported after it, so that the output keeps to reading order. The diagnostics after the
  // mark are held back, up to a bound; past it they are written and the mark is dropped.
  void mark();
  // Reports at the mark when there is one, else at the end; drops the mark.
  void report_at_mark(std::string_view file, std::uint64_t line, severity level,
                      std::string_view message, std::string_view tag);
  // Drops the mark: nothing will be put there.
  void drop_mark() { mark_ = no_mark; }
  // Writes what is held back and drops the mark; throws write_failure when a write fails.
  void flush();

  std::uint64_t errors() const { return errors_; }
  std::uint64_t warnings() const { return warnings_; }

 private:
  static constexpr std::size_t no_mark = SIZE_MAX;

  void count(severity level);
  // Keeps what is before the mark from growing without bound.
  void write_some();

  byte_sink* out_;  // nothing: the diagnostics are only counted
  std::string pending_;
  std::size_t mark_ = no_mark;  // offset in pending_
  std::uint64_t errors_ = 0;
  std::uint64_t warnings_ = 0;
};

// Input text made fit for one diagnostic line: at most max_quoted bytes, cut where no UTF-8
// sequence is split, "..." after a cut, made printable, in double quotes.
std::string quote(std::string_view text);
inline constexpr std::size_t max_quoted = 60;

// The text with every byte a terminal may take as a control (below 32, 127, 0x80 to 0x9F) as
// \xNN, whole; a UTF-8 sequence that holds such a byte is escaped as a whole.
std::string printable(std::string_view text);

// Where to cut `text` to at most `at` bytes without splitting a UTF-8 sequence.
std::size_t cut_point(std::string_view text, std::size_t at);

// "3 verses", "1 verse": `noun` is the singular.
std::string count_of(std::uint64_t count, std::string_view noun);

}  // namespace zelbrim::check
