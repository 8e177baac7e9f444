#include "check/completion.h"

#include <string_view>

#include "check/check_options.h"
#include "check/diagnostic_kinds.h"
#include "check/versification_schemes.h"

namespace zelbrim::check {

namespace {

// The tags worth offering after an option: for --enable the checks on request (the others
// are on already), for --ignore the warnings (errors cannot be ignored).
std::string tag_words(option_argument argument) {
  std::string words;
  for (const diagnostic_kind_info& row : diagnostic_kinds()) {
    if (row.import_only || (argument == option_argument::enable_tags ? !row.on_request : row.level == severity::error))
      continue;
    words.append(words.empty() ? "" : " ").append(row.tag);
  }
  if (argument == option_argument::enable_tags) words.append(" all");
  return words;
}

constexpr std::string_view head = R"(# bash completion for zelbrim and zelbrim-check. Written by the build from zelbrim-check's
# tables of options, formats and tags; do not edit.

# A comma-separated list: the words complete the part after the last comma.
_zelbrim_check_list() {
  local cur=$1 words=$2
  local prefix=${cur%"${cur##*,}"}
  COMPREPLY=($(compgen -P "$prefix" -W "$words" -- "${cur##*,}"))
  compopt -o nospace 2>/dev/null
}

_zelbrim_check() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  COMPREPLY=()
  local i
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == -- ]] && { COMPREPLY=($(compgen -f -- "$cur")); return; }
  done
  case $prev in
)";

constexpr std::string_view zelbrim_function = R"(_zelbrim() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  COMPREPLY=()
  case $COMP_CWORD in
    1) COMPREPLY=($(compgen -f -- "$cur")) ;;
    2 | 3) ;;
    *) COMPREPLY=($(compgen -W "h d l" -- "$cur")) ;;
  esac
}

complete -o filenames -F _zelbrim_check zelbrim-check
complete -o filenames -F _zelbrim zelbrim
)";

}  // namespace

std::string bash_completion() {
  // Appends only: GCC at -O3 sees a false overlap in concatenations of temporaries here.
  std::string text(head);
  std::string options;
  for (const option_info& option : check_options()) {
    options.append(options.empty() ? "" : " ").append(option.name);
    switch (option.argument) {
      case option_argument::enable_tags:
      case option_argument::ignore_tags:
        text.append("    ").append(option.name).append(") _zelbrim_check_list \"$cur\" \"");
        text.append(tag_words(option.argument)).append("\"; return ;;\n");
        break;
      case option_argument::format_name:
        text.append("    ").append(option.name).append(") COMPREPLY=($(compgen -W \"");
        for (std::string_view name : output_format_names)
          text.append(name == output_format_names.front() ? "" : " ").append(name);
        text.append("\" -- \"$cur\")); return ;;\n");
        break;
      case option_argument::scheme_name:
        text.append("    ").append(option.name).append(") COMPREPLY=($(compgen -W \"");
        for (const versification_scheme& scheme : versification_schemes()) text.append(scheme.name).append(" ");
        text.append("auto\" -- \"$cur\")); return ;;\n");
        break;
      case option_argument::none:
      case option_argument::two_files:
        break;
    }
  }
  text.append("  esac\n");
  text.append("  if [[ $cur == -* ]]; then\n");
  text.append("    COMPREPLY=($(compgen -W \"").append(options).append(" --\" -- \"$cur\"))\n");
  text.append("  else\n");
  text.append("    COMPREPLY=($(compgen -f -- \"$cur\"))\n");
  text.append("  fi\n}\n\n");
  text.append(zelbrim_function);
  return text;
}

}  // namespace zelbrim::check
