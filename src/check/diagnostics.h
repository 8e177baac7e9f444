// The checker's findings as records, each of a kind from the kinds table, handed in reading
// order to a formatter that writes them out.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "check/diagnostic_kinds.h"
#include "platform/streams.h"

namespace zelbrim::check {

// A value that a finding names, such as the first missing verse. Text values are short (book
// names, digit runs cut as the message shows them) and are bytes of the input, unescaped.
struct diagnostic_value {
  template <std::integral integer>
    requires(!std::same_as<integer, bool>)
  diagnostic_value(std::string_view name, integer value)
      : name(name), is_number(true), number(static_cast<std::int64_t>(value)) {}
  diagnostic_value(std::string_view name, std::string_view text) : name(name), is_number(false), text(text) {}

  std::string_view name;  // a snake_case literal: "first", "count"
  bool is_number;
  std::int64_t number = 0;  // when is_number
  std::string text;         // when not
};

// One finding, or a note that belongs to the finding before it. Its tag and severity are those
// of its kind.
struct diagnostic {
  diagnostic_kind kind;
  std::string_view file;  // a file name that lives as long as the run, unescaped
  std::uint64_t line;
  std::string message;    // printable: quoted input is escaped
  std::vector<diagnostic_value> values;
  bool note = false;      // a line folded into a finding, or the count of those not shown

  // The severity of its kind.
  severity level() const { return info(kind).level; }
};

// Writes records out in one form: appends to `out`, which the collector writes in blocks.
class diagnostic_formatter {
 public:
  virtual ~diagnostic_formatter() = default;
  // Before the first record, such as the head of a document.
  virtual void begin(std::string& out) { (void)out; }
  // One record, each in the order it is to be read.
  virtual void format(const diagnostic& record, std::string& out) = 0;
  // After the last record.
  virtual void end(std::string& out) { (void)out; }
};

// Thrown when a write of the diagnostics fails: nobody sees what follows, so the run ends.
struct write_failure {};

// At most this many findings of one kind are shown, unless every one is asked for; a note then
// tells how many more there are.
inline constexpr std::uint64_t shown_per_kind = 20;

// Collects records, keeps them in reading order, counts them, and hands them to a formatter
// whose output goes out in blocks. A hold keeps a place for a record whose text is known only
// later (a run of lines, a chapter that turns out empty): it is put there, before every record
// reported after the hold was taken. What follows a hold waits, up to a bound; past it the
// holds are dropped and their records come where they are reported.
class diagnostics {
 public:
  using hold_id = std::uint64_t;

  // Counts the records and writes nothing.
  diagnostics() = default;
  // Hands the records to `formatter`, whose output goes to `out` in blocks; `show_all`: no cap
  // per kind.
  diagnostics(byte_sink& out, diagnostic_formatter& formatter, bool show_all = false);
  diagnostics(const diagnostics&) = delete;
  diagnostics& operator=(const diagnostics&) = delete;

  // Counts the record and hands it to the formatter, or holds it back after a mark.
  void report(diagnostic record);
  // The same, for a record made of these parts.
  void report(std::string_view file, std::uint64_t line, diagnostic_kind kind, std::string message,
              std::initializer_list<diagnostic_value> values = {}) {
    if (!out_) return count(info(kind).level);
    report(diagnostic{kind, file, line, std::move(message), values});
  }
  // A note of `kind` at `line`, shown only when every finding is asked for.
  void note(std::string_view file, std::uint64_t line, diagnostic_kind kind, std::string message) {
    if (show_all_ && out_) report(diagnostic{kind, file, line, std::move(message), {}, true});
  }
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

  std::uint64_t errors() const { return errors_; }
  std::uint64_t warnings() const { return warnings_; }
  bool show_all() const { return show_all_; }

 private:
  void count(severity level);
  // Counts a record towards its kind's cap: false when it is past the cap and not shown.
  bool shown(const diagnostic& record);
  void format(const diagnostic& record);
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

  byte_sink* out_ = nullptr;  // nothing: the records are only counted
  diagnostic_formatter* formatter_ = nullptr;
  bool show_all_ = false;
  std::string pending_;       // formatted, not yet written
  std::vector<held_place> holds_;  // in the order they were taken
  hold_id next_hold_ = 0;
  std::vector<diagnostic> held_;  // records at and after the first hold
  std::size_t held_size_ = 0;     // their bytes as GNU lines, which the bound is on
  std::vector<hidden_count> hidden_ = std::vector<hidden_count>(diagnostic_kinds().size());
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
