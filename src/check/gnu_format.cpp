#include "check/gnu_format.h"

namespace zelbrim::check {

namespace {

constexpr std::string_view error_label = ": error: ";
constexpr std::string_view warning_label = ": warning: ";
constexpr std::string_view note_label = ": note: ";

std::size_t decimal_digits(std::uint64_t number) {
  std::size_t digits = 1;
  for (; number >= 10; number /= 10) ++digits;
  return digits;
}

}  // namespace

void gnu_formatter::format(const diagnostic& record, std::string& out) {
  const diagnostic_kind_info& kind = info(record.kind);
  out += record.file;
  out += ':';
  out += std::to_string(record.line);
  out += kind.level == severity::error ? error_label : warning_label;
  out += record.message;
  out += " [";
  out += kind.tag;
  out += "]\n";
  for (const diagnostic_note& note : record.notes) {
    out += note.file;
    out += ':';
    out += std::to_string(note.line);
    out += note_label;
    out += note.message;
    out += " [";
    out += kind.tag;
    out += "]\n";
  }
}

std::size_t gnu_line_size(const diagnostic& record) {
  const diagnostic_kind_info& kind = info(record.kind);
  std::size_t label = kind.level == severity::error ? error_label.size() : warning_label.size();
  std::size_t size = record.file.size() + 1 + decimal_digits(record.line) + label + record.message.size() + 2 +
                     kind.tag.size() + 2;
  for (const diagnostic_note& note : record.notes)
    size += note.file.size() + 1 + decimal_digits(note.line) + note_label.size() + note.message.size() + 2 +
            kind.tag.size() + 2;
  return size;
}

}  // namespace zelbrim::check
