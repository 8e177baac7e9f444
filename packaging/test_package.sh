#!/usr/bin/env bash
# Builds the Debian package and the tarball from a configured build tree, unpacks each into a
# temporary root and checks that the installed program converts the bundled sample exactly as
# the built one does, and that the manual page is installed.
# Usage: test_package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expected="$work/expected"
"$build/zelbrim" "$source/examples/books.txt" KJV "King James Version" \
  <"$source/examples/sample.txt" >"$expected" 2>"$expected.err"

check_root() {
  local root=$1
  local program=$root/usr/bin/zelbrim
  [[ -x $program ]] || { echo "no program in $root" >&2; exit 1; }
  [[ -f $root/usr/share/man/man1/zelbrim.1 || -f $root/usr/share/man/man1/zelbrim.1.gz ]] ||
    { echo "no manual page in $root" >&2; exit 1; }
  "$program" "$source/examples/books.txt" KJV "King James Version" \
    <"$source/examples/sample.txt" >"$work/got" 2>"$work/got.err"
  cmp "$expected" "$work/got"
  cmp "$expected.err" "$work/got.err"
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
    DEB) dpkg-deb -x "$out"/*.deb "$root" ;;
    TGZ) tar -xzf "$out"/*.tar.gz -C "$root" --strip-components=1 ;;
  esac
  check_root "$root"
  echo "$generator package: installs and converts the sample"
done
