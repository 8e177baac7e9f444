// zelbrim-import's run: command line, sources, outputs, summary and exit status.
#pragma once

#include <span>

#include "platform/run_environment.h"

namespace zelbrim::import {

// Exit statuses.
inline constexpr int status_written = 0;  // the outputs are written (warnings allowed)
inline constexpr int status_errors = 1;   // an error in a source: nothing written
inline constexpr int status_failed = 2;   // a wrong command line, a file not read or written

// Runs zelbrim-import with `args` (the program's name first). Sources are opened through
// `environment.open_books_file`, "-" is standard input; the outputs are files written whole
// (or standard output for "-o -"); diagnostics go to standard output, unless the text does,
// and then to standard error, as the summary does.
int run_import(std::span<const char* const> args, run_environment& environment);

}  // namespace zelbrim::import
