// The bash completion of zelbrim-import, written from its table of options so that it cannot
// drift from them.
#pragma once

#include <string>

namespace zelbrim::completion {

// The completion function of zelbrim-import and the `complete` line that binds it.
std::string import_bash_completion();

}  // namespace zelbrim::completion
