// Runs the importer's readers and writer in memory, for the import tests: the outputs and the
// findings as "LINE tag" lines.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "import/import_diagnostics.h"
#include "import/import_settings.h"
#include "import/import_writer.h"
#include "import/marker_tally.h"
#include "import/table_reader.h"
#include "import/usfm_reader.h"
#include "memory_streams.h"

namespace zelbrim::testing {

struct imported {
  std::string books_file;
  std::string text;
  std::string findings;  // "LINE tag\n" for each record, notes left out
  std::uint64_t errors = 0;
};

// Writes "LINE tag" for each finding.
class line_tag_formatter final : public diagnostics::diagnostic_formatter {
 public:
  void format(const diagnostics::finding& found, std::string& out) const override {
    if (found.record.note) return;
    out += std::to_string(found.record.line) + " " + std::string(diagnostics::info(found.record.kind).tag) + "\n";
  }
};

// Imports `source` (USFM, or a table or verse-per-line text with `format`) as the run does;
// the findings written by `formatter` when given.
inline imported import_source(std::string_view source, import::import_settings settings = {},
                              import::source_format format = import::source_format::usfm,
                              const diagnostics::diagnostic_formatter* formatter = nullptr) {
  std::string bytes(source);
  bytes.append(import::source_padding, '\0');
  memory_sink sink;
  line_tag_formatter line_tags;
  imported result;
  {
    diagnostics::collector out(sink, formatter ? *formatter : line_tags, true);
    import::left_out_counts counts{};
    import::marker_tally markers;
    import::read_context context{settings, out, counts, markers};
    std::deque<import::imported_book> books;
    std::string_view text(bytes.data(), source.size());
    if (format == import::source_format::usfm)
      import::read_usfm("t", text, context, books);
    else
      import::read_table("t", text, format, context, books);
    for (std::size_t i = 0; i < books.size(); ++i) books[i].source_order = i;
    import::report_repeated_books(context);
    markers.report(out);
    import::import_outputs outputs;
    if (out.errors() == 0) import::write_outputs(books, settings, out, outputs);
    out.finish();
    result.books_file = outputs.books_file;
    result.text = outputs.text;
    result.errors = out.errors();
  }
  result.findings = sink.contents();
  return result;
}

}  // namespace zelbrim::testing
