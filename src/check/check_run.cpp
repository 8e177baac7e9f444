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
#include "check/inventory.h"
#include "check/text_check.h"
#include "check/versification.h"
#include "diagnostics/collector.h"
#include "diagnostics/gnu_format.h"
#include "diagnostics/json_format.h"
#include "diagnostics/messages.h"
#include "diagnostics/sarif_format.h"

#ifndef ZELBRIM_VERSION
#error "ZELBRIM_VERSION must be defined by the build"
#endif

namespace zelbrim::check {

using diagnostics::count_of;
using diagnostics::diagnostic_formatter;
using diagnostics::diagnostic_kind;
using diagnostics::diagnostic_kind_info;
using diagnostics::diagnostic_kinds;
using diagnostics::gnu_formatter;
using diagnostics::info;
using diagnostics::json_formatter;
using diagnostics::kind_count;
using diagnostics::kind_of_tag;
using diagnostics::printable;
using diagnostics::printable_file_name;
using diagnostics::sarif_formatter;
using diagnostics::severity;
using diagnostics::text_encoding;
using diagnostics::write_failure;

namespace {

constexpr std::string_view program = "zelbrim-check";
constexpr std::string_view usage =
    "Usage: zelbrim-check [--rtl] [--utf8] [--strict] [-q] [--all]\n"
    "       [--against REFBOOKS REFTEXT [--against-rtl] [--against-utf8]] [--versification SCHEME|auto]\n"
    "       [--enable TAG,...|all] [--ignore TAG,...] [--format gnu|json|sarif] [--inventory]\n"
    "       BOOKSFILE [TEXTFILE]\n";
constexpr std::string_view help_head =
    "Checks a scripture text and its books file by the rules zelbrim converts them by, and\n"
    "reports every problem with its file and line. TEXTFILE missing or -, and REFTEXT -, is\n"
    "standard input; a BOOKSFILE or REFBOOKS named - is the file of that name, as for zelbrim.\n"
    "\n";
constexpr std::string_view help_tail =
    "\n"
    "Exit status: 0 no error, 1 an error (or, with --strict, a warning), 2 a wrong command\n"
    "line, a file that cannot be opened or read, a failed write, or an error in the reference\n"
    "of --against.\n";
constexpr std::string_view standard_input_name = "<stdin>";

struct command_line {
  bool rtl = false;
  bool strict = false;
  bool quiet = false;
  bool all = false;
  bool against = false;
  bool against_rtl = false;
  bool utf8 = false;
  bool against_utf8 = false;
  const char* reference_books = nullptr;
  const char* reference_text = nullptr;
  const versification_scheme* scheme = nullptr;
  bool closest_scheme = false;  // --versification auto
  const char* books = nullptr;
  const char* text = nullptr;  // nothing: standard input
  std::array<bool, kind_count> enabled{};  // by --enable
  std::array<bool, kind_count> ignored{};  // by --ignore
  output_format format = output_format::gnu;
  bool inventory = false;
};

// The tags that an option's list may hold, for its usage error: ", "-separated.
std::string tags_for(option_argument argument) {
  std::string tags;
  for (const diagnostic_kind_info& row : diagnostic_kinds()) {
    if (argument == option_argument::ignore_tags && row.level == severity::error) continue;
    if (!tags.empty()) tags += ", ";
    tags += row.tag;
  }
  if (argument == option_argument::enable_tags) tags += ", all";
  return tags;
}

// Reads the comma-separated tags of --enable or --ignore into `chosen`.
bool parse_tags(const option_info& option, std::string_view list, std::array<bool, kind_count>& chosen,
                std::string& problem) {
  while (true) {
    std::size_t comma = list.find(',');
    std::string_view tag = list.substr(0, comma);
    std::optional<diagnostic_kind> kind = kind_of_tag(tag);
    if (option.argument == option_argument::enable_tags && tag == "all") {
      for (const diagnostic_kind_info& row : diagnostic_kinds()) chosen[static_cast<std::size_t>(row.kind)] = true;
    } else if (!kind) {
      problem = "unknown tag \"" + printable(tag, text_encoding::utf8) + "\" for " + std::string(option.name) + "; the tags are " +
                tags_for(option.argument);
      return false;
    } else if (option.argument == option_argument::ignore_tags && info(*kind).level == severity::error) {
      problem = std::string(tag) + " is an error and cannot be ignored; the tags that can are " +
                tags_for(option.argument);
      return false;
    } else {
      chosen[static_cast<std::size_t>(*kind)] = true;
    }
    if (comma == std::string_view::npos) return true;
    list.remove_prefix(comma + 1);
  }
}

enum class parse_result { run, help, version, wrong };

// Takes the option at args[i] and what follows it; false with `problem` set when it is wrong.
bool parse_option(const option_info& option, std::span<const char* const> args, std::size_t& i, command_line& line,
                  std::string& problem) {
  bool needs_value = option.argument != option_argument::none && option.argument != option_argument::two_files;
  if (needs_value && i + 1 >= args.size()) {
    problem = std::string(option.name) + " needs " + std::string(option.metavar);
    return false;
  }
  switch (option.id) {
    case option_id::rtl: line.rtl = true; break;
    case option_id::strict: line.strict = true; break;
    case option_id::quiet: line.quiet = true; break;
    case option_id::all: line.all = true; break;
    case option_id::against_rtl: line.against_rtl = true; break;
    case option_id::utf8: line.utf8 = true; break;
    case option_id::against_utf8: line.against_utf8 = true; break;
    case option_id::inventory: line.inventory = true; break;
    case option_id::help:
    case option_id::version: break;
    case option_id::against:
      if (i + 2 >= args.size()) {
        problem = "--against needs REFBOOKS and REFTEXT";
        return false;
      }
      line.against = true;
      line.reference_books = args[++i];
      line.reference_text = args[++i];
      break;
    case option_id::enable: return parse_tags(option, args[++i], line.enabled, problem);
    case option_id::ignore: return parse_tags(option, args[++i], line.ignored, problem);
    case option_id::versification: {
      std::string_view name = args[++i];
      line.closest_scheme = name == "auto";
      line.scheme = find_scheme(name);
      if (!line.scheme && !line.closest_scheme) {
        problem = "--versification needs auto or a scheme:";
        for (const versification_scheme& scheme : versification_schemes()) problem.append(" ").append(scheme.name);
        return false;
      }
      return true;
    }
    case option_id::format: {
      std::string_view name = args[++i];
      for (std::size_t k = 0; k < output_format_names.size(); ++k)
        if (output_format_names[k] == name) {
          line.format = static_cast<output_format>(k);
          return true;
        }
      problem = "unknown format \"" + printable(name, text_encoding::utf8) + "\" for --format; the formats are";
      for (std::string_view format : output_format_names)
        problem += (format == output_format_names.front() ? " " : ", ") + std::string(format);
      return false;
    }
  }
  return true;
}

parse_result parse(std::span<const char* const> args, command_line& line, std::string& problem) {
  std::vector<const char*> names;
  bool options_end = false;  // after "--", a file name may begin with "-"
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (options_end) {
      names.push_back(args[i]);
    } else if (arg == "--") {
      options_end = true;
    } else if (const option_info* option = find_option(arg)) {
      if (!parse_option(*option, args, i, line, problem)) return parse_result::wrong;
      if (option->id == option_id::help) return parse_result::help;
      if (option->id == option_id::version) return parse_result::version;
    } else if (arg.size() > 1 && arg[0] == '-') {
      problem = "unknown option " + printable(arg, text_encoding::utf8);
      return parse_result::wrong;
    } else {
      names.push_back(args[i]);
    }
  }
  if (names.empty()) {
    problem = "no BOOKSFILE";
    return parse_result::wrong;
  }
  if (names.size() > 2) {
    problem = "more than BOOKSFILE and TEXTFILE";
    return parse_result::wrong;
  }
  if (line.against_rtl && !line.against) {
    problem = "--against-rtl without --against";
    return parse_result::wrong;
  }
  if (line.against_utf8 && !line.against) {
    problem = "--against-utf8 without --against";
    return parse_result::wrong;
  }
  if (line.against && (line.scheme || line.closest_scheme)) {
    problem = "--against and --versification together: compare with one of them";
    return parse_result::wrong;
  }
  if (line.inventory && line.format != output_format::gnu) {
    problem = "--inventory writes lines of its own: no --format with it";
    return parse_result::wrong;
  }
  line.books = names[0];
  if (names.size() == 2 && std::string_view(names[1]) != "-") line.text = names[1];
  if (line.against && std::string_view(line.reference_text) == "-" && !line.text) {
    problem = "standard input can stand for one file only";
    return parse_result::wrong;
  }
  return parse_result::run;
}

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
std::string closest_summary(const chapter_list& text, const std::vector<scheme_distance>& ranking) {
  bool any_code = std::any_of(text.chapters.begin(), text.chapters.end(), [&text](const chapter_size& chapter) {
    return text.rows[static_cast<std::size_t>(chapter.row)].code != no_book_code;
  });
  if (!any_code) return "; no versification is closest: no chapter is of a book with a code";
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

int run(const command_line& line, run_environment& environment) {
  byte_sink& errors = environment.standard_error();
  auto fail = [&](std::string_view what, std::string_view name) {
    say(errors, failure(environment, std::string(what) + " " + printable_file_name(name)));
    return status_failed;
  };
  input_file books, text, reference_books, reference_text;
  if (!open_books(environment, line.books, books)) return fail("cannot open", line.books);
  if (!open_input(environment, line.text, text)) return fail("cannot open", line.text);
  if (line.against) {
    if (!open_books(environment, line.reference_books, reference_books))
      return fail("cannot open", line.reference_books);
    if (!open_input(environment, line.reference_text, reference_text))
      return fail("cannot open", line.reference_text);
  }

  // The reference is checked first and quietly: its chapters are only worth comparing when it
  // converts.
  auto reference_table = std::make_unique<book_table>();
  chapter_list reference{reference_text.name, reference_table.get(), {}, {}};
  if (line.against) {
    diagnostics::collector quiet;
    text_counts counts;
    if (!check_books_file(*reference_books.source, reference_books.name, *reference_table, quiet,
                          line.against_utf8, nullptr, &reference.rows))
      return fail("cannot read", reference_books.name);
    if (!check_text(*reference_text.source, reference_text.name, *reference_table, line.against_rtl,
                    quiet, counts, &reference.chapters, line.against_utf8))
      return fail("cannot read", reference_text.name);
    if (quiet.errors() > 0) {
      say(errors, std::string(program) + ": the reference " + printable_file_name(reference_books.name) + " " +
                      printable_file_name(reference_text.name) + " has " + count_of(quiet.errors(), "error") +
                      "; check it on its own first\n");
      return status_failed;
    }
  }

  std::unique_ptr<diagnostic_formatter> format;
  switch (line.format) {
    case output_format::gnu: format = std::make_unique<gnu_formatter>(); break;
    case output_format::json: format = std::make_unique<json_formatter>(); break;
    case output_format::sarif: format = std::make_unique<sarif_formatter>(ZELBRIM_VERSION); break;
  }
  // With --inventory the diagnostics are only counted, for the summary and the status.
  std::optional<diagnostics::collector> out_place;
  if (line.inventory)
    out_place.emplace();
  else
    out_place.emplace(environment.standard_output(), *format, line.all);
  diagnostics::collector& out = *out_place;
  for (const diagnostic_kind_info& row : diagnostic_kinds()) {
    auto k = static_cast<std::size_t>(row.kind);
    out.set_reported(row.kind, (out.reports(row.kind) || line.enabled[k]) && !line.ignored[k]);
  }
  std::unique_ptr<byte_inventory> inventory;
  if (line.inventory) inventory = std::make_unique<byte_inventory>(line.utf8);
  auto table = std::make_unique<book_table>();
  chapter_list checked{text.name, table.get(), {}, {}};
  bool versification = line.scheme || line.closest_scheme;
  lost_books lost;
  if (!check_books_file(*books.source, books.name, *table, out, line.utf8, &lost, &checked.rows, versification)) {
    out.finish();
    return fail("cannot read", books.name);
  }
  text_counts counts;
  if (!check_text(*text.source, text.name, *table, line.rtl, out, counts,
                  line.against || versification ? &checked.chapters : nullptr, line.utf8, &lost, inventory.get())) {
    out.finish();
    return fail("cannot read", text.name);
  }
  lost.report(out, books.name, text.name);
  if (line.against) compare_versification(checked, reference, out);
  std::string closest;  // for the summary line
  if (versification) {
    const versification_scheme* scheme = line.scheme;
    if (line.closest_scheme) {
      std::vector<scheme_distance> ranking = rank_schemes(checked);
      scheme = ranking.front().scheme;
      closest = closest_summary(checked, ranking);
    }
    report_scheme_differences(checked, books.name, *scheme, differ_from_scheme(checked, *scheme), out);
  }
  out.finish();
  if (inventory && !say(environment.standard_output(), inventory->lines())) throw write_failure{};
  if (!line.quiet && !say(errors, summary(counts, out, closest))) return status_failed;
  if (out.errors() > 0 || (line.strict && out.warnings() > 0)) return status_errors;
  return status_clean;
}

}  // namespace

int run_check(std::span<const char* const> args, run_environment& environment) {
  command_line line;
  std::string problem;
  parse_result parsed = parse(args, line, problem);
  switch (parsed) {
    case parse_result::help:
    case parse_result::version: {
      std::string text = std::string(program) + " " + ZELBRIM_VERSION + "\n";
      if (parsed == parse_result::help) text = std::string(usage) + std::string(help_head) + options_help() + std::string(help_tail);
      if (say(environment.standard_output(), text)) return status_clean;
      say(environment.standard_error(), failure(environment, "cannot write to standard output"));
      return status_failed;
    }
    case parse_result::wrong:
      say(environment.standard_error(), std::string(program) + ": " + problem + "\n");
      say(environment.standard_error(), usage);
      return status_failed;
    case parse_result::run:
      break;
  }
  try {
    return run(line, environment);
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
