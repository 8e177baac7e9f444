// The run sequence: command line, books file, document start, book table, text conversion,
// document end, and the turning of a fatal error into its message and exit status.
#pragma once

#include <span>

#include "platform/run_environment.h"

namespace zelbrim {

// Runs zelbrim with `args` (the program's name first) and returns the exit status: 0 after a
// complete run, 1 after a fatal error, whose message then stands on standard error.
int run_zelbrim(std::span<const char* const> args, run_environment& environment);

}  // namespace zelbrim
