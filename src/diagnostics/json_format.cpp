/*
 * Builds each record's object by appending text in a fixed member order: append_json_string quotes
 * and escapes the strings, and append_json_values adds the members that vary with the record.
 */
#include "diagnostics/json_format.h"

#include "diagnostics/messages.h"

namespace zelbrim::diagnostics {

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    // A plain char may be negative; the cast keeps UTF-8 bytes from 0x80 up out of the test below
    // 0x20.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      out += "\\u00";
      append_hex(out, byte, 2);
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  out += '"';
}

void append_json_values(std::string& out, const diagnostic& record) {
  for (const diagnostic_value& value : record.values) {
    // The comma leads, so the object must already hold a member; the SARIF form skips the first
    // one.
    out += ',';
    append_json_string(out, value.name);
    out += ':';
    if (value.is_number)
      out += std::to_string(value.number);
    else
      append_json_string(out, value.text);
  }
}

void json_formatter::format(const finding& found, std::string& out) const {
  const diagnostic& record = found.record;
  const diagnostic_kind_info& kind = info(record.kind);
  out += "{\"file\":";
  append_json_string(out, printable_file_name(record.file));
  out += ",\"line\":";
  out += std::to_string(record.line);
  out += record.note ? ",\"severity\":\"note\""
                     : kind.level == severity::error ? ",\"severity\":\"error\"" : ",\"severity\":\"warning\"";
  out += ",\"tag\":";
  append_json_string(out, kind.tag);
  out += ",\"message\":";
  append_json_string(out, record.message);
  append_json_values(out, record);
  if (!found.notes.empty()) {
    out += ",\"notes\":[";
    for (const diagnostic& note : found.notes) {
      // The address tells the first note, which takes no comma.
      if (&note != &found.notes.front()) out += ',';
      out += "{\"file\":";
      append_json_string(out, printable_file_name(note.file));
      out += ",\"line\":";
      out += std::to_string(note.line);
      out += ",\"message\":";
      append_json_string(out, note.message);
      out += '}';
    }
    out += ']';
  }
  out += "}\n";
}

}  // namespace zelbrim::diagnostics
