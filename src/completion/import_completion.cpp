/*
 * Writes the bash completion function as text: the shared frame opens it, each option that takes a
 * value adds a case, and the collected option names close it.
 */
#include "completion/import_completion.h"

#include <string_view>

#include "completion/option_function.h"
#include "import/import_options.h"

namespace zelbrim::completion {

using import::import_options;
using import::option_info;

std::string import_bash_completion() {
  std::string text;
  begin_option_function(text, "_zelbrim_import");
  std::string options;
  for (const option_info& option : import_options()) {
    // Names are collected before the skip below, so options without a value are offered too.
    options.append(options.empty() ? "" : " ").append(option.name);
    if (option.metavar.empty()) continue;
    text.append("    ").append(option.name).append(") ");
    if (option.choices.empty()) {
      // A file to write or to read.
      text.append("COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n");
      continue;
    }
    // compgen -W splits its words at spaces, so choices such as a|b become a b.
    std::string words(option.choices);
    for (char& c : words)
      if (c == '|') c = ' ';
    text.append("COMPREPLY=($(compgen -W \"").append(words).append("\" -- \"$cur\")); return ;;\n");
  }
  end_option_function(text, options);
  text.append("complete -o filenames -F _zelbrim_import zelbrim-import\n");
  return text;
}

}  // namespace zelbrim::completion
