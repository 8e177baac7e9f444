/*
 * Holds the command-line options as data and answers the questions the parser and the help text
 * ask of them. The parser finds an option by its name and turns the word after it into a position
 * in the option's list of choices, and the help text is laid out from the same rows, so an option
 * is described in one place.
 */
#include "import/import_options.h"

#include <array>

namespace zelbrim::import {

namespace {

using enum option_id;

// The order of the words in a choices field matters: the parser casts a word's position to the
// option's enum, so the words must stand in the order of its enumerators. A metavar with empty
// choices takes any value.
constexpr std::array<option_info, 14> option_table{{
    {"-b", books_file, "BOOKSFILE", "", "the books file to write"},
    {"-o", text_file, "TEXTFILE", "", "the text to write; - is standard output"},
    {"--from", from, "usfm|vpl|csv|tsv", "usfm|vpl|csv|tsv", "the format of every source (told from each file's content otherwise)"},
    {"--encoding", encoding, "utf8|latin1", "utf8|latin1", "the outputs in UTF-8 (the default; convert with option u) or ISO-8859-1"},
    {"--numbers", numbers, "canon|order", "canon|order", "book numbers by the book-code table (the default) or 1, 2, 3 in source order"},
    {"--name", name, "h|toc1|toc2|toc3", "h|toc1|toc2|toc3", "the USFM line that names each book (default h)"},
    {"--notes", notes, "drop|brackets", "drop|brackets", "footnotes and cross references left out (the default) or kept as [text]"},
    {"--titles", titles, "drop|verse", "drop|verse", "psalm titles left out (the default) or put at the start of verse 1"},
    {"--names-from", names_from, "BOOKSFILE", "", "names of verse-per-line and table books from this books file's codes"},
    {"--format", format, "gnu|json|sarif", "gnu|json|sarif", "diagnostics as GNU lines (the default), JSON Lines or one SARIF log"},
    {"--all", all, "", "", "every diagnostic, not 20 of a tag at most"},
    {"-q", quiet, "", "", "no summary line on standard error"},
    {"--help", help, "", "", "this text"},
    {"--version", version, "", "", "the version"},
}};

constexpr std::size_t help_column = 24;

}  // namespace

std::span<const option_info> import_options() { return option_table; }

const option_info* find_option(std::string_view name) {
  // The whole argument has to match, letter case included, so "--notes=drop" finds nothing; a
  // value is a separate argument.
  for (const option_info& option : option_table)
    if (option.name == name) return &option;
  return nullptr;
}

int choice_index(const option_info& option, std::string_view value) {
  std::string_view choices = option.choices;
  for (int index = 0;; ++index) {
    std::size_t bar = choices.find('|');
    // On the last word `bar` is npos and substr takes all that is left. For "brackets" in
    // "drop|brackets", the first round compares "drop" and cuts five characters, and the second
    // matches and returns 1.
    if (choices.substr(0, bar) == value) return index;
    if (bar == std::string_view::npos) return -1;
    choices.remove_prefix(bar + 1);
  }
}

std::string options_help() {
  std::string text;
  for (const option_info& option : option_table) {
    std::size_t line_start = text.size();
    text.append("  ").append(option.name);
    if (!option.metavar.empty()) text.append(" ").append(option.metavar);
    std::size_t width = text.size() - line_start;
    // At least one space must part the columns, or the help moves to the next line. "  --notes
    // drop|brackets" is 23 wide and fits; "  --encoding utf8|latin1" is 24 and does not. The test
    // also keeps the subtraction below from wrapping.
    if (width + 1 > help_column)
      text.append("\n").append(help_column, ' ');
    else
      text.append(help_column - width, ' ');
    text.append(option.help).append("\n");
  }
  // "--" has no row, because the parser handles it before it looks up options. The 4 is the width
  // of "  --".
  text.append("  --").append(help_column - 4, ' ').append("the end of the options: a source after it may begin with -\n");
  return text;
}

}  // namespace zelbrim::import
