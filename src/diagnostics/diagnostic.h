// A finding as data: its kind, its place, its message and the values it names, and the
// interface through which a form of output renders it with its notes.
#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/kinds.h"
#include "diagnostics/messages.h"

namespace zelbrim::diagnostics {

// A value that a finding names, such as the first missing verse. Text values are short (book
// names, digit runs cut as the message shows them), given as bytes of the input and kept
// printable, as the message shows input.
struct diagnostic_value {
  template <std::integral integer>
    requires(!std::same_as<integer, bool>)
  diagnostic_value(std::string_view name, integer value)
      : name(name), is_number(true), number(static_cast<std::int64_t>(value)) {}
  diagnostic_value(std::string_view name, std::string_view text, text_encoding encoding = text_encoding::latin1)
      : name(name), is_number(false), text(printable(text, encoding)) {}

  std::string_view name;  // a snake_case literal: "first", "count"
  bool is_number;
  std::int64_t number = 0;  // when is_number
  std::string text;         // when not: UTF-8, printable
};

// One finding, or a note that belongs to the finding before it. Its tag and severity are those
// of its kind.
struct diagnostic {
  diagnostic_kind kind;
  std::string_view file;  // a file name that lives as long as the run, unescaped
  std::uint64_t line;
  std::string message;    // UTF-8, printable: quoted input is escaped
  std::vector<diagnostic_value> values;
  bool note = false;      // a line folded into a finding, or the count of those not shown

  // The severity of its kind.
  severity level() const { return info(kind).level; }
};

// What the collector hands a formatter: a record, the notes folded into it, and its place
// among the records written.
struct finding {
  const diagnostic& record;
  std::span<const diagnostic> notes;  // of the record's kind, in reading order
  std::uint64_t number;               // 0 for the first record written
};

// Renders records in one form, appending to `out`; it keeps nothing between calls.
class diagnostic_formatter {
 public:
  virtual ~diagnostic_formatter() = default;
  // Before the first record, such as the head of a document.
  virtual void begin(std::string& out) const { (void)out; }
  // One record with its notes, each in the order it is to be read.
  virtual void format(const finding& found, std::string& out) const = 0;
  // After the last record.
  virtual void end(std::string& out) const { (void)out; }
};

}  // namespace zelbrim::diagnostics
