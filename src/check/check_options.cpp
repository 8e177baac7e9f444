#include "check/check_options.h"

#include <string>

#include "check/diagnostic_kinds.h"

namespace zelbrim::check {

namespace {

using enum option_id;
using enum option_argument;

constexpr std::array<option_info, 11> option_table{{
    {"--rtl", rtl, none, "", "the text is right-to-left, as zelbrim's option h reads it"},
    {"--strict", strict, none, "", "warnings count as errors for the exit status"},
    {"-q", quiet, none, "", "no summary line on standard error"},
    {"--against", against, two_files, "REFBOOKS REFTEXT", "compare chapters and their verse counts with a reference text"},
    {"--against-rtl", against_rtl, none, "", "the reference text is right-to-left"},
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
  std::string text;
  for (const option_info& option : option_table) {
    std::string left = "  " + std::string(option.name);
    if (!option.metavar.empty()) left += " " + std::string(option.metavar);
    if (left.size() + 1 > help_column)
      left += "\n" + std::string(help_column, ' ');
    else
      left.resize(help_column, ' ');
    text += left + std::string(option.help);
    // The checks on request are named by the kinds table.
    if (option.argument == option_argument::enable_tags)
      for (const diagnostic_kind_info& row : diagnostic_kinds())
        if (row.on_request) text += (text.back() == ':' ? " " : ", ") + std::string(row.tag);
    text += "\n";
  }
  text += "  --" + std::string(help_column - 4, ' ') + "the end of the options: a file name after it may begin with -\n";
  return text;
}

}  // namespace zelbrim::check
