// The importer's view of the diagnostics part: the kinds table, the collector and the output
// forms that the checker reports through, so that both programs say things alike.
#pragma once

#include <string>
#include <string_view>

#include "diagnostics/collector.h"
#include "diagnostics/gnu_format.h"
#include "diagnostics/json_format.h"
#include "diagnostics/kinds.h"
#include "diagnostics/messages.h"
#include "diagnostics/sarif_format.h"
#include "text/utf8_decoding.h"

namespace zelbrim::import {

using diagnostics::count_of;
using diagnostics::diagnostic;
using diagnostics::diagnostic_formatter;
using diagnostics::diagnostic_kind;
using diagnostics::printable_file_name;

// Text of a source (UTF-8) quoted as the diagnostics hold it: as the file holds it, each valid
// character as itself, a byte that is not UTF-8 and a control byte escaped.
inline std::string quote(std::string_view source) { return diagnostics::quote(source, diagnostics::text_encoding::utf8); }

// Text of a source or of the command line, printable as quote shows it.
inline std::string printable(std::string_view text) {
  return diagnostics::printable(text, diagnostics::text_encoding::utf8);
}

// A marker as the source writes it: its one backslash, then its name printable. Appends only:
// GCC at -O3 sees a false overlap in concatenations of temporaries.
inline std::string shown_marker(std::string_view name) {
  std::string shown("\\");
  shown.append(printable(name));
  return shown;
}

}  // namespace zelbrim::import
