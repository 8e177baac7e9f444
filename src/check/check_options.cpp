#include "check/check_options.h"

#include <string>

#include "check/versification_schemes.h"
#include "diagnostics/kinds.h"

namespace zelbrim::check {

using diagnostics::diagnostic_kind_info;
using diagnostics::diagnostic_kinds;

namespace {

using enum option_id;
using enum option_argument;

constexpr std::array<option_info, 15> option_table{{
    {"--rtl", rtl, none, "", "the text is right-to-left, as zelbrim's option h reads it"},
    {"--utf8", utf8, none, "", "the books file and the text are UTF-8, as zelbrim's option u reads them"},
    {"--strict", strict, none, "", "warnings count as errors for the exit status"},
    {"-q", quiet, none, "", "no summary line on standard error"},
    {"--all", all, none, "", "every diagnostic, and a note for each line folded into one"},
    {"--against", against, two_files, "REFBOOKS REFTEXT", "compare chapters and their verse counts with a reference text"},
    {"--against-rtl", against_rtl, none, "", "the reference text is right-to-left"},
    {"--against-utf8", against_utf8, none, "", "the reference's books file and text are UTF-8"},
    {"--versification", versification, scheme_name, "SCHEME|auto",
     "compare chapters and their verse counts with a built-in scheme:"},
    {"--enable", enable, enable_tags, "TAG,...|all", "also run these checks of the translation:"},
    {"--ignore", ignore, ignore_tags, "TAG,...", "leave out the warnings of these tags, and do not count them"},
    {"--format", format, format_name, "gnu|json|sarif", "diagnostics as GNU lines (the default), JSON Lines or one SARIF log"},
    {"--inventory", inventory, none, "", "instead of diagnostics, each byte of the verse texts: count, first line"},
    {"--help", help, none, "", "this text"},
    {"--version", version, none, "", "the version"},
}};

// The help column, and the widest name and metavar that fit before it on the same line.
constexpr std::size_t help_column = 18;

}  // namespace

std::span<const option_info> check_options() { return option_table; }

const option_info* find_option(std::string_view name) {
  for (const option_info& option : option_table)
    if (option.name == name) return &option;
  return nullptr;
}

std::string options_help() {
  // Appends only: GCC at -O3 sees a false overlap in concatenations of temporaries here.
  std::string text;
  for (const option_info& option : option_table) {
    std::size_t line_start = text.size();
    text.append("  ").append(option.name);
    if (!option.metavar.empty()) text.append(" ").append(option.metavar);
    std::size_t width = text.size() - line_start;
    if (width + 1 > help_column)
      text.append("\n").append(help_column, ' ');
    else
      text.append(help_column - width, ' ');
    text.append(option.help);
    // The schemes are named by their table, the checks on request by the kinds table.
    if (option.argument == option_argument::scheme_name) {
      text.append("\n").append(help_column, ' ');
      for (const versification_scheme& scheme : versification_schemes())
        text.append(scheme.name == versification_schemes().front().name ? "" : ", ").append(scheme.name);
      text.append("; auto: the one the text is closest to");
    }
    if (option.argument == option_argument::enable_tags)
      for (const diagnostic_kind_info& row : diagnostic_kinds())
        if (row.on_request) text.append(text.back() == ':' ? " " : ", ").append(row.tag);
    text.append("\n");
  }
  text.append("  --").append(help_column - 4, ' ').append("the end of the options: a file name after it may begin with -\n");
  return text;
}

}  // namespace zelbrim::check
