// The checker's findings: one line each, "FILE:LINE: error: MESSAGE [TAG]", in reading order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/streams.h"

namespace zelbrim::check {

enum class severity { error, warning, note };

// Thrown when a write of the diagnostics fails: nobody sees what follows, so the run ends.
struct write_failure {};

// At most this many diagnostics of one tag are shown, unless every one is asked for; a note
// then tells how many more there are.
inline constexpr std::uint64_t shown_per_tag = 20;

// Collects diagnostics into blocks for `out` and counts them. A hold keeps a place in the
// output for a diagnostic whose text is known only later (a run of lines, a chapter that turns
// out empty): it is put there, before everything reported after the hold was taken, so that
// the output keeps to reading order. What follows a hold waits, up to a bound; past it the
// holds are dropped and their diagnostics come where they are reported.
class diagnostics {
 public:
  using hold_id = std::size_t;

  // `show_all`: no cap per tag.
  explicit diagnostics(byte_sink* out, bool show_all = false);
  diagnostics(const diagnostics&) = delete;
  diagnostics& operator=(const diagnostics&) = delete;

  void report(std::string_view file, std::uint64_t line, severity level, std::string_view message,
              std::string_view tag);
  // A place for a later diagnostic, here in the output.
  hold_id hold();
  // Reports at the hold, which is then released; at the end when the hold was dropped.
  void report_at(hold_id id, std::string_view file, std::uint64_t line, severity level,
                 std::string_view message, std::string_view tag);
  // Nothing will be put at the hold.
  void release(hold_id id);
  // Writes the notes of diagnostics not shown, then what is held back, and drops every hold;
  // throws write_failure when a write fails.
  void flush();

  std::uint64_t errors() const { return errors_; }
  std::uint64_t warnings() const { return warnings_; }
  bool show_all() const { return show_all_; }

 private:
  // Counts the diagnostic; false when it is past its tag's cap and not to be shown.
  bool count(std::string_view file, std::uint64_t line, severity level, std::string_view tag);
  // Keeps what is before the first hold from growing without bound.
  void write_some();
  void write_out(std::size_t count);

  // Diagnostics of one tag: how many, and the place of the note about those not shown.
  struct tag_count {
    std::string tag;
    std::uint64_t count = 0;
    std::string file;
    std::uint64_t first_hidden_line = 0;
    hold_id note = 0;
  };

  byte_sink* out_;  // nothing: the diagnostics are only counted
  bool show_all_;
  std::string pending_;
  struct held {
    hold_id id;
    std::size_t offset;  // in pending_
  };
  std::vector<held> holds_;  // in the order they were taken
  hold_id next_hold_ = 0;
  std::vector<tag_count> tags_;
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
