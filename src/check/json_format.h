// The JSON forms of a diagnostic: JSON Lines, one object per record, and the pieces that the
// SARIF log shares with it.
#pragma once

#include <string>
#include <string_view>

#include "check/diagnostics.h"

namespace zelbrim::check {

// Appends `text`, bytes of ISO-8859-1, as a JSON string of the same characters in UTF-8:
// control characters (C0, DEL, C1) as \u00XX, quote and backslash escaped.
void append_json_string(std::string& out, std::string_view text);

// Appends the record's values as members, each `,"name":value`.
void append_json_values(std::string& out, const diagnostic& record);

// Writes each finding as one line holding one object: file, line, severity, tag, message, the
// values its kind names, and, when notes of its kind follow it, their file, line and message
// in "notes"; a note of another kind (the count of findings not shown) is a line of its own,
// of severity "note". A finding's line ends when the next record comes, or at the end.
class json_formatter final : public diagnostic_formatter {
 public:
  void format(const diagnostic& record, std::string& out) override;
  void end(std::string& out) override { close(out); }

 private:
  void close(std::string& out);
  bool open_ = false;   // a finding's object is written but for its end
  bool notes_ = false;  // and its notes array is open
  diagnostic_kind kind_ = diagnostic_kind::books_file;  // the open finding's
};

}  // namespace zelbrim::check
