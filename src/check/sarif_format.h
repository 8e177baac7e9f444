// The SARIF 2.1.0 form of the diagnostics: one log with one run, the kinds table as its rules,
// one result per record; what code-scanning services and editors' SARIF viewers read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "check/diagnostics.h"

namespace zelbrim::check {

// Writes the whole log: its head and rules at the begin, a result per finding, its tail at the
// end. The notes that follow a finding are its result's related locations, each with its
// message: they belong to the one finding, and a result of their own would count as another.
class sarif_formatter final : public diagnostic_formatter {
 public:
  // `version` is the tool's, as --version gives it, and `tool` its program name; both must
  // outlive the formatter.
  explicit sarif_formatter(std::string_view version, std::string_view tool = "zelbrim-check")
      : version_(version), tool_(tool) {}
  void begin(std::string& out) override;
  void format(const diagnostic& record, std::string& out) override;
  void end(std::string& out) override;

 private:
  void close(std::string& out);
  std::string_view version_;
  std::string_view tool_;
  bool first_ = true;
  bool open_ = false;          // a result is written but for its end
  std::uint64_t notes_ = 0;    // the related locations it has so far
  diagnostic_kind kind_ = diagnostic_kind::books_file;  // the open finding's
};

// Appends `path` as a JSON string holding a URI reference: the path as given, with each byte
// that a URI cannot hold (space, "%", non-ASCII bytes, ...) written as %XX.
void append_uri(std::string& out, std::string_view path);

}  // namespace zelbrim::check
