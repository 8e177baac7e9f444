// Where the text check stands: its file, the line being read, and the diagnostics that each
// family of checks reports on.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "diagnostics/collector.h"
#include "diagnostics/kinds.h"
#include "diagnostics/messages.h"

namespace zelbrim::check {

// The place every finding of the text is reported at, unless it names another line.
struct text_position {
  diagnostics::collector& out;
  std::string_view file;
  std::uint64_t line = 0;

  // A finding at the current line.
  void report(diagnostics::diagnostic_kind kind, std::string message, std::initializer_list<diagnostics::diagnostic_value> values = {}) {
    out.report(file, line, kind, std::move(message), values);
  }
  // A note at the current line, shown with --all.
  void note(diagnostics::diagnostic_kind kind, std::string message) { out.note(file, line, kind, std::move(message)); }
};

}  // namespace zelbrim::check
