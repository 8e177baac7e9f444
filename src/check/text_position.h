// Where the text check stands: its file, the line being read, and the diagnostics that each
// family of checks reports on.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "diagnostics/collector.h"
#include "diagnostics/kinds.h"
#include "diagnostics/messages.h"
#include "text/utf8_text.h"

namespace zelbrim::check {

// A part of the line just read, quoted as the file holds it: under --utf8 from the bytes before
// decoding that `undecoded` kept, where they are known, and otherwise as ISO-8859-1.
inline std::string quote_as_held(std::string_view part, const utf8_input* undecoded) {
  if (std::optional<std::string_view> raw = undecoded ? undecoded->undecoded_of(part) : std::nullopt)
    return diagnostics::quote(*raw, diagnostics::text_encoding::utf8);
  return diagnostics::quote(part);
}

// The place every finding of the text is reported at, unless it names another line.
struct text_position {
  diagnostics::collector& out;
  std::string_view file;
  std::uint64_t line = 0;
  // With --utf8, the stream that keeps each line as the file held it before decoding.
  const utf8_input* undecoded = nullptr;

  // A finding at the current line.
  void report(diagnostics::diagnostic_kind kind, std::string message, std::initializer_list<diagnostics::diagnostic_value> values = {}) {
    out.report(file, line, kind, std::move(message), values);
  }
  // A note at the current line, shown with --all.
  void note(diagnostics::diagnostic_kind kind, std::string message) { out.note(file, line, kind, std::move(message)); }

  // What `part`, a view of the line just read, was decoded from; nothing when that is not known
  // (no --utf8, an ASCII line, or decoding changed the bytes around it).
  std::optional<std::string_view> undecoded_of(std::string_view part) const {
    return undecoded ? undecoded->undecoded_of(part) : std::nullopt;
  }
  // A part of the line just read, quoted as the file holds it.
  std::string quote_input(std::string_view part) const { return quote_as_held(part, undecoded); }
};

}  // namespace zelbrim::check
