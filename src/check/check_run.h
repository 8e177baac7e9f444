// The checker's run: the command line read, then the books file, the text, the comparisons of
// chapters, the summary and the exit status, step by step.
#pragma once

#include <span>

#include "platform/run_environment.h"

namespace zelbrim::check {

// Exit statuses.
inline constexpr int status_clean = 0;     // no error (warnings allowed, unless strict)
inline constexpr int status_errors = 1;    // at least one error
inline constexpr int status_failed = 2;    // a wrong command line, a file not opened or read

// Runs zelbrim-check with `args` (the program's name first). Every file, the books file
// included, is opened through `environment.open_books_file`; a missing text file or a text
// "-" is standard input, a books file "-" the file of that name. Diagnostics go to standard
// output, the summary to standard error; the first failed write ends the run.
int run_check(std::span<const char* const> args, run_environment& environment);

}  // namespace zelbrim::check
