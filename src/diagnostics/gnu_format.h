// The GNU form of a diagnostic, one line each: "FILE:LINE: SEVERITY: MESSAGE [TAG]" (SEVERITY
// "note" for a note), the file name printable as a file name, all of it UTF-8; the form that editors, grep -n users and
// CI problem matchers read.
#pragma once

#include <string>

#include "diagnostics/diagnostic.h"

namespace zelbrim::diagnostics {

// Writes a record as its GNU line and each of its notes as a line after it; the values are in
// the message already.
class gnu_formatter final : public diagnostic_formatter {
 public:
  void format(const finding& found, std::string& out) const override;
};

}  // namespace zelbrim::diagnostics
