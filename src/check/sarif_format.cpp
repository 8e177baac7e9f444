#include "check/sarif_format.h"

#include "check/json_format.h"
#include "platform/byte_classes.h"

namespace zelbrim::check {

namespace {

// The official schema, as its own "id" names it.
constexpr std::string_view schema_uri =
    "https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/sarif-schema-2.1.0.json";

// Bytes a URI reference holds as they are: the unreserved and the reserved characters of
// RFC 3986, "%" excepted since it starts an escape.
bool is_uri_byte(char c) {
  if (is_letter(c) || is_digit(c)) return true;
  return std::string_view("-._~:/?#[]@!$&'()*+,;=").find(c) != std::string_view::npos;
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
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string uri;
  for (char c : path) {
    if (is_uri_byte(c)) {
      uri += c;
    } else {
      auto byte = static_cast<unsigned char>(c);
      uri += '%';
      uri += hex[byte >> 4];
      uri += hex[byte & 15];
    }
  }
  append_json_string(out, uri);
}

void sarif_formatter::begin(std::string& out) {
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
    if (row.import_only && tool_ == "zelbrim-check") continue;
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

void sarif_formatter::close(std::string& out) {
  if (notes_ > 0) out += ']';
  if (open_) out += '}';
  open_ = false;
  notes_ = 0;
}

void sarif_formatter::format(const diagnostic& record, std::string& out) {
  // A note of the open finding's kind, without values, is one of its lines; a note of another
  // kind, or the count of findings not shown (its value "hidden"), is a result of its own.
  if (record.note && open_ && record.kind == kind_ && record.values.empty()) {
    out += notes_ == 0 ? ",\"relatedLocations\":[" : ",";
    out += "{\"id\":";
    out += std::to_string(notes_++);
    out += ',';
    append_location(out, record.file, record.line);
    out += ",\"message\":{\"text\":";
    append_json_string(out, record.message);
    out += "}}";
    return;
  }
  close(out);
  const diagnostic_kind_info& kind = info(record.kind);
  out += first_ ? "\n" : ",\n";
  first_ = false;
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
  open_ = true;
  kind_ = record.kind;
}

void sarif_formatter::end(std::string& out) {
  close(out);
  out += "\n]}]}\n";
}

}  // namespace zelbrim::check
