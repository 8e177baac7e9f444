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
using diagnostics::printable;

// Text of a source (UTF-8) quoted as the diagnostics hold it: in ISO-8859-1, as zelbrim reads
// it with option u, which the output forms take it for.
inline std::string quote(std::string_view utf8) {
  std::string text(utf8);
  utf8_findings findings;
  text.resize(decode_utf8(text.data(), text.size(), 0, findings));
  return diagnostics::quote(text);
}

}  // namespace zelbrim::import
