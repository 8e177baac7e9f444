#include "completion/completion.h"

#include <string_view>

#include "check/check_options.h"
#include "check/versification_schemes.h"
#include "completion/option_function.h"
#include "diagnostics/kinds.h"
#include "driver/option_letters.h"

namespace zelbrim::completion {

using diagnostics::diagnostic_kind_info;
using diagnostics::diagnostic_kinds;

using namespace zelbrim::check;

namespace {

// The tags worth offering after an option, as its table row says.
std::string tag_words(const option_info& option) {
  std::string words;
  for (const diagnostic_kind_info& row : diagnostic_kinds())
    if (in_tag_set(option.offers, row)) words.append(words.empty() ? "" : " ").append(row.tag);
  if (option.takes_all) words.append(" all");
  return words;
}

constexpr std::string_view head = R"(# bash completion for zelbrim and zelbrim-check. Written by the build from zelbrim-check's
# tables of options, formats and tags; do not edit.

# A comma-separated list: the words not listed yet complete the part after the last comma.
_zelbrim_check_list() {
  local cur=$1 words=$2 word left=
  local prefix=${cur%"${cur##*,}"}
  for word in $words; do
    [[ ,$prefix == *,"$word",* ]] || left+=" $word"
  done
  COMPREPLY=($(compgen -P "$prefix" -W "$left" -- "${cur##*,}"))
  compopt -o nospace 2>/dev/null
}

)";

constexpr std::string_view zelbrim_head = R"(_zelbrim() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  COMPREPLY=()
  case $COMP_CWORD in
    1) COMPREPLY=($(compgen -f -- "$cur")) ;;
    2 | 3) ;;
    *) COMPREPLY=($(compgen -W ")";

constexpr std::string_view zelbrim_tail = R"(" -- "$cur")) ;;
  esac
}

complete -o filenames -F _zelbrim_check zelbrim-check
complete -o filenames -F _zelbrim zelbrim
)";

}  // namespace

std::string bash_completion() {
  // Appends only: GCC at -O3 sees a false overlap in concatenations of temporaries here.
  std::string text(head);
  begin_option_function(text, "_zelbrim_check");
  std::string options;
  for (const option_info& option : check_options()) {
    options.append(options.empty() ? "" : " ").append(option.name);
    switch (option.argument) {
      case option_argument::tags:
        text.append("    ").append(option.name).append(") _zelbrim_check_list \"$cur\" \"");
        text.append(tag_words(option)).append("\"; return ;;\n");
        break;
      case option_argument::format_name:
        text.append("    ").append(option.name).append(") COMPREPLY=($(compgen -W \"");
        for (const output_format_info& format : output_formats)
          text.append(format.name == output_formats.front().name ? "" : " ").append(format.name);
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
  end_option_function(text, options);
  text.append(zelbrim_head);
  for (const option_letter& option : option_letters)
    text.append(option.letter == option_letters.front().letter ? "" : " ").append(1, option.letter);
  text.append(zelbrim_tail);
  return text;
}

}  // namespace zelbrim::completion
