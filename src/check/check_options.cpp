/*
 * One constant table describes the command-line options, and the lookup by name, the usage lines
 * and the option help are all read from it, so a new row shows up in each of them. The order of
 * its rows is the order of the output, and it also decides which options are shown nested in
 * another. Scheme names and the tags of checks on request are fetched from their own tables when
 * the help is built.
 */
#include "check/check_options.h"

#include <string>

#include "check/versification_schemes.h"
#include "diagnostics/kinds.h"

namespace zelbrim::check {

using diagnostics::diagnostic_kind_info;
using diagnostics::diagnostic_kinds;
using diagnostics::severity;

using diagnostics::diagnostic_kind_info;
using diagnostics::diagnostic_kinds;

namespace {

using enum option_id;
using enum option_argument;
using enum usage_form;

// A within_previous row must stand directly behind the option it belongs to, or behind another
// such row, since usage_item gathers only an unbroken run of them. Help that ends in a colon is
// completed by options_help with a list. Hidden rows are left out of the usage lines but are still
// found by name and explained in the help.
constexpr std::array<option_info, 15> option_table{{
    {"--rtl", rtl, none, "", "the text is right-to-left, as zelbrim's option h reads it"},
    {"--utf8", utf8, none, "", "the books file and the text are UTF-8, as zelbrim's option u reads them"},
    {"--strict", strict, none, "", "warnings count as errors for the exit status"},
    {"-q", quiet, none, "", "no summary line on standard error"},
    {"--all", all, none, "", "every diagnostic, and a note for each line folded into one"},
    {"--against", against, two_files, "REFBOOKS REFTEXT", "compare chapters and their verse counts with a reference text"},
    {"--against-rtl", against_rtl, none, "", "the reference text is right-to-left", within_previous},
    {"--against-utf8", against_utf8, none, "", "the reference's books file and text are UTF-8", within_previous},
    {"--versification", versification, scheme_name, "SCHEME|auto",
     "compare chapters and their verse counts with a built-in scheme:"},
    {"--enable", enable, tags, "TAG,...|all", "also run these checks of the translation:", own, tag_set::every_kind,
     tag_set::on_request, true},
    {"--ignore", ignore, tags, "TAG,...", "leave out the warnings of these tags, and do not count them", own,
     tag_set::warnings, tag_set::warnings},
    {"--format", format, format_name, "gnu|json|sarif", "diagnostics as GNU lines (the default), JSON Lines or one SARIF log"},
    {"--inventory", inventory, none, "", "instead of diagnostics, each byte of the verse texts: count, first line"},
    {"--help", help, none, "", "this text", hidden},
    {"--version", version, none, "", "the version", hidden},
}};

// The help column, and the widest name and metavar that fit before it on the same line.
constexpr std::size_t help_column = 18;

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
constexpr std::string_view usage_start = "Usage: zelbrim-check";
constexpr std::string_view usage_indent = "       ";
// The usage lines are broken before an option that would take them past this width.
constexpr std::size_t usage_width = 100;

// "[--against REFBOOKS REFTEXT [--against-rtl] [--against-utf8]]": an option with those shown
// within it, from `at` on.
std::string usage_item(std::span<const option_info> options, std::size_t& at) {
  // Appends only: GCC at -O3 sees a false overlap in concatenations of temporaries here.
  std::string item("[");
  item.append(options[at].name);
  if (!options[at].metavar.empty()) item.append(" ").append(options[at].metavar);
  // Leaves `at` on the last row taken, so that the caller's ++at goes on behind it: --against
  // starts at row 5, takes rows 6 and 7, and the loop continues with --versification at 8.
  while (at + 1 < options.size() && options[at + 1].usage == within_previous)
    item.append(" [").append(options[++at].name).append("]");
  return item.append("]");
}

}  // namespace

std::span<const option_info> check_options() { return option_table; }

// Only the whole name matches, so an argument joined to it must be split off beforehand. The
// pointer is into the constant table and stays valid for the whole run; null means no such option.
const option_info* find_option(std::string_view name) {
  for (const option_info& option : option_table)
    if (option.name == name) return &option;
  return nullptr;
}

bool in_tag_set(tag_set set, const diagnostic_kind_info& row) {
  // The importer's own kinds are never the checker's to enable, ignore or offer.
  if (row.import_only) return false;
  switch (set) {
    case tag_set::none: return false;
    case tag_set::every_kind: return true;
    // Every level other than error counts here, not one particular level.
    case tag_set::warnings: return row.level != severity::error;
    case tag_set::on_request: return row.on_request;
  }
  return false;
}

std::string usage_text() {
  std::string text(usage_start);
  std::size_t line_start = 0;
  std::span<const option_info> options = option_table;
  for (std::size_t at = 0; at < options.size(); ++at) {
    if (options[at].usage != own) continue;
    std::string item = usage_item(options, at);
    // The 1 is the space before the item. After --all the first line has 61 characters, and the
    // --against item has 61 more: 61 + 1 + 61 = 123 is past 100, so it moves to a new line. An
    // item is never split, even if it is wider than the limit by itself.
    if (text.size() - line_start + 1 + item.size() > usage_width) {
      // Taken before the line feed is appended, hence the 1 that steps over it; the indent then
      // counts towards the new line's width.
      line_start = text.size() + 1;
      text.append("\n").append(usage_indent);
    } else {
      text.append(" ");
    }
    text.append(item);
  }
  text.append("\n").append(usage_indent).append("BOOKSFILE [TEXTFILE]\n");
  return text;
}

std::string options_help() {
  // Appends only: GCC at -O3 sees a false overlap in concatenations of temporaries here.
  std::string text;
  for (const option_info& option : option_table) {
    std::size_t line_start = text.size();
    text.append("  ").append(option.name);
    if (!option.metavar.empty()) text.append(" ").append(option.metavar);
    std::size_t width = text.size() - line_start;
    // At least one space must remain before the help. "  --rtl" is 7 wide and gets 11 spaces; "
    // --ignore TAG,..." is 18 wide, so its help starts on the next line. The test also keeps the
    // subtraction below from wrapping around.
    if (width + 1 > help_column)
      text.append("\n").append(help_column, ' ');
    else
      text.append(help_column - width, ' ');
    text.append(option.help);
    // The schemes are named by their table, the checks on request by the kinds table.
    if (option.argument == option_argument::scheme_name) {
      text.append("\n").append(help_column, ' ');
      // The first scheme is recognised by its name to go without a comma, which relies on no later
      // scheme sharing that name.
      for (const versification_scheme& scheme : versification_schemes())
        text.append(scheme.name == versification_schemes().front().name ? "" : ", ").append(scheme.name);
      text.append("; auto: the one the text is closest to");
    }
    // The help text's closing colon marks the first tag, which gets a space; after it the text
    // ends in a tag, so the others get a comma.
    if (option.offers == tag_set::on_request)
      for (const diagnostic_kind_info& row : diagnostic_kinds())
        if (row.on_request) text.append(text.back() == ':' ? " " : ", ").append(row.tag);
    text.append("\n");
  }
  // The end marker is no row of the table, so it is added by hand; "  --" takes 4 characters of
  // the help column.
  text.append("  --").append(help_column - 4, ' ').append("the end of the options: a file name after it may begin with -\n");
  return text;
}

std::string help_text() { return usage_text().append(help_head).append(options_help()).append(help_tail); }

}  // namespace zelbrim::check
