#!/usr/bin/env bash
# Builds the Debian package and the tarball from a configured build tree, unpacks each into a
# temporary root and checks that the installed programs convert and check the bundled sample
# and import a USFM book exactly as the built ones do, and that the three manual pages and the
# bash completion are installed.
# Usage: test_package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expected="$work/expected"
"$build/zelbrim" "$source/examples/books.txt" KJV "King James Version" \
  <"$source/examples/sample.txt" >"$expected" 2>"$expected.err"
# The sample converts, so the checker finds no error in it (warnings are allowed).
"$build/zelbrim-check" "$source/examples/books.txt" "$source/examples/sample.txt" \
  >"$expected.check" 2>"$expected.check.err"
usfm=$source/tests/data/usfm/bsb/66JUDBSB.usfm
"$build/zelbrim-import" -b "$expected.books" -o "$expected.import" "$usfm" >"$expected.import.out" 2>&1

check_root() {
  local root=$1
  local program=$root/usr/bin/zelbrim
  [[ -x $program ]] || { echo "no program in $root" >&2; exit 1; }
  local page
  for page in zelbrim zelbrim-check zelbrim-import; do
    [[ -f $root/usr/share/man/man1/$page.1 || -f $root/usr/share/man/man1/$page.1.gz ]] ||
      { echo "no manual page $page.1 in $root" >&2; exit 1; }
  done
  [[ -x $root/usr/bin/zelbrim-check ]] || { echo "no zelbrim-check in $root" >&2; exit 1; }
  [[ -x $root/usr/bin/zelbrim-import ]] || { echo "no zelbrim-import in $root" >&2; exit 1; }
  local name
  for name in zelbrim zelbrim-check zelbrim-import; do
    cmp "$build/completion/zelbrim-check" "$root/usr/share/bash-completion/completions/$name" ||
      { echo "no bash completion for $name in $root" >&2; exit 1; }
  done
  "$program" "$source/examples/books.txt" KJV "King James Version" \
    <"$source/examples/sample.txt" >"$work/got" 2>"$work/got.err"
  cmp "$expected" "$work/got"
  cmp "$expected.err" "$work/got.err"
  "$root/usr/bin/zelbrim-check" "$source/examples/books.txt" "$source/examples/sample.txt" \
    >"$work/got.check" 2>"$work/got.check.err"
  cmp "$expected.check" "$work/got.check"
  cmp "$expected.check.err" "$work/got.check.err"
  "$root/usr/bin/zelbrim-import" -b "$work/got.books" -o "$work/got.import" "$usfm" >"$work/got.import.out" 2>&1
  cmp "$expected.books" "$work/got.books"
  cmp "$expected.import" "$work/got.import"
  cmp "$expected.import.out" "$work/got.import.out"
}

# The package depends on the C++ runtime exactly when one of its programs loads it: a build
# that links it in must not pull it in, one that does not must name it.
check_depends() {
  local root=$1 depends=$2 needs=no program
  command -v readelf >/dev/null || return 0
  for program in zelbrim zelbrim-check zelbrim-import; do
    readelf -d "$root/usr/bin/$program" | grep -q 'NEEDED.*libstdc++' && needs=yes
  done
  case $needs,$depends in
    yes,*libstdc++6*|no,libc6) ;;
    *) echo "package depends on \"$depends\", programs need the C++ runtime: $needs" >&2; exit 1 ;;
  esac
}

generators=(TGZ)
command -v dpkg-deb >/dev/null && generators+=(DEB)
for generator in "${generators[@]}"; do
  out="$work/$generator"
  cpack --config "$build/CPackConfig.cmake" -G "$generator" -B "$out" \
    -D CPACK_PACKAGING_INSTALL_PREFIX=/usr >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; exit 1; }
  root="$work/root-$generator"
  mkdir -p "$root"
  case $generator in
    DEB)
      dpkg-deb -x "$out"/*.deb "$root"
      check_depends "$root" "$(dpkg-deb -f "$out"/*.deb Depends)"
      ;;
    TGZ) tar -xzf "$out"/*.tar.gz -C "$root" --strip-components=1 ;;
  esac
  check_root "$root"
  echo "$generator package: installs, converts and checks the sample, imports a USFM book"
done
