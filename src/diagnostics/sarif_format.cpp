#include "diagnostics/sarif_format.h"

#include "diagnostics/json_format.h"
#include "diagnostics/messages.h"
#include "platform/byte_classes.h"

namespace zelbrim::diagnostics {

namespace {

// The official schema, as its own "id" names it.
constexpr std::string_view schema_uri =
    "https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/sarif-schema-2.1.0.json";

// Bytes that a path of a relative URI reference holds as they are: those a segment may hold
// and "/". "#", "?", "[", "]" and "%" would begin another part or an escape, and a ":" in the
// first segment would make a scheme of it.
bool is_path_byte(char c, bool first_segment) {
  if (is_letter(c) || is_digit(c)) return true;
  if (c == ':') return !first_segment;
  return std::string_view("-._~/@!$&'()*+,;=").find(c) != std::string_view::npos;
}

void append_level(std::string& out, severity level) {
  out += level == severity::error ? "\"error\"" : "\"warning\"";
}

void append_location(std::string& out, std::string_view file, std::uint64_t line) {
  out += "\"physicalLocation\":{\"artifactLocation\":{\"uri\":";
  append_uri(out, file);
  out += '}';
  // SARIF lines count from 1; a finding of the whole file has none.
  if (line > 0) {
    out += ",\"region\":{\"startLine\":";
    out += std::to_string(line);
    out += '}';
  }
  out += '}';
}

}  // namespace

void append_uri(std::string& out, std::string_view path) {
  std::string uri;
  bool first_segment = true;
  for (char c : path) {
    if (c == '/') first_segment = false;
    if (is_path_byte(c, first_segment)) {
      uri += c;
    } else {
      uri += '%';
      append_hex(uri, static_cast<unsigned char>(c), 2, hex_case::upper);
    }
  }
  append_json_string(out, uri);
}

void sarif_formatter::begin(std::string& out) const {
  out += "{\"$schema\":\"";
  out += schema_uri;
  out += "\",\"version\":\"2.1.0\",\"runs\":[{\"tool\":{\"driver\":{\"name\":";
  append_json_string(out, tool_);
  out += ",\"version\":";
  append_json_string(out, version_);
  out += ",\"rules\":[";
  // The importer's kinds stand last in the table, so that the checker's rule indices are the
  // same without them.
  for (const diagnostic_kind_info& row : diagnostic_kinds()) {
    if (row.import_only && !import_kinds_) continue;
    if (row.kind != diagnostic_kinds().front().kind) out += ',';
    out += "\n{\"id\":";
    append_json_string(out, row.tag);
    out += ",\"shortDescription\":{\"text\":";
    append_json_string(out, row.summary);
    out += "},\"defaultConfiguration\":{\"level\":";
    append_level(out, row.level);
    out += "}}";
  }
  out += "]}},\n\"results\":[";
}

void sarif_formatter::format(const finding& found, std::string& out) const {
  const diagnostic& record = found.record;
  const diagnostic_kind_info& kind = info(record.kind);
  out += found.number == 0 ? "\n" : ",\n";
  out += "{\"ruleId\":";
  append_json_string(out, kind.tag);
  out += ",\"ruleIndex\":";
  out += std::to_string(static_cast<std::size_t>(record.kind));
  out += ",\"level\":";
  if (record.note)
    out += "\"note\"";
  else
    append_level(out, kind.level);
  out += ",\"message\":{\"text\":";
  append_json_string(out, record.message);
  out += "},\"locations\":[{";
  append_location(out, record.file, record.line);
  out += "}]";
  if (!record.values.empty()) {
    out += ",\"properties\":{";
    std::string values;
    append_json_values(values, record);
    out.append(values, 1);  // without the comma before the first
    out += '}';
  }
  if (!found.notes.empty()) {
    out += ",\"relatedLocations\":[";
    for (std::size_t id = 0; id < found.notes.size(); ++id) {
      if (id > 0) out += ',';
      out += "{\"id\":";
      out += std::to_string(id);
      out += ',';
      append_location(out, found.notes[id].file, found.notes[id].line);
      out += ",\"message\":{\"text\":";
      append_json_string(out, found.notes[id].message);
      out += "}}";
    }
    out += ']';
  }
  out += '}';
}

void sarif_formatter::end(std::string& out) const { out += "\n]}]}\n"; }

}  // namespace zelbrim::diagnostics
