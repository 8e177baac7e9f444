// The collector of findings: it counts them, caps them per kind, keeps them in reading order
// and hands each, with the notes that fold into it, to a formatter whose output it writes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "diagnostics/diagnostic.h"
#include "diagnostics/kinds.h"
#include "platform/streams.h"

namespace zelbrim::diagnostics {

// Thrown when a write of the diagnostics fails: nobody sees what follows, so the run ends.
struct write_failure {};

// At most this many findings of one kind are shown, unless every one is asked for; a note then
// tells how many more there are.
inline constexpr std::uint64_t shown_per_kind = 20;

// Collects records, keeps them in reading order, counts them, and hands each to a formatter
// with the notes that fold into it; the formatter's output goes out in blocks. A hold keeps a place for a record whose text is known only
// later (a run of lines, a chapter that turns out empty): it is put there, before every record
// reported after the hold was taken. What follows a hold waits, up to a bound; past it the
// holds are dropped and their records come where they are reported.
class collector {
 public:
  using hold_id = std::uint64_t;

  // Counts the records and writes nothing.
  collector() = default;
  // Hands the records to `formatter`, whose output goes to `out` in blocks; `show_all`: no cap
  // per kind.
  collector(byte_sink& out, const diagnostic_formatter& formatter, bool show_all = false);
  collector(const collector&) = delete;
  collector& operator=(const collector&) = delete;

  // True when records of `kind` are reported: every kind but those on request, unless set.
  bool reports(diagnostic_kind kind) const { return reported_[static_cast<std::size_t>(kind)]; }
  // Reports records of `kind`, or drops them uncounted.
  void set_reported(diagnostic_kind kind, bool reported) { reported_[static_cast<std::size_t>(kind)] = reported; }

  // Counts the record and passes it on to be written, or holds it back after a mark.
  void report(diagnostic record);
  // The same, for a record made of these parts.
  void report(std::string_view file, std::uint64_t line, diagnostic_kind kind, std::string message,
              std::initializer_list<diagnostic_value> values = {}) {
    if (!out_) {
      if (reports(kind)) count(info(kind).level);
      return;
    }
    report(diagnostic{kind, file, line, std::move(message), values});
  }
  // A note of `kind` at `line`, shown only when every finding is asked for.
  void note(std::string_view file, std::uint64_t line, diagnostic_kind kind, std::string message) {
    if (show_all_ && out_) report(diagnostic{kind, file, line, std::move(message), {}, true});
  }
  // A note of the record that will be reported at the hold, shown only when every finding is
  // asked for: it comes right after that record, with the notes put there before it.
  void note_at(hold_id id, std::string_view file, std::uint64_t line, diagnostic_kind kind, std::string message);
  // A place for a later record, here in the output.
  hold_id hold();
  // Reports at the hold, which is then released; at the end when the hold was dropped.
  void report_at(hold_id id, diagnostic record);
  // The same, for a record made of these parts.
  void report_at(hold_id id, std::string_view file, std::uint64_t line, diagnostic_kind kind, std::string message,
                 std::initializer_list<diagnostic_value> values = {}) {
    report_at(id, diagnostic{kind, file, line, std::move(message), values});
  }
  // Nothing will be put at the hold.
  void release(hold_id id);
  // The last call: writes the notes of findings not shown, what is held back and the
  // formatter's end.
  void finish();

  // The findings reported so far of each severity, those past a cap included.
  std::uint64_t errors() const { return errors_; }
  std::uint64_t warnings() const { return warnings_; }

 private:
  void count(severity level);
  // Counts a record towards its kind's cap: false when it is past the cap and not shown.
  bool shown(const diagnostic& record);
  // Passes a record that is shown on to be written, or holds it back after a hold.
  void place(diagnostic&& record);
  // Folds a note into the record before it, or hands that one to the formatter and starts
  // another with this one.
  void format(diagnostic&& record);
  // Hands the record waiting for its notes to the formatter.
  void format_waiting();
  // Formats the held records before the first hold.
  void release_held();
  // Puts a record where the holds' records go, at `at`, before or after the holds there.
  void insert_held(std::size_t at, diagnostic record, std::size_t holds_before);
  void write_pending();

  // A place among the held records: the index of the record it stands before.
  struct held_place {
    hold_id id;
    std::size_t at;
  };
  // The findings of one kind not shown, and the place of the note that counts them.
  struct hidden_count {
    std::uint64_t shown = 0;
    std::uint64_t hidden = 0;
    std::string_view file;
    std::uint64_t line = 0;
    hold_id note = 0;
  };

  static std::array<bool, kind_count> default_reported();

  std::array<bool, kind_count> reported_ = default_reported();
  byte_sink* out_ = nullptr;  // nothing: the records are only counted
  const diagnostic_formatter* formatter_ = nullptr;
  bool show_all_ = false;
  std::string pending_;       // formatted, not yet written
  std::vector<diagnostic> waiting_;  // a record and the notes folded into it so far
  std::uint64_t formatted_ = 0;      // records handed to the formatter
  std::vector<held_place> holds_;  // in the order they were taken
  hold_id next_hold_ = 0;
  std::vector<diagnostic> held_;  // records at and after the first hold
  // Notes waiting for the record of their hold, in the order they came.
  std::vector<std::pair<hold_id, diagnostic>> held_notes_;
  std::size_t held_size_ = 0;     // their sizes, which the bound is on
  std::vector<hidden_count> hidden_ = std::vector<hidden_count>(diagnostic_kinds().size());
  std::uint64_t errors_ = 0;
  std::uint64_t warnings_ = 0;
};

}  // namespace zelbrim::diagnostics
