// zelbrim-import's command-line options, in one table that the parser and --help read.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zelbrim::import {

enum class option_id {
  books_file,
  text_file,
  from,
  encoding,
  numbers,
  name,
  notes,
  titles,
  names_from,
  format,
  all,
  quiet,
  help,
  version,
};

struct option_info {
  std::string_view name;     // as typed: "--notes"
  option_id id;
  std::string_view metavar;  // what follows it, or empty for none
  std::string_view choices;  // the words it takes, "|"-separated, or empty for any value
  std::string_view help;     // one line for --help
};

// The options, in the order --help lists them.
std::span<const option_info> import_options();

// The option named `name`, if any.
const option_info* find_option(std::string_view name);

// The index of `value` among the option's choices, or -1.
int choice_index(const option_info& option, std::string_view value);

// The option lines of --help, two columns.
std::string options_help();

}  // namespace zelbrim::import
