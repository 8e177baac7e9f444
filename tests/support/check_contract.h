// The contract between zelbrim and zelbrim-check, for any input: the checker finds an error
// exactly when zelbrim stops on one, its first error is on the line where zelbrim stops, and
// without errors its counts are the elements of zelbrim's document. Used by the differential
// test and the fuzz target; it needs no test framework.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "memory_run.h"

namespace zelbrim::testing {

// What a checker run left: its exit status, the diagnostics and the summary line.
struct checker_result {
  int status;
  std::string diagnostics;
  std::string summary;
};

// Runs `zelbrim-check [--rtl] books.txt` with `text` on standard input; `more_files` are
// further files the checker may open, `max_read` the largest read it is handed.
checker_result run_checker(const std::string& books, const std::string& text, bool rtl,
                           std::vector<std::string> extra = {},
                           std::map<std::string, std::string> more_files = {},
                           std::size_t max_read = SIZE_MAX);

// Empty when the contract holds for this input, otherwise what broke it. `utf8`: the files
// are UTF-8, read by zelbrim with option u and by the checker with --utf8.
std::string contract_violation(const std::string& books, const std::string& text, bool rtl, bool utf8 = false);

// Empty when the other output forms agree with the GNU lines for this input, otherwise how
// they differ: with --enable all, the lines other than the translation checks' are those of a
// default run, and JSON Lines and SARIF give one record per line with its tag, in order, with
// the same status and summary.
std::string formats_violation(const std::string& books, const std::string& text, bool rtl);

// Empty when `--versification scheme` (a scheme's name or "auto") only adds warnings of its
// own to the run without it: versification and at most one book-code for a books-file line,
// with the rest of the output, the status and the summary's counts unchanged.
std::string versification_violation(const std::string& books, const std::string& text, bool rtl,
                                    const std::string& scheme, bool utf8 = false);

}  // namespace zelbrim::testing
