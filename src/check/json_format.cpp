#include "check/json_format.h"

namespace zelbrim::check {

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || (byte >= 0x7f && byte < 0xa0)) {
      out += "\\u00";
      out += hex[byte >> 4];
      out += hex[byte & 15];
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x80) {
      out += c;
    } else {
      // An ISO-8859-1 byte is the code point of the same value: two bytes in UTF-8.
      out += static_cast<char>(0xc0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3f));
    }
  }
  out += '"';
}

void append_json_values(std::string& out, const diagnostic& record) {
  for (const diagnostic_value& value : record.values) {
    out += ',';
    append_json_string(out, value.name);
    out += ':';
    if (value.is_number)
      out += std::to_string(value.number);
    else
      append_json_string(out, value.text);
  }
}

void json_formatter::close(std::string& out) {
  if (notes_) out += ']';
  if (open_) out += "}\n";
  open_ = notes_ = false;
}

void json_formatter::format(const diagnostic& record, std::string& out) {
  // A note of the open finding's kind, without values, is one of its lines; a note of another
  // kind, or the count of findings not shown (its value "hidden"), stands alone.
  if (record.note && open_ && record.kind == kind_ && record.values.empty()) {
    out += notes_ ? "," : ",\"notes\":[";
    notes_ = true;
    out += "{\"file\":";
    append_json_string(out, record.file);
    out += ",\"line\":";
    out += std::to_string(record.line);
    out += ",\"message\":";
    append_json_string(out, record.message);
    out += '}';
    return;
  }
  close(out);
  const diagnostic_kind_info& kind = info(record.kind);
  out += "{\"file\":";
  append_json_string(out, record.file);
  out += ",\"line\":";
  out += std::to_string(record.line);
  out += record.note ? ",\"severity\":\"note\""
                     : kind.level == severity::error ? ",\"severity\":\"error\"" : ",\"severity\":\"warning\"";
  out += ",\"tag\":";
  append_json_string(out, kind.tag);
  out += ",\"message\":";
  append_json_string(out, record.message);
  append_json_values(out, record);
  open_ = true;
  kind_ = record.kind;
}

}  // namespace zelbrim::check
