// The frame of a bash completion function for a program whose options come from a table: what
// follows "--" is a file, an option's value is completed by the cases in between, and a word
// beginning with "-" is one of the options.
#pragma once

#include <string>
#include <string_view>

namespace zelbrim::completion {

// Appends the start of the function `name`, up to the "case $prev in" whose cases follow.
void begin_option_function(std::string& text, std::string_view name);

// Appends the end of the function: `options`, space-separated, for a word beginning with "-",
// a file name for any other.
void end_option_function(std::string& text, std::string_view options);

}  // namespace zelbrim::completion
