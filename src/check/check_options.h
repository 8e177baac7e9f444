// zelbrim-check's command-line options, in one table that the parser, the usage and --help
// texts and the shell completion all read.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "diagnostics/kinds.h"

namespace zelbrim::check {

enum class option_id {
  rtl,
  utf8,
  strict,
  quiet,
  all,
  against,
  against_rtl,
  against_utf8,
  versification,
  enable,
  ignore,
  format,
  inventory,
  help,
  version,
};

// What follows an option on the command line.
enum class option_argument {
  none,
  two_files,    // --against REFBOOKS REFTEXT
  tags,         // TAG,..., of the tags the option takes
  format_name,  // one of the output formats
  scheme_name,  // a versification scheme or auto
};

// Which tags an option's list takes, or offers for completion.
enum class tag_set {
  none,
  every_kind,  // the tag of every kind
  warnings,    // the tags of warnings: errors cannot be left out
  on_request,  // the checks that run only when asked for
};

// How the usage line shows an option.
enum class usage_form {
  own,             // "[--strict]"
  within_previous,  // inside the brackets of the option before: "[--against ... [--against-rtl]]"
  hidden,          // not shown: --help and --version
};

struct option_info {
  std::string_view name;  // as typed: "--strict"
  option_id id;
  option_argument argument;
  std::string_view metavar;  // what --help shows after the name, or empty
  std::string_view help;     // one line for --help
  usage_form usage = usage_form::own;
  tag_set takes = tag_set::none;   // the tags its list may hold
  tag_set offers = tag_set::none;  // those worth completing: the others are on, or cannot be chosen
  bool takes_all = false;          // "all" stands for every tag
};

// The options, in the order --help lists them.
std::span<const option_info> check_options();

// The option named `name`, if any.
const option_info* find_option(std::string_view name);

// True when `row`'s tag is one of `set`.
bool in_tag_set(tag_set set, const diagnostics::diagnostic_kind_info& row);

// The forms --format writes, each with its name.
enum class output_format { gnu, json, sarif };
struct output_format_info {
  std::string_view name;
  output_format format;
};
inline constexpr std::array<output_format_info, 3> output_formats{{
    {"gnu", output_format::gnu},
    {"json", output_format::json},
    {"sarif", output_format::sarif},
}};

// The usage lines: every shown option in brackets, then the files.
std::string usage_text();

// The option lines of --help, two columns.
std::string options_help();

// The whole of --help: the usage, what the program does, the options and the exit statuses.
std::string help_text();

}  // namespace zelbrim::check
