// The JSON forms of a diagnostic: JSON Lines, one object per record, and the pieces that the
// SARIF log shares with it.
#pragma once

#include <string>
#include <string_view>

#include "diagnostics/diagnostic.h"

namespace zelbrim::diagnostics {

// Appends `text`, UTF-8 as printable makes it, as a JSON string: quote and backslash escaped,
// and any C0 control or DEL as \u00XX.
void append_json_string(std::string& out, std::string_view text);

// Appends the record's values as members, each `,"name":value`; a text value printable as the
// message is.
void append_json_values(std::string& out, const diagnostic& record);

// Writes each record as one line holding one object: file (printable as a file name), line, severity, tag, message, the
// values its kind names, and its notes' file, line and message in "notes". The count of
// findings not shown is a record of its own, of severity "note".
class json_formatter final : public diagnostic_formatter {
 public:
  void format(const finding& found, std::string& out) const override;
};

}  // namespace zelbrim::diagnostics
