#include "completion/import_completion.h"

#include <string_view>

#include "import/import_options.h"

namespace zelbrim::completion {

using import::import_options;
using import::option_info;

std::string import_bash_completion() {
  std::string text =
      "_zelbrim_import() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      "  COMPREPLY=()\n"
      "  local i\n"
      "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      "    [[ ${COMP_WORDS[i]} == -- ]] && { COMPREPLY=($(compgen -f -- \"$cur\")); return; }\n"
      "  done\n"
      "  case $prev in\n";
  std::string options;
  for (const option_info& option : import_options()) {
    options.append(options.empty() ? "" : " ").append(option.name);
    if (option.metavar.empty()) continue;
    text.append("    ").append(option.name).append(") ");
    if (option.choices.empty()) {
      // A file to write or to read.
      text.append("COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n");
      continue;
    }
    std::string words(option.choices);
    for (char& c : words)
      if (c == '|') c = ' ';
    text.append("COMPREPLY=($(compgen -W \"").append(words).append("\" -- \"$cur\")); return ;;\n");
  }
  text.append("  esac\n");
  text.append("  if [[ $cur == -* ]]; then\n");
  text.append("    COMPREPLY=($(compgen -W \"").append(options).append(" --\" -- \"$cur\"))\n");
  text.append("  else\n");
  text.append("    COMPREPLY=($(compgen -f -- \"$cur\"))\n");
  text.append("  fi\n}\n\n");
  text.append("complete -o filenames -F _zelbrim_import zelbrim-import\n");
  return text;
}

}  // namespace zelbrim::completion
