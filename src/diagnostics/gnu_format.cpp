/*
 * Builds each line of a finding by appending its parts to `out`, the record first and then its
 * notes in order.
 */
#include "diagnostics/gnu_format.h"

#include "diagnostics/messages.h"

namespace zelbrim::diagnostics {

namespace {

std::string_view label(const diagnostic& record) {
  // Tested before the severity: a note has its finding's kind, whose level is only error or
  // warning.
  if (record.note) return ": note: ";
  return info(record.kind).level == severity::error ? ": error: " : ": warning: ";
}

void append_line(const diagnostic& record, std::string& out) {
  out += printable_file_name(record.file);
  out += ':';
  out += std::to_string(record.line);
  out += label(record);
  out += record.message;
  out += " [";
  out += info(record.kind).tag;
  out += "]\n";
}

}  // namespace

void gnu_formatter::format(const finding& found, std::string& out) const {
  append_line(found.record, out);
  for (const diagnostic& note : found.notes) append_line(note, out);
}

}  // namespace zelbrim::diagnostics
