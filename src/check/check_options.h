// zelbrim-check's command-line options, in one table that the parser, --help and the shell
// completion all read.
#pragma once

#include <array>
#include <span>
#include <string_view>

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
  two_files,  // --against REFBOOKS REFTEXT
  enable_tags,  // TAG,... or all
  ignore_tags,  // TAG,... of warnings
  format_name,  // one of the output formats
  scheme_name,  // a versification scheme or auto
};

struct option_info {
  std::string_view name;  // as typed: "--strict"
  option_id id;
  option_argument argument;
  std::string_view metavar;  // what --help shows after the name, or empty
  std::string_view help;     // one line for --help
};

// The options, in the order --help lists them.
std::span<const option_info> check_options();

// The option named `name`, if any.
const option_info* find_option(std::string_view name);

// The forms --format writes.
enum class output_format { gnu, json, sarif };
inline constexpr std::array<std::string_view, 3> output_format_names{"gnu", "json", "sarif"};

// The option lines of --help, two columns.
std::string options_help();

}  // namespace zelbrim::check
