// Where the text check stands: its file, the line being read, and the diagnostics that each
// family of checks reports on.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "check/diagnostics.h"

namespace zelbrim::check {

// "; zelbrim stops here with \"TEXT\"": the end of a finding where the converter stops.
inline std::string stops_with(const char* text) { return std::string("; zelbrim stops here with \"") + text + "\""; }

// The place every finding of the text is reported at, unless it names another line.
struct text_position {
  diagnostics& out;
  std::string_view file;
  std::uint64_t line = 0;

  // A finding at the current line.
  void report(diagnostic_kind kind, std::string message, std::initializer_list<diagnostic_value> values = {}) {
    out.report(file, line, kind, std::move(message), values);
  }
  // A note at the current line, shown with --all.
  void note(diagnostic_kind kind, std::string message) { out.note(file, line, kind, std::move(message)); }
};

}  // namespace zelbrim::check
