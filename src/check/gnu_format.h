// The GNU form of a diagnostic, one line each: "FILE:LINE: SEVERITY: MESSAGE [TAG]" (SEVERITY
// "note" for a note), the file name made printable; the form
// that editors, grep -n users and CI problem matchers read.
#pragma once

#include <cstddef>
#include <string>

#include "check/diagnostics.h"

namespace zelbrim::check {

// Writes each record as its GNU line; the values are in the message already.
class gnu_formatter final : public diagnostic_formatter {
 public:
  void format(const diagnostic& record, std::string& out) override;
};

// The bytes of the record's GNU line, line end included.
std::size_t gnu_line_size(const diagnostic& record);

}  // namespace zelbrim::check
