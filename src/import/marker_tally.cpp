/*
 * Gathers markers by name and kind, then reports each pair once, at the first place it stood and
 * with its count, so that a marker repeated throughout a source gives one diagnostic.
 */
#include "import/marker_tally.h"

namespace zelbrim::import {

void marker_tally::add(std::string_view name, tallied_marker what, std::string_view file, std::uint64_t line) {
  for (entry& e : entries_)
    if (e.name == name && e.what == what) {
      // The file and line stay those of the first call. The same name under another kind is an
      // entry of its own.
      ++e.count;
      return;
    }
  entries_.push_back({std::string(name), what, file, line, 1});
}

void marker_tally::report(diagnostics::collector& out) const {
  for (const entry& e : entries_) {
    // A count of 1 just closes the bracket; a higher one adds that the place given is the first.
    std::string times = " (" + count_of(e.count, "time") + (e.count == 1 ? ")" : "; this is the first)");
    std::string marker = shown_marker(e.name);
    switch (e.what) {
      case tallied_marker::unknown:
        out.report(e.file, e.line, diagnostic_kind::unknown_marker, marker + " is no USFM marker: its text is kept" + times,
                   {{"marker", e.name, diagnostics::text_encoding::utf8}, {"count", e.count}});
        break;
      case tallied_marker::project:
        out.report(e.file, e.line, diagnostic_kind::unknown_marker,
                   marker + ", a project's own marker, is left out with its text" + times,
                   {{"marker", e.name, diagnostics::text_encoding::utf8}, {"count", e.count}});
        break;
      case tallied_marker::published_number:
        out.report(e.file, e.line, diagnostic_kind::left_out,
                   marker + ": the published number is not kept" + times, {{"marker", e.name, diagnostics::text_encoding::utf8}, {"count", e.count}});
        break;
    }
  }
}

}  // namespace zelbrim::import
