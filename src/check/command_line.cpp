/*
 * Turns the argument array into a command_line that the run can use without further checks on how
 * its options combine. parse_command_line walks the arguments once. It looks each up in the shared
 * option table and hands a match to parse_option, which stores the setting and moves the shared
 * index past any values it takes. Arguments that are not options collect as file names. Rules that
 * span several options are tested only after the walk, so options may come in any order. Each
 * failure puts its reason in `problem` and ends the parse at once.
 */
#include "check/command_line.h"

#include <optional>
#include <string_view>
#include <vector>

#include "check/versification.h"
#include "diagnostics/collector.h"
#include "diagnostics/kinds.h"
#include "diagnostics/messages.h"

namespace zelbrim::check {

using diagnostics::diagnostic_kind;
using diagnostics::diagnostic_kind_info;
using diagnostics::diagnostic_kinds;
using diagnostics::info;
using diagnostics::kind_count;
using diagnostics::kind_of_tag;
using diagnostics::printable;
using diagnostics::text_encoding;

namespace {

// The tags that an option's list may hold, for its usage error: ", "-separated.
std::string tags_for(const option_info& option) {
  // Filters with the same in_tag_set test as parse_tags, so the error text lists the tags that the
  // option accepts.
  std::string tags;
  for (const diagnostic_kind_info& row : diagnostic_kinds()) {
    if (!in_tag_set(option.takes, row)) continue;
    if (!tags.empty()) tags += ", ";
    tags += row.tag;
  }
  if (option.takes_all) tags += ", all";
  return tags;
}

// Reads the comma-separated tags of --enable or --ignore into `chosen`.
bool parse_tags(const option_info& option, std::string_view list, std::array<bool, kind_count>& chosen,
                std::string& problem) {
  while (true) {
    // Without a comma, find gives npos and substr takes the whole rest. For "a,b" the first pass
    // reads "a" and leaves "b" for the second.
    std::size_t comma = list.find(',');
    std::string_view tag = list.substr(0, comma);
    std::optional<diagnostic_kind> kind = kind_of_tag(tag);
    // Tested before the unknown-tag branch, so "all" need not be the tag of a kind.
    if (option.takes_all && tag == "all") {
      for (const diagnostic_kind_info& row : diagnostic_kinds()) chosen[static_cast<std::size_t>(row.kind)] = true;
    } else if (!kind) {
      problem = "unknown tag \"" + printable(tag, text_encoding::utf8) + "\" for " + std::string(option.name) + "; the tags are " +
                tags_for(option);
      return false;
    } else if (!in_tag_set(option.takes, info(*kind))) {
      problem = std::string(tag) + " is an error and cannot be ignored; the tags that can are " +
                tags_for(option);
      return false;
    } else {
      chosen[static_cast<std::size_t>(*kind)] = true;
    }
    // Must come before remove_prefix: npos + 1 wraps to 0, which would remove nothing and loop
    // forever on the last tag.
    if (comma == std::string_view::npos) return true;
    list.remove_prefix(comma + 1);
  }
}


// Takes the option at args[i] and what follows it; false with `problem` set when it is wrong.
bool parse_option(const option_info& option, std::span<const char* const> args, std::size_t& i, command_line& line,
                  std::string& problem) {
  // Covers the options with exactly one value, so the cases below can read args[++i] without a
  // bounds check. The value is taken as it stands, even if it begins with "-": in "--format
  // --quiet", "--quiet" is the format name.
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
      // Two values must follow: with i = 1, args needs at least 4 entries, the last read being
      // args[3].
      if (i + 2 >= args.size()) {
        problem = "--against needs REFBOOKS and REFTEXT";
        return false;
      }
      line.against = true;
      line.reference_books = args[++i];
      line.reference_text = args[++i];
      break;
    // Repeated lists add up. A kind both enabled and ignored stays ignored, since choose_kinds
    // applies `ignored` last.
    case option_id::enable: return parse_tags(option, args[++i], line.enabled, problem);
    case option_id::ignore: return parse_tags(option, args[++i], line.ignored, problem);
    case option_id::versification: {
      std::string_view name = args[++i];
      // Both fields are set each time, so the last --versification wins: "auto" and then a
      // scheme's name clears closest_scheme.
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
      for (const output_format_info& format : output_formats)
        if (format.name == name) {
          line.format = format.format;
          return true;
        }
      problem = "unknown format \"" + printable(name, text_encoding::utf8) + "\" for --format; the formats are";
      // The first name follows a space and the others a comma: "the formats are gnu, json, sarif".
      for (const output_format_info& format : output_formats)
        problem += (format.name == output_formats.front().name ? " " : ", ") + std::string(format.name);
      return false;
    }
  }
  return true;
}

}  // namespace

parse_result parse_command_line(std::span<const char* const> args, command_line& line, std::string& problem) {
  std::vector<const char*> names;
  bool options_end = false;  // after "--", a file name may begin with "-"
  // Starts at 1 to skip the program's name. parse_option advances `i` too, so option values never
  // reach the tests below.
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // Checked first, so a second "--" is a file name.
    if (options_end) {
      names.push_back(args[i]);
    } else if (arg == "--") {
      options_end = true;
    } else if (const option_info* option = find_option(arg)) {
      if (!parse_option(*option, args, i, line, problem)) return parse_result::wrong;
      // Returns before the file checks, so --help works without a BOOKSFILE, and the arguments
      // after it are not read.
      if (option->id == option_id::help) return parse_result::help;
      if (option->id == option_id::version) return parse_result::version;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" has size 1 and falls through to the file names.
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
  // compare_chapters would otherwise report both comparisons into the same collector.
  if (line.against && (line.scheme || line.closest_scheme)) {
    problem = "--against and --versification together: compare with one of them";
    return parse_result::wrong;
  }
  // Compares the resulting format, so an explicit "--format gnu" is accepted with --inventory.
  if (line.inventory && line.format != output_format::gnu) {
    problem = "--inventory writes lines of its own: no --format with it";
    return parse_result::wrong;
  }
  line.books = names[0];
  // "-" and a missing name both leave `text` null, so the next test needs only one check for
  // standard input.
  if (names.size() == 2 && std::string_view(names[1]) != "-") line.text = names[1];
  // `against` is tested first because reference_text is null without it, and a string_view cannot
  // be built from null. A books file "-" does not count here, being opened as a file of that name.
  if (line.against && std::string_view(line.reference_text) == "-" && !line.text) {
    problem = "standard input can stand for one file only";
    return parse_result::wrong;
  }
  return parse_result::run;
}

}  // namespace zelbrim::check
