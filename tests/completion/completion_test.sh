#!/usr/bin/env bash
# Loads the generated bash completion and checks what it offers for typical command lines.
# Usage: completion_test.sh COMPLETION_FILE
set -uo pipefail
export LC_ALL=C  # the order of sort
source "$1"
cd "$(mktemp -d)" && trap 'rm -rf "$PWD"' EXIT
touch books.txt text.txt
failures=0

# expect FUNCTION "EXPECTED WORDS" WORD...: completes the last word of the command line.
expect() {
  local function=$1 expected=$2
  shift 2
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "$function"
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' ')
  if [[ $got != "$expected" ]]; then
    echo "for '${COMP_WORDS[*]}': expected '$expected', got '$got'" >&2
    failures=$((failures + 1))
  fi
}

expect _zelbrim_check "--ignore --inventory" zelbrim-check --i
expect _zelbrim_check "--against --against-rtl --against-utf8" zelbrim-check --ag
expect _zelbrim_check "sarif" zelbrim-check --format s
expect _zelbrim_check "gnu json sarif" zelbrim-check --format ""
expect _zelbrim_check "eng" zelbrim-check --versification e
expect _zelbrim_check "auto" zelbrim-check --versification a
expect _zelbrim_check "verse-gap" zelbrim-check --ignore verse-g
expect _zelbrim_check "" zelbrim-check --ignore verse-o
expect _zelbrim_check "repeated-word,unmatched-pair" zelbrim-check --enable repeated-word,u
expect _zelbrim_check "all repeated-word unmatched-pair" zelbrim-check --enable ""
expect _zelbrim_check "repeated-word,all repeated-word,unmatched-pair" zelbrim-check --enable repeated-word,
expect _zelbrim_check "books.txt" zelbrim-check --strict bo
expect _zelbrim_check "books.txt text.txt" zelbrim-check --against ""
expect _zelbrim_check "" zelbrim-check -- --i
# The word being typed is no end of the options, even when it is "--".
expect _zelbrim_check "-- --against --against-rtl --against-utf8 --all --enable --format --help --ignore --inventory --rtl --strict --utf8 --versification --version" zelbrim-check --
expect _zelbrim "books.txt" zelbrim b
expect _zelbrim "" zelbrim books.txt K
expect _zelbrim "d" zelbrim books.txt KJV "King James" d
expect _zelbrim "d h l u" zelbrim books.txt KJV "King James" ""
expect _zelbrim_import "--name --names-from --notes --numbers" zelbrim-import --n
expect _zelbrim_import "latin1" zelbrim-import --encoding l
expect _zelbrim_import "csv tsv usfm vpl" zelbrim-import --from ""
expect _zelbrim_import "h toc1 toc2 toc3" zelbrim-import --name ""
expect _zelbrim_import "books.txt" zelbrim-import -b bo
expect _zelbrim_import "text.txt" zelbrim-import -b books.txt -o t

[[ $(complete -p zelbrim-check) == *_zelbrim_check* && $(complete -p zelbrim) == *_zelbrim* &&
   $(complete -p zelbrim-import) == *_zelbrim_import* ]] ||
  { echo "the functions are not bound to the programs" >&2; failures=$((failures + 1)); }
((failures == 0))
