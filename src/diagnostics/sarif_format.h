// The SARIF 2.1.0 form of the diagnostics: one log with one run, the kinds table as its rules,
// one result per record; what code-scanning services and editors' SARIF viewers read.
#pragma once

#include <string>
#include <string_view>

#include "diagnostics/diagnostic.h"

namespace zelbrim::diagnostics {

// Writes the whole log: its head and rules at the begin, a result per record, its tail at the
// end. A record's notes are its result's related locations, each with its message: they belong
// to the one finding, and a result of their own would count as another.
class sarif_formatter final : public diagnostic_formatter {
 public:
  // `version` is the tool's, as --version gives it, and `tool` its program name; both must
  // outlive the formatter. `import_kinds`: the importer's own kinds are rules too.
  explicit sarif_formatter(std::string_view version, std::string_view tool = "zelbrim-check",
                           bool import_kinds = false)
      : version_(version), tool_(tool), import_kinds_(import_kinds) {}
  void begin(std::string& out) const override;
  void format(const finding& found, std::string& out) const override;
  void end(std::string& out) const override;

 private:
  std::string_view version_;
  std::string_view tool_;
  bool import_kinds_;
};

// Appends `path` as a JSON string holding a relative URI reference to the file: its bytes as
// given, each byte that a path segment cannot hold (space, "%", "#", "?", non-ASCII bytes,
// ":" before the first "/", ...) written as %XX.
void append_uri(std::string& out, std::string_view path);

}  // namespace zelbrim::diagnostics
