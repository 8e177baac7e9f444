#!/usr/bin/env bash
# zelbrim-check beside zelbrim on KJV x20 (20 copies of the King James text, about 85 MB):
# the median wall-clock time of RUNS runs each (default 5), alternating, with the checker
# reading the text as a file and on standard input, and the peak resident memory of each.
# Then both on 10^5 lines of a book name glued to its number, among 100 names of 80 bytes that
# share 79: the checker's lookup of such a line must cost no more than the converter's.
#
#     bench/check_speed.sh [build/release]
#
# Without an argument it uses build/release and builds the release preset first when the
# programs are missing. The input is generated under build/bench/check (removed at the end).
# Needs bash, gzip, sort, awk, date with %N; GNU time for the memory figures.
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=${1:-$root/build/release}
runs=${RUNS:-5}
books=$root/bench/data/books.txt
work=$root/build/bench/check
if [[ ! -x $bin/zelbrim || ! -x $bin/zelbrim-check ]]; then
  (cd "$root" && cmake --preset release > /dev/null && cmake --build --preset release > /dev/null)
fi
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
gzip -dc "$root/bench/data/kjv.txt.gz" > "$work/kjv.txt"
for _ in $(seq 20); do cat "$work/kjv.txt"; done > "$work/kjv20.txt"

milliseconds() {
  local start end
  start=$(date +%s%N)
  "$@"
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
convert() { "$bin/zelbrim" "$books" KJV x < "$work/kjv20.txt" > "$work/out.xml" 2> /dev/null; }
check_file() { "$bin/zelbrim-check" -q "$books" "$work/kjv20.txt" > /dev/null; }
check_input() { "$bin/zelbrim-check" -q "$books" < "$work/kjv20.txt" > /dev/null; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The names differ in their last byte only; the lines name the last of them.
common=$(printf 'N%.0s' $(seq 79))
awk -v c="$common" 'BEGIN { for (i = 1; i <= 100; i++) printf "%d %s%c\tB%d\t\n", i, c, 127 + i, i }' \
  > "$work/names.txt"
awk -v c="$common" 'BEGIN { for (i = 0; i < 100000; i++) printf "%s%c1\n", c, 227 }' > "$work/glued.txt"
convert_glued() { "$bin/zelbrim" "$work/names.txt" x x < "$work/glued.txt" > /dev/null 2> "$work/err"; }
check_glued() { "$bin/zelbrim-check" -q "$work/names.txt" "$work/glued.txt" > /dev/null; }

declare -A times
for _ in $(seq "$runs"); do
  for run in convert check_file check_input convert_glued check_glued; do
    times[$run]+="$(milliseconds $run) "
  done
done
echo "| run (KJV x20, $(($(wc -c < "$work/kjv20.txt") / 1000000)) MB; glued: 10^5 lines) | median ms of $runs |"
echo "|---|---|"
for run in convert check_file check_input convert_glued check_glued; do
  echo "| $run | $(tr ' ' '\n' <<< "${times[$run]}" | grep . | median) |"
done

peak() {
  if /usr/bin/time -f %M true 2> /dev/null; then
    /usr/bin/time -f %M -o "$work/peak" "$@" > /dev/null 2>&1 < "$work/kjv20.txt" || true
    cat "$work/peak"
  else
    echo "?"
  fi
}
echo
echo "peak resident memory: zelbrim $(peak "$bin/zelbrim" "$books" KJV x) KiB," \
     "zelbrim-check $(peak "$bin/zelbrim-check" -q "$books") KiB"
