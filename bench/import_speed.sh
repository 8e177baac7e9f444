#!/usr/bin/env bash
# zelbrim-import under callgrind, whole process: the instructions per input byte on the four
# plain USFM books of the BSB and on the two aligned ULT books of tests/data/usfm (where most
# bytes are milestone and word attributes to skip), against their targets of 10 and 5; and the
# median wall-clock time of RUNS runs (default 9) with the outputs on tmpfs, and the peak
# resident memory.
#
#     bench/import_speed.sh [path/to/zelbrim-import]
#
# Without an argument it uses build/release/zelbrim-import and builds the release preset first
# when it is missing. Prints a Markdown table; exits with status 1 when a figure is above its
# target, 2 when valgrind is missing. Outputs go under /dev/shm/zelbrim-import-bench (BENCH_DIR
# overrides it; without /dev/shm, build/bench/import).
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${RUNS:-9}
data=$root/tests/data/usfm
if [[ -n ${BENCH_DIR:-} ]]; then
  work=$BENCH_DIR
elif [[ -d /dev/shm && -w /dev/shm ]]; then
  work=/dev/shm/zelbrim-import-bench
else
  work=$root/build/bench/import
fi
if [[ $# -ge 1 ]]; then
  program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
else
  program=$root/build/release/zelbrim-import
  if [[ ! -x $program ]]; then
    (cd "$root" && cmake --preset release >&2 && cmake --build --preset release --target zelbrim-import >&2)
  fi
fi
[[ -x $program ]] || { echo "no executable at $program" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

# The sets: label, target instructions per byte, files.
sets=(
  "BSB: GEN PSA JHN JUD (plain USFM)|10|$data/bsb/01GENBSB.usfm $data/bsb/19PSABSB.usfm $data/bsb/44JHNBSB.usfm $data/bsb/66JUDBSB.usfm"
  "ULT: TIT JUD (aligned USFM)|5|$data/ult/57-TIT.usfm $data/ult/66-JUD.usfm"
)

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

status=0
echo "| Sources | Input bytes | Instructions | Per input byte | Target | Median ms | Peak RSS KiB |"
echo "|---|---:|---:|---:|---:|---:|---:|"
for row in "${sets[@]}"; do
  IFS='|' read -r label target files <<<"$row"
  # shellcheck disable=SC2086
  bytes=$(cat $files | wc -c | tr -d ' ')
  # shellcheck disable=SC2086
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" \
    "$program" -q -b "$work/books.txt" -o "$work/text.txt" $files >/dev/null 2>&1 ||
    { echo "zelbrim-import fails on $label" >&2; exit 1; }
  instructions=$(awk '/^(summary|totals):/ { print $2; exit }' "$work/callgrind.out")
  per_byte=$(awk -v i="$instructions" -v b="$bytes" 'BEGIN { printf "%.2f", i / b }')
  awk -v p="$per_byte" -v t="$target" 'BEGIN { exit !(p > t) }' && status=1
  times=()
  for ((run = 0; run < runs; ++run)); do
    start=$(date +%s%N)
    # shellcheck disable=SC2086
    "$program" -q -b "$work/books.txt" -o "$work/text.txt" $files >/dev/null 2>&1
    end=$(date +%s%N)
    times+=("$(((end - start) / 1000))")
  done
  ms=$(printf '%s\n' "${times[@]}" | median | awk '{ printf "%.1f", $1 / 1000 }')
  rss=n/a
  if [[ -x /usr/bin/time ]]; then
    # shellcheck disable=SC2086
    rss=$(/usr/bin/time -f %M "$program" -q -b "$work/books.txt" -o "$work/text.txt" $files 2>&1 >/dev/null | tail -n 1)
  fi
  printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$label" "$bytes" "$instructions" "$per_byte" \
    "$target" "$ms" "$rss"
done
exit "$status"
