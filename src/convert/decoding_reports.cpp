#include "convert/decoding_reports.h"

#include <algorithm>
#include <charconv>

namespace zelbrim {

namespace {

// `value` in upper-case hexadecimal, at least `digits` digits, after `prefix`.
void append_hex(std::string& out, std::string_view prefix, char32_t value, int digits) {
  char hex[8];
  auto formatted = std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(value), 16);
  auto length = static_cast<int>(formatted.ptr - hex);
  out += prefix;
  out.append(static_cast<std::size_t>(std::max(0, digits - length)), '0');
  for (const char* p = hex; p != formatted.ptr; ++p) out += *p >= 'a' ? static_cast<char>(*p - 32) : *p;
}

}  // namespace

void decoding_reports::on_event(const stream_event& event) {
  bool characters = event.kind == stream_event_kind::unconvertible;
  if (!characters && event.kind != stream_event_kind::not_utf8) return;
  values_.clear();
  for (char32_t value : event.values) {
    if (!values_.empty()) values_ += ' ';
    if (characters)
      append_hex(values_, "U+", value, 4);
    else
      append_hex(values_, "0x", value, 2);
  }
  char line[24];
  auto formatted = std::to_chars(line, line + sizeof line, event.line);
  std::string_view number(line, static_cast<std::size_t>(formatted.ptr - line));
  if (characters) {
    errors_.write({"\nNot in ISO-8859-1: ", values_, " on ", place_, number, ", written as ?\n"});
  } else if (event.values.size() == 1) {
    errors_.write({"\nNot UTF-8: byte ", values_, " on ", place_, number, ", kept as it is\n"});
  } else {
    errors_.write({"\nNot UTF-8: bytes ", values_, " on ", place_, number, ", kept as they are\n"});
  }
}

}  // namespace zelbrim
