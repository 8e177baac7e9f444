// The bash completion of zelbrim and zelbrim-check, written from zelbrim-check's tables of
// options, output formats and tags and zelbrim's option letters, so that it cannot drift from them.
#pragma once

#include <string>

namespace zelbrim::completion {

// The whole completion file: a function for each program and the `complete` lines that
// bind them. The same file serves both names, as bash-completion loads it by either.
std::string bash_completion();

}  // namespace zelbrim::completion
