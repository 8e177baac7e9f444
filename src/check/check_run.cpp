#include "check/check_run.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "books/book_table.h"
#include "check/book_check.h"
#include "check/check_options.h"
#include "check/command_line.h"
#include "check/inventory.h"
#include "check/text_check.h"
#include "check/versification.h"
#include "diagnostics/collector.h"
#include "diagnostics/gnu_format.h"
#include "diagnostics/json_format.h"
#include "diagnostics/kinds.h"
#include "diagnostics/messages.h"
#include "diagnostics/sarif_format.h"

#ifndef ZELBRIM_VERSION
#error "ZELBRIM_VERSION must be defined by the build"
#endif

namespace zelbrim::check {

using diagnostics::count_of;
using diagnostics::diagnostic_formatter;
using diagnostics::diagnostic_kind_info;
using diagnostics::diagnostic_kinds;
using diagnostics::gnu_formatter;
using diagnostics::json_formatter;
using diagnostics::printable_file_name;
using diagnostics::sarif_formatter;
using diagnostics::write_failure;

namespace {

constexpr std::string_view program = "zelbrim-check";
constexpr std::string_view standard_input_name = "<stdin>";

bool say(byte_sink& sink, std::string_view text) { return sink.write(text.data(), text.size()); }

// "zelbrim-check: WHAT: the system's reason", or without the reason when there is none.
std::string failure(run_environment& environment, std::string what) {
  std::string reason = environment.failure_reason();
  return std::string(program) + ": " + what + (reason.empty() ? "" : ": " + reason) + "\n";
}

// A file to read: opened from its path, or standard input.
struct input_file {
  std::string_view name;
  std::unique_ptr<byte_source> owned;
  byte_source* source = nullptr;
};

// A books file is always opened by its name, as zelbrim opens it: "-" is a file named "-".
bool open_books(run_environment& environment, const char* path, input_file& file) {
  file.name = path;
  file.owned = environment.open_books_file(path);
  file.source = file.owned.get();
  return file.source != nullptr;
}

// A text: "-" or none is standard input.
bool open_input(run_environment& environment, const char* path, input_file& file) {
  if (!path || std::string_view(path) == "-") {
    file.name = standard_input_name;
    file.source = &environment.standard_input();
    return true;
  }
  return open_books(environment, path, file);
}

// "; closest versification: kjv, 0 chapters differ (eng 2, ...)" for the summary line.
std::string closest_summary(const books_compared& compared, const std::vector<scheme_distance>& ranking) {
  if (compared.compared == 0) return "; no versification is closest: no chapter is of a book with a code";
  const scheme_distance& closest = ranking.front();
  std::string line = "; closest versification: ";
  line.append(closest.scheme->name).append(", ").append(std::to_string(closest.chapters));
  line.append(closest.chapters == 1 ? " chapter differs (" : " chapters differ (");
  for (std::size_t i = 1; i < ranking.size(); ++i) {
    if (i > 1) line.append(", ");
    line.append(ranking[i].scheme->name).append(" ").append(std::to_string(ranking[i].chapters));
  }
  return line.append(")");
}

std::string summary(const text_counts& counts, const diagnostics::collector& out, std::string_view closest) {
  std::string line(program);
  line += ": " + count_of(counts.books, "book") + ", " + count_of(counts.chapters, "chapter") + ", " +
          count_of(counts.verses, "verse") + " (" + std::to_string(counts.fillers) + " filler), " +
          count_of(counts.skipped, "skipped line") + ", " + count_of(counts.ignored, "ignored line") +
          "; " + count_of(out.errors(), "error") + ", " + count_of(out.warnings(), "warning") +
          std::string(closest) + "\n";
  return line;
}

// An output form, for the diagnostics of one run.
std::unique_ptr<diagnostic_formatter> make_formatter(output_format format) {
  switch (format) {
    case output_format::gnu: return std::make_unique<gnu_formatter>();
    case output_format::json: return std::make_unique<json_formatter>();
    case output_format::sarif: return std::make_unique<sarif_formatter>(ZELBRIM_VERSION);
  }
  return nullptr;
}

// One run on a command line read without fault, step by step: the files are opened, the
// reference checked, the books file and the text checked, the chapters compared, and the
// summary and status given.
class check_run {
 public:
  check_run(const command_line& line, run_environment& environment) : line_(line), environment_(environment) {}

  int run() {
    if (!open_files()) return status_failed;
    if (line_.against && !check_reference()) return status_failed;
    std::unique_ptr<diagnostic_formatter> format = make_formatter(line_.format);
    // With --inventory the diagnostics are only counted, for the summary and the status.
    std::optional<diagnostics::collector> out;
    if (line_.inventory)
      out.emplace();
    else
      out.emplace(environment_.standard_output(), *format, line_.all);
    choose_kinds(*out);
    if (!check_books_and_text(*out)) return status_failed;
    std::string closest = compare_chapters(*out);
    out->finish();
    if (inventory_ && !say(environment_.standard_output(), inventory_->lines())) throw write_failure{};
    if (!line_.quiet && !say(environment_.standard_error(), letters_note() + summary(counts_, *out, closest)))
      return status_failed;
    if (out->errors() > 0 || (line_.strict && out->warnings() > 0)) return status_errors;
    return status_clean;
  }

 private:
  bool versification() const { return line_.scheme || line_.closest_scheme; }

  // The checker cannot know whether zelbrim will be given option l, so a text with accented
  // words gets this reminder once, with the summary.
  std::string letters_note() const {
    if (letters_in_words_ == 0) return {};
    return std::string(program) + ": note: letters above ASCII stand inside words (the first at " +
           printable_file_name(text_.name) + ":" + std::to_string(letters_in_words_) +
           "): zelbrim writes each such letter as a unit of its own "
           "(\"Jes \xC3\xBA s\" for \"Jes\xC3\xBAs\") unless it is given option l\n";
  }

  // Says that `what` failed on the file `name`; false, to end the run.
  bool fail(std::string_view what, std::string_view name) {
    say(environment_.standard_error(), failure(environment_, std::string(what) + " " + printable_file_name(name)));
    return false;
  }

  bool open_files() {
    if (!open_books(environment_, line_.books, books_)) return fail("cannot open", line_.books);
    if (!open_input(environment_, line_.text, text_)) return fail("cannot open", line_.text);
    if (!line_.against) return true;
    if (!open_books(environment_, line_.reference_books, reference_books_))
      return fail("cannot open", line_.reference_books);
    if (!open_input(environment_, line_.reference_text, reference_text_))
      return fail("cannot open", line_.reference_text);
    return true;
  }

  // The reference is checked first and quietly: its chapters are only worth comparing when it
  // converts.
  bool check_reference() {
    reference_.file = reference_text_.name;
    diagnostics::collector quiet;
    text_counts counts;
    if (!check_books_file(*reference_books_.source, reference_books_.name, *reference_table_, quiet,
                          {.utf8 = line_.against_utf8, .rows = &reference_.rows}))
      return fail("cannot read", reference_books_.name);
    if (!check_text(*reference_text_.source, reference_text_.name, *reference_table_, quiet, counts,
                    {.rtl_mode = line_.against_rtl, .utf8 = line_.against_utf8, .chapters = &reference_.chapters}))
      return fail("cannot read", reference_text_.name);
    if (quiet.errors() == 0) return true;
    say(environment_.standard_error(), std::string(program) + ": the reference " + printable_file_name(reference_books_.name) +
                                           " " + printable_file_name(reference_text_.name) + " has " +
                                           count_of(quiet.errors(), "error") + "; check it on its own first\n");
    return false;
  }

  // The kinds the run reports: the defaults, with --enable and --ignore.
  void choose_kinds(diagnostics::collector& out) const {
    for (const diagnostic_kind_info& row : diagnostic_kinds()) {
      auto k = static_cast<std::size_t>(row.kind);
      out.set_reported(row.kind, (out.reports(row.kind) || line_.enabled[k]) && !line_.ignored[k]);
    }
  }

  bool check_books_and_text(diagnostics::collector& out) {
    if (line_.inventory) inventory_ = std::make_unique<byte_inventory>(line_.utf8);
    checked_.file = text_.name;
    lost_books lost;
    if (!check_books_file(*books_.source, books_.name, *table_, out,
                          {.utf8 = line_.utf8, .lost = &lost, .rows = &checked_.rows, .report_codes = versification()})) {
      out.finish();
      return fail("cannot read", books_.name);
    }
    if (!check_text(*text_.source, text_.name, *table_, out, counts_,
                    {.rtl_mode = line_.rtl,
                     .utf8 = line_.utf8,
                     .chapters = line_.against || versification() ? &checked_.chapters : nullptr,
                     .lost = &lost,
                     .inventory = inventory_.get(),
                     .letters_in_words = &letters_in_words_})) {
      out.finish();
      return fail("cannot read", text_.name);
    }
    lost.report(out, books_.name, text_.name);
    return true;
  }

  // Compares the chapters with the reference or the scheme; gives what the summary line says
  // of the closest scheme.
  std::string compare_chapters(diagnostics::collector& out) {
    std::string said;
    if (line_.against) said = compared_summary(compare_versification(checked_, reference_, out), "the reference");
    if (!versification()) return said;
    const versification_scheme* scheme = line_.scheme;
    std::vector<scheme_distance> ranking;
    if (line_.closest_scheme) {
      ranking = rank_schemes(checked_);
      scheme = ranking.front().scheme;
    }
    std::array<book_shape, max_books> shapes = book_shapes(checked_, *scheme);
    books_compared compared = count_compared(checked_, shapes);
    report_book_codes(checked_, books_.name, *scheme, shapes, out);
    report_scheme_differences(checked_, books_.name, *scheme, differ_from_scheme(checked_, *scheme), out);
    if (line_.closest_scheme) said += closest_summary(compared, ranking);
    return said + compared_summary(compared, scheme->name);
  }

  const command_line& line_;
  run_environment& environment_;
  input_file books_, text_, reference_books_, reference_text_;
  // The tables are large; they live for the whole run.
  std::unique_ptr<book_table> table_ = std::make_unique<book_table>();
  std::unique_ptr<book_table> reference_table_ = std::make_unique<book_table>();
  chapter_list checked_{{}, table_.get(), {}, {}};
  chapter_list reference_{{}, reference_table_.get(), {}, {}};
  std::unique_ptr<byte_inventory> inventory_;
  text_counts counts_;
  std::uint64_t letters_in_words_ = 0;
};

}  // namespace

int run_check(std::span<const char* const> args, run_environment& environment) {
  command_line line;
  std::string problem;
  parse_result parsed = parse_command_line(args, line, problem);
  switch (parsed) {
    case parse_result::help:
    case parse_result::version: {
      std::string text = std::string(program) + " " + ZELBRIM_VERSION + "\n";
      if (parsed == parse_result::help) text = help_text();
      if (say(environment.standard_output(), text)) return status_clean;
      say(environment.standard_error(), failure(environment, "cannot write to standard output"));
      return status_failed;
    }
    case parse_result::wrong:
      say(environment.standard_error(), std::string(program) + ": " + problem + "\n");
      say(environment.standard_error(), usage_text());
      return status_failed;
    case parse_result::run:
      break;
  }
  try {
    return check_run(line, environment).run();
  } catch (const write_failure&) {
    // The first failed write ends the run: on an endless input nothing else would.
    say(environment.standard_error(), failure(environment, "cannot write the diagnostics"));
    return status_failed;
  } catch (const std::bad_alloc&) {
    say(environment.standard_error(), std::string(program) + ": out of memory\n");
    return status_failed;
  }
}

}  // namespace zelbrim::check
