/*
 * Turns a record into one line of text, and separately works out how long that line is without
 * building it. The diagnostics class adds the length when it holds a record back and subtracts it
 * on release, so format and gnu_line_size must change together.
 */
#include "check/gnu_format.h"

namespace zelbrim::check {

namespace {

constexpr std::string_view error_label = ": error: ";
constexpr std::string_view warning_label = ": warning: ";
constexpr std::string_view note_label = ": note: ";

std::string_view label(const diagnostic& record) {
  if (record.note) return note_label;
  return info(record.kind).level == severity::error ? error_label : warning_label;
}

// Starts at 1 so that 0 counts as one digit; 120 is divided twice and gives 3.
std::size_t decimal_digits(std::uint64_t number) {
  std::size_t digits = 1;
  for (; number >= 10; number /= 10) ++digits;
  return digits;
}

}  // namespace

void gnu_formatter::format(const diagnostic& record, std::string& out) {
  const diagnostic_kind_info& kind = info(record.kind);
  out += printable(record.file);
  out += ':';
  out += std::to_string(record.line);
  out += label(record);
  out += record.message;
  out += " [";
  out += kind.tag;
  out += "]\n";
}

std::size_t gnu_line_size(const diagnostic& record) {
  const diagnostic_kind_info& kind = info(record.kind);
  // The 1 is the colon after the file name, the first 2 is " [" and the last 2 is "]" with the
  // line end.
  return printable(record.file).size() + 1 + decimal_digits(record.line) + label(record).size() +
         record.message.size() + 2 + kind.tag.size() + 2;
}

}  // namespace zelbrim::check
