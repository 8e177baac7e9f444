// Lines that share one cause, told in one finding at the line of the cause.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "check/text_position.h"
#include "diagnostics/collector.h"
#include "diagnostics/kinds.h"

namespace zelbrim::check {

// "line 7" or "lines 7-9".
std::string line_range(std::uint64_t first, std::uint64_t last);

// How a fold tells the lines folded into it, after the message of its cause.
enum class fold_wording {
  lost_with_cause,   // "; lines 7-9, 3 verse lines, are skipped with it"
  lost_after_blank,  // the same, after a blank line: "remove the blank line, or put a heading after it"
  left_out_after,    // "; so are lines 7-9, 3 lines after it"
  numbered_alike,    // "; 4 lines in all are numbered like it"
  out_of_order_alike,  // "; lines 5-9, 5 verse lines numbered like it, are out of order with it"
  every_line,        // ": 12 lines", told even of a fold of one line
  numbered_at_end,   // lines that end in a number, in a text read left to right
  numbered_at_start,  // lines that begin with a number, in a text read right to left
  told_elsewhere,    // the lines go with a finding told by someone else: nothing is told
};

// A cause whose place in the output is held until the lines it takes are known.
class line_fold {
 public:
  // True from open until close or drop.
  bool is_open() const { return open_; }
  // The line of the cause.
  std::uint64_t cause_line() const { return line_; }
  // The lines folded into it so far.
  std::uint64_t count() const { return count_; }
  // The last line folded into it, or the cause's line before any.
  std::uint64_t last_line() const { return count_ == 0 ? line_ : last_; }
  // True when its wording is that of a blank line.
  bool after_blank() const { return wording_ == fold_wording::lost_after_blank; }

  // Opens the fold at the current line of `at`, holding its place there.
  void open(text_position& at, diagnostics::diagnostic_kind kind, fold_wording wording, std::string message);
  // From now until it closes, the notes of its lines go with the record to be reported at
  // `hold` (a finding told elsewhere), and not after the fold's own place.
  void note_with(diagnostics::collector::hold_id hold) { notes_at_ = hold; }
  // The current line goes with the fold; with --all it gets `note` of its own.
  void add(text_position& at, std::string note);
  // With --all, `note` at the current line goes with the fold, which does not count the line
  // as one of its own: a consequence of the cause that its message tells of apart.
  void note(text_position& at, std::string note);
  // Tells the cause with the extent of its lines, and `after` at the end of the message.
  void close(text_position& at, std::string_view after = {});
  // A fold that turned out to have no cause to tell: its place is given up.
  void drop(text_position& at);

 private:
  std::string extent() const;

  bool open_ = false;
  diagnostics::collector::hold_id hold_ = 0;
  std::uint64_t line_ = 0;
  diagnostics::diagnostic_kind kind_ = diagnostics::diagnostic_kind::skipped_line;
  fold_wording wording_ = fold_wording::lost_with_cause;
  std::string message_;  // the cause, without the extent
  std::uint64_t first_ = 0, last_ = 0, count_ = 0;  // the lines folded into it
  std::optional<diagnostics::collector::hold_id> notes_at_;  // see note_with
};

}  // namespace zelbrim::check
