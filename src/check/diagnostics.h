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

// One finding. Its tag and severity are those of its kind.
struct diagnostic {
  diagnostic_kind kind;
  std::string_view file;  // a file name that lives as long as the run
  std::uint64_t line;
  std::string message;    // printable: quoted input is escaped
  std::vector<diagnostic_value> values;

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

// Collects records, keeps them in reading order, counts them, and hands them to a formatter
// whose output goes out in blocks.
class diagnostics {
 public:
  // Counts the records and writes nothing.
  diagnostics() = default;
  // Hands the records to `formatter`, whose output goes to `out` in blocks.
  diagnostics(byte_sink& out, diagnostic_formatter& formatter);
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
  // Marks the place where a record of an earlier line may still be put, before those reported
  // after it, so that the output keeps to reading order. The records after the mark are held
  // back, up to a bound; past it they go out and the mark is dropped.
  void mark();
  // Reports at the mark when there is one, else at the end; drops the mark.
  void report_at_mark(diagnostic record);
  // The same, for a record made of these parts.
  void report_at_mark(std::string_view file, std::uint64_t line, diagnostic_kind kind, std::string message,
                      std::initializer_list<diagnostic_value> values = {}) {
    report_at_mark(diagnostic{kind, file, line, std::move(message), values});
  }
  // Drops the mark: nothing will be put there.
  void drop_mark() {
    if (marked_) release_held();
  }
  // The last call: writes what is held back and the formatter's end; false once a write has
  // failed.
  bool finish();

  std::uint64_t errors() const { return errors_; }
  std::uint64_t warnings() const { return warnings_; }

 private:
  void count(severity level);
  void format(const diagnostic& record);
  // Hands the held records to the formatter and drops the mark.
  void release_held();
  void write_pending();

  byte_sink* out_ = nullptr;  // nothing: the records are only counted
  diagnostic_formatter* formatter_ = nullptr;
  std::string pending_;       // formatted, not yet written
  bool marked_ = false;
  std::vector<diagnostic> held_;  // reported after the mark
  std::size_t held_size_ = 0;     // their bytes as GNU lines, which the bound is on
  bool failed_ = false;
  std::uint64_t errors_ = 0;
  std::uint64_t warnings_ = 0;
};

// Input text made fit for one diagnostic line: at most max_quoted bytes, "..." after a cut,
// bytes below 32 and byte 127 as \xNN, in double quotes.
std::string quote(std::string_view text);
inline constexpr std::size_t max_quoted = 60;

// The text with bytes below 32 and byte 127 as \xNN, whole.
std::string printable(std::string_view text);

// "3 verses", "1 verse": `noun` is the singular.
std::string count_of(std::uint64_t count, std::string_view noun);

}  // namespace zelbrim::check
