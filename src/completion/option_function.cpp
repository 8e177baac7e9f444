/*
 * Appends the two halves of a bash function around the caller's cases, so begin, cases and end
 * must come in that order.
 */
#include "completion/option_function.h"

namespace zelbrim::completion {

void begin_option_function(std::string& text, std::string_view name) {
  text.append(name).append(R"(() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  COMPREPLY=()
  local i
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == -- ]] && { COMPREPLY=($(compgen -f -- "$cur")); return; }
  done
  case $prev in
)");
}

// This part runs after the case statement and overwrites COMPREPLY, so a caller's case must return
// to keep its own words.
void end_option_function(std::string& text, std::string_view options) {
  text.append("  esac\n");
  text.append("  if [[ $cur == -* ]]; then\n");
  text.append("    COMPREPLY=($(compgen -W \"").append(options).append(" --\" -- \"$cur\"))\n");
  text.append("  else\n");
  text.append("    COMPREPLY=($(compgen -f -- \"$cur\"))\n");
  text.append("  fi\n}\n\n");
}

}  // namespace zelbrim::completion
