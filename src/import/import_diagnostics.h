// The importer's view of the diagnostics part: the kinds table, the collector and the output
// forms that the checker reports through, so that both programs say things alike.
#pragma once

#include "check/diagnostic_kinds.h"
#include "check/diagnostics.h"
#include "check/gnu_format.h"
#include "check/json_format.h"
#include "check/sarif_format.h"
#include "text/utf8_text.h"

namespace zelbrim::import {

using check::diagnostic;
using check::diagnostic_formatter;
using check::diagnostic_kind;
using check::diagnostics;
using check::count_of;
using check::printable;
// Text of a source (UTF-8) quoted as the diagnostics hold it: in ISO-8859-1, as zelbrim reads
// it with option u, which the output forms take it for.
inline std::string quote(std::string_view utf8) {
  std::string text(utf8);
  utf8_findings findings;
  text.resize(decode_utf8(text.data(), text.size(), 0, findings));
  return check::quote(text);
}

}  // namespace zelbrim::import
