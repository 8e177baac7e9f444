#!/usr/bin/env bash
# End-to-end benchmark of the zelbrim program on the King James text, one command:
#
#     bench/run_benchmarks.sh [path/to/zelbrim]
#
# Without an argument it uses build/release/zelbrim and builds the release preset first when
# that binary is missing. It generates its inputs (from the compressed text in bench/data) and
# writes its outputs on tmpfs, under /dev/shm/zelbrim-bench (BENCH_DIR overrides it; without
# /dev/shm, build/bench), so that neither side waits for a disk, and prints Markdown tables on
# standard output (progress goes to standard error):
#   - throughput in MB/s of input (1 MB = 10^6 bytes) for KJV x1 and KJV x20, standard output
#     to a file, standard error to /dev/null, the median of RUNS runs;
#   - in the same loop, alternating with those runs, `cat` copying a file of zelbrim's output
#     to another file, and the ratio zelbrim / cat of the medians;
#   - options u and l on the Spanish-like text saved as UTF-8 (x20) against option l on its
#     Latin-1 form, medians of alternating runs, and their ratio;
#   - instructions per input byte under callgrind, when valgrind is installed, for the KJV in
#     each mode, a right-to-left text made from it (numbers last, only the letters of the
#     transliteration; option h), a Latin-1 text made from it (accented letters put into some
#     words; plain and option l), that text saved as UTF-8 (options u and l), a denser one as
#     a Spanish Bible is (option l, and saved as UTF-8 with u and l), the KJV with
#     option u, and the whole run on examples/sample.txt;
#   - peak resident memory (KiB) of each run, from GNU time (or python3 when it is missing);
#   - pathological inputs, each at two sizes, with the ratio of the times to the ratio of the
#     sizes: equal ratios mean a cost linear in the size.
#
# Environment: RUNS (runs per median, default 9), RUNS_UTF8 (alternating runs of u l against l
# on the Spanish-like text x20, default 11), BENCH_DIR, KEEP_INPUTS=1 keeps the generated inputs
# (about 1 GB) for the next run instead of deleting them at the end.
# Needs bash 4 or later, gzip, awk, yes, head, tr, sort, cmp; valgrind and GNU time optional.

set -euo pipefail
export LC_ALL=C

bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$bench_dir/.." && pwd)
runs=${RUNS:-9}
if [[ -n ${BENCH_DIR:-} ]]; then
  work=$BENCH_DIR
elif [[ -d /dev/shm && -w /dev/shm ]]; then
  work=/dev/shm/zelbrim-bench
else
  work=$root/build/bench
fi
inputs=$work/inputs
outputs=$work/outputs
books=$bench_dir/data/books.txt

log() { printf '%s\n' "$*" >&2; }

if [[ $# -ge 1 ]]; then
  zelbrim=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
else
  zelbrim=$root/build/release/zelbrim
  if [[ ! -x $zelbrim ]]; then
    log "building the release preset"
    (cd "$root" && cmake --preset release >&2 && cmake --build --preset release >&2)
  fi
fi
[[ -x $zelbrim ]] || { log "no executable at $zelbrim"; exit 2; }

mkdir -p "$inputs" "$outputs"
cleanup() {
  rm -rf "$outputs"
  [[ ${KEEP_INPUTS:-0} == 1 ]] || rm -rf "$inputs"
}
trap cleanup EXIT

# --- timing ---------------------------------------------------------------------------------

# EPOCHREALTIME (bash 5) costs no process; older shells fall back on date.
if [[ -n ${EPOCHREALTIME:-} ]]; then
  clock() { printf -v "$1" '%s' "$EPOCHREALTIME"; }
else
  clock() { printf -v "$1" '%s' "$(date +%s.%N)"; }
fi

# timed STDIN STDOUT COMMAND...: runs COMMAND with the given standard input and output and
# standard error to /dev/null; sets `elapsed` (seconds) and `status`.
timed() {
  local in=$1 out=$2 t0 t1
  shift 2
  status=0
  # A new output file each time: truncating the last run's file would free its pages inside
  # the timing, a cost of the shell's that is the same on both sides and makes ratios smaller.
  rm -f "$out"
  clock t0
  "$@" <"$in" >"$out" 2>/dev/null || status=$?
  clock t1
  elapsed=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# peak_rss STDIN COMMAND...: the peak resident set size of COMMAND in KiB, or n/a.
peak_rss() {
  local in=$1
  shift
  if [[ -x /usr/bin/time ]]; then
    /usr/bin/time -v "$@" <"$in" >"$outputs/rss.out" 2>"$outputs/rss.err" || true
    awk -F': *' '/Maximum resident set size/ { print $2 }' "$outputs/rss.err"
  elif command -v python3 >/dev/null; then
    python3 -c '
import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=open(sys.argv[0], "wb"), stderr=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$outputs/rss.out" "$@" <"$in"
  else
    echo n/a
  fi
}

size_of() { wc -c <"$1" | tr -d ' '; }
mb() { awk -v b="$1" 'BEGIN { printf "%.2f", b / 1e6 }'; }
ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }
mb_per_s() { awk -v b="$1" -v s="$2" 'BEGIN { printf "%.0f", b / 1e6 / s }'; }

# --- inputs ---------------------------------------------------------------------------------

# make_input NAME GENERATOR ARGS...: writes the output of GENERATOR to inputs/NAME unless there.
make_input() {
  local name=$1
  shift
  if [[ ! -s $inputs/$name ]]; then
    log "generating $name"
    "$@" >"$inputs/$name.part"
    mv "$inputs/$name.part" "$inputs/$name"
  fi
}

# COUNT copies of a file; the King James text ends with a blank line, so each copy starts
# between chapters.
copies() { local i; for ((i = 0; i < $1; ++i)); do cat "$2"; done; }

# The same text with each verse number moved to the end of its line, the form option h reads.
# Headings (the first line of the text and each first non-blank line after a blank one) stay.
numbers_last() {
  awk 'BEGIN { heading = 1 }
       /^$/ { heading = 1; print; next }
       heading { heading = 0; print; next }
       /^[0-9]+ / { n = $1; sub(/^[0-9]+ +/, ""); print $0 " " n; next }
       { print }' "$1"
}

# Headings (the first line and each first non-blank line after a blank one) marked with a
# leading byte 1, so that sed can leave them alone.
mark_headings() { awk 'BEGIN { heading = 1 } /^$/ { heading = 1; print; next } heading { heading = 0; print "\001" $0; next } { print }'; }

# The text with numbers last, its verse text kept to the letters of the transliteration that
# option h maps (every other letter turned into one of them), as a real right-to-left text is.
transliterated() {
  numbers_last "$1" | mark_headings |
    sed '/^\x01/!y/cfiABCDEFGHIJLOQRSTVWXYZ/kpyabkdepghyjloqrstvwxyz/; s/^\x01//'
}

# The text as a Latin-1 one: accented letters put into some words of the verse lines.
latin1() {
  mark_headings <"$1" |
    sed '/^\x01/!{ s/ed /\xe9d /g; s/ion/i\xf3n/g; s/ny/\xf1y/g; s/ua/\xfaa/g; s/Th/\xc7h/g }; s/^\x01//'
}

# The same text saved as UTF-8: the same words with the letters' two-byte sequences.
latin1_as_utf8() {
  mark_headings <"$1" |
    sed '/^\x01/!{ s/ed /\xc3\xa9d /g; s/ion/i\xc3\xb3n/g; s/ny/\xc3\xb1y/g; s/ua/\xc3\xbaa/g; s/Th/\xc3\x87h/g }; s/^\x01//'
}

# A denser one, as a Spanish Bible is: an accented letter in about 28 bytes, in 30,015 of the
# 32,291 verse lines.
spanish_like() {
  mark_headings <"$1" |
    sed '/^\x01/!{ s/ed /\xe9d /g; s/ion/i\xf3n/g; s/ny/\xf1y/g; s/ua/\xfaa/g; s/Th/\xc7h/g; s/he /h\xe9 /g; s/ou/\xf3u/g; s/ing/\xedng/g }; s/^\x01//'
}

# The same text saved as UTF-8.
spanish_like_as_utf8() {
  mark_headings <"$1" |
    sed '/^\x01/!{ s/ed /\xc3\xa9d /g; s/ion/i\xc3\xb3n/g; s/ny/\xc3\xb1y/g; s/ua/\xc3\xbaa/g; s/Th/\xc3\x87h/g; s/he /h\xc3\xa9 /g; s/ou/\xc3\xb3u/g; s/ing/\xc3\xadng/g }; s/^\x01//'
}

# BYTES bytes of ordinary words, without a line feed.
words() { { yes 'and the LORD spake unto Moses, saying,' | tr '\n' ' ' | head -c "$1"; } || true; }

long_verse_line() { printf 'Genesis 1\n1 '; words "$1"; printf '\n'; }
long_other_line() { printf 'Genesis 1\n1 x\nNote '; words "$1"; printf '\n'; }
verse_gap() { printf 'Genesis 1\n%d x\n' $(($1 + 1)); }
one_verse_chapters() { awk -v n="$1" 'BEGIN { for (i = 1; i <= n; ++i) printf "Genesis %d\n1 x\n\n", i }'; }
skipped_lines() {
  awk -v n="$1" 'BEGIN { for (i = 1; i <= n; ++i) print "An introduction that names no book" }'
  printf 'Genesis 1\n1 x\n'
}

# 100 names of 80 characters: 70 identical letters, the row's two digits and 8 identical
# letters, so neither the start nor the last byte of a name tells the rows apart.
shared_name() { awk -v r="$1" 'BEGIN { s = sprintf("%70s", ""); gsub(/ /, "L", s); printf "%s%02d%s", s, r, "SSSSSSSS" }'; }
shared_books() { local r; for ((r = 0; r < 100; ++r)); do printf '%d %s\tS%d\t\n' $((r + 1)) "$(shared_name $r)" $r; done; }
# Headings of the last row, in lower case, each with one verse: every lookup passes all rows.
shared_headings() {
  awk -v n="$1" -v name="$(shared_name 99 | tr '[:upper:]' '[:lower:]')" \
    'BEGIN { for (i = 1; i <= n; ++i) printf "%s %d\n1 x\n\n", name, i }'
}

make_input kjv1.txt gzip -dc "$bench_dir/data/kjv.txt.gz"
make_input kjv20.txt copies 20 "$inputs/kjv1.txt"
make_input kjv1_numbers_last.txt numbers_last "$inputs/kjv1.txt"
make_input kjv20_numbers_last.txt copies 20 "$inputs/kjv1_numbers_last.txt"
make_input kjv1_rtl.txt transliterated "$inputs/kjv1.txt"
make_input kjv20_rtl.txt copies 20 "$inputs/kjv1_rtl.txt"
make_input kjv1_latin1.txt latin1 "$inputs/kjv1.txt"
make_input kjv20_latin1.txt copies 20 "$inputs/kjv1_latin1.txt"
make_input kjv1_latin1_utf8.txt latin1_as_utf8 "$inputs/kjv1.txt"
make_input kjv20_latin1_utf8.txt copies 20 "$inputs/kjv1_latin1_utf8.txt"
make_input kjv1_spanish_like.txt spanish_like "$inputs/kjv1.txt"
make_input kjv20_spanish_like.txt copies 20 "$inputs/kjv1_spanish_like.txt"
make_input kjv1_spanish_like_utf8.txt spanish_like_as_utf8 "$inputs/kjv1.txt"
make_input kjv20_spanish_like_utf8.txt copies 20 "$inputs/kjv1_spanish_like_utf8.txt"
make_input shared_books.txt shared_books

# Option u reads the UTF-8 text to the very bytes that option l alone gives on the Latin-1 one.
"$zelbrim" "$books" KJV "King James Version" l <"$inputs/kjv1_latin1.txt" >"$outputs/latin1.doc" 2>/dev/null || true
"$zelbrim" "$books" KJV "King James Version" u l <"$inputs/kjv1_latin1_utf8.txt" >"$outputs/utf8.doc" 2>/dev/null || true
cmp -s "$outputs/latin1.doc" "$outputs/utf8.doc" || log "the UTF-8 text with u l converts otherwise than the Latin-1 text with l"
"$zelbrim" "$books" KJV "King James Version" l <"$inputs/kjv1_spanish_like.txt" >"$outputs/latin1.doc" 2>/dev/null || true
"$zelbrim" "$books" KJV "King James Version" u l <"$inputs/kjv1_spanish_like_utf8.txt" >"$outputs/utf8.doc" 2>/dev/null || true
cmp -s "$outputs/latin1.doc" "$outputs/utf8.doc" || log "the Spanish-like UTF-8 text with u l converts otherwise than its Latin-1 form with l"
rm -f "$outputs/latin1.doc" "$outputs/utf8.doc"

# --- the King James text, and cat -----------------------------------------------------------

machine() {
  local cpu
  cpu=$(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
  printf 'Machine: %s, %s cores (nproc), %s. Program: %s\n\n' "${cpu:-unknown CPU}" \
    "$(nproc 2>/dev/null || echo '?')" "$(uname -sr)" "${zelbrim#"$root"/}"
}

run_args=("$zelbrim" "$books" KJV "King James Version")

echo "## zelbrim benchmark"
echo
machine
echo "Medians of $runs runs; MB = 10^6 bytes; input and output under $work, standard error to /dev/null."
echo
echo "| Input | Input MB | Output MB | zelbrim ms | zelbrim MB/s | cat ms | zelbrim / cat | Peak RSS KiB |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|"
for copies_count in 1 20; do
  in=$inputs/kjv$copies_count.txt
  log "KJV x$copies_count: zelbrim and cat, $runs runs each"
  timed "$in" "$outputs/zelbrim.out" "${run_args[@]}"  # warm-up, and the file cat copies
  [[ $status == 0 ]] || log "zelbrim exited with status $status on KJV x$copies_count"
  mv "$outputs/zelbrim.out" "$outputs/cat.in"
  timed "$outputs/cat.in" "$outputs/cat.out" cat
  zelbrim_times=() cat_times=()
  for ((run = 0; run < runs; ++run)); do
    timed "$in" "$outputs/zelbrim.out" "${run_args[@]}"
    zelbrim_times+=("$elapsed")
    timed "$outputs/cat.in" "$outputs/cat.out" cat
    cat_times+=("$elapsed")
  done
  cmp -s "$outputs/zelbrim.out" "$outputs/cat.in" || log "zelbrim's output differs between runs"
  z=$(median "${zelbrim_times[@]}")
  c=$(median "${cat_times[@]}")
  in_bytes=$(size_of "$in")
  printf '| KJV x%d | %s | %s | %s | %s | %s | %s | %s |\n' "$copies_count" "$(mb "$in_bytes")" \
    "$(mb "$(size_of "$outputs/cat.in")")" "$(ms "$z")" "$(mb_per_s "$in_bytes" "$z")" "$(ms "$c")" \
    "$(awk -v z="$z" -v c="$c" 'BEGIN { printf "%.2f", z / c }')" "$(peak_rss "$in" "${run_args[@]}")"
  rm -f "$outputs/cat.in" "$outputs/cat.out" "$outputs/zelbrim.out"
done
echo

# Options u and l on the Spanish-like text saved as UTF-8 against option l on its Latin-1 form,
# x20: medians of RUNS_UTF8 (default 11) runs of each, alternating, and the ratio.
utf8_runs=${RUNS_UTF8:-11}
log "Spanish-like x20: u l and l, $utf8_runs runs each, alternating"
latin1_times=() utf8_times=()
timed "$inputs/kjv20_spanish_like.txt" "$outputs/latin1.out" "${run_args[@]}" l  # warm-up
timed "$inputs/kjv20_spanish_like_utf8.txt" "$outputs/utf8.out" "${run_args[@]}" u l
for ((run = 0; run < utf8_runs; ++run)); do
  timed "$inputs/kjv20_spanish_like.txt" "$outputs/latin1.out" "${run_args[@]}" l
  latin1_times+=("$elapsed")
  timed "$inputs/kjv20_spanish_like_utf8.txt" "$outputs/utf8.out" "${run_args[@]}" u l
  utf8_times+=("$elapsed")
done
cmp -s "$outputs/latin1.out" "$outputs/utf8.out" || log "the Spanish-like x20 texts convert otherwise with u l and with l"
l_median=$(median "${latin1_times[@]}")
u_median=$(median "${utf8_times[@]}")
echo "Spanish-like KJV x20, medians of $utf8_runs alternating runs: option l on the Latin-1 form $(ms "$l_median") ms," \
  "options u and l on the UTF-8 form $(ms "$u_median") ms, ratio" \
  "$(awk -v u="$u_median" -v l="$l_median" 'BEGIN { printf "%.2f", u / l }')."
echo
rm -f "$outputs/latin1.out" "$outputs/utf8.out"

# instructions INPUT BOOKS OPTIONS...: the whole process's instructions under callgrind.
instructions() {
  local in=$1 books_file=$2
  shift 2
  valgrind --tool=callgrind --callgrind-out-file="$outputs/callgrind.out" "$zelbrim" "$books_file" KJV \
    "King James Version" "$@" <"$in" >"$outputs/callgrind.doc" 2>/dev/null
  awk '/^(summary|totals):/ { print $2; exit }' "$outputs/callgrind.out"
}

if command -v valgrind >/dev/null; then
  echo "Instructions under callgrind, whole process:"
  echo
  echo "| Input | Options | Input bytes | Instructions | Per input byte |"
  echo "|---|---|---:|---:|---:|"
  while IFS='|' read -r label file options; do
    log "$label under callgrind"
    in=$inputs/$file books_file=$books
    [[ $file == sample ]] && in=$root/examples/sample.txt books_file=$root/examples/books.txt
    # shellcheck disable=SC2086
    total_ir=$(instructions "$in" "$books_file" $options)
    printf '| %s | %s | %s | %s | %s |\n' "$label" "${options:-none}" "$(size_of "$in")" "$total_ir" \
      "$(awk -v i="$total_ir" -v b="$(size_of "$in")" 'BEGIN { printf "%.2f", i / b }')"
  done <<'ROWS'
KJV|kjv1.txt|
KJV|kjv1.txt|d
KJV|kjv1.txt|l
KJV|kjv1.txt|u
KJV, numbers last, transliteration letters|kjv1_rtl.txt|h
KJV, numbers last, transliteration letters|kjv1_rtl.txt|h d
KJV with Latin-1 letters|kjv1_latin1.txt|
KJV with Latin-1 letters|kjv1_latin1.txt|l
KJV with Latin-1 letters|kjv1_latin1.txt|l d
KJV with Latin-1 letters, saved as UTF-8|kjv1_latin1_utf8.txt|u l
KJV with Latin-1 letters as dense as Spanish|kjv1_spanish_like.txt|l
KJV with Latin-1 letters as dense as Spanish, saved as UTF-8|kjv1_spanish_like_utf8.txt|u l
examples/sample.txt|sample|
ROWS
  echo
else
  echo "Instructions per input byte: valgrind is not installed."
  echo
fi

# --- pathological inputs --------------------------------------------------------------------

# measure LABEL UNIT UNITS_SMALL UNITS_LARGE INPUT_SMALL INPUT_LARGE [OPTIONS...]: times both
# inputs and prints one table row. UNIT is "MB" (report MB/s of input) or a unit name (report
# the time per unit).
measure() {
  local label=$1 unit=$2 small_units=$3 large_units=$4 small=$5 large=$6
  shift 6
  local args=("${run_args[@]}" "$@") medians=() times in run failed=""
  log "$label"
  for in in "$small" "$large"; do
    timed "$in" "$outputs/patho.out" "${args[@]}"  # warm-up
    times=()
    for ((run = 0; run < runs; ++run)); do
      timed "$in" "$outputs/patho.out" "${args[@]}"
      times+=("$elapsed")
      [[ $status == 0 ]] || failed=" (exit status $status)"
    done
    medians+=("$(median "${times[@]}")")
  done
  local t_small=${medians[0]} t_large=${medians[1]}
  local cost
  if [[ $unit == MB ]]; then
    cost="$(mb_per_s "$(size_of "$large")" "$t_large") MB/s"
  else
    cost="$(awk -v s="$t_large" -v n="$large_units" 'BEGIN { printf "%.1f", s * 1e9 / n }') ns per $unit"
  fi
  printf '| %s%s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$label" "$failed" \
    "$small_units" "$large_units" "$(mb "$(size_of "$large")")" "$(ms "$t_small")" "$(ms "$t_large")" \
    "$(awk -v a="$small_units" -v b="$large_units" -v s="$t_small" -v l="$t_large" \
       'BEGIN { printf "%.2f / %.2f", b / a, l / s }')" \
    "$cost" "$(peak_rss "$large" "${args[@]}")"
  rm -f "$outputs/patho.out"
}

make_input verse_line_12M.txt long_verse_line 12500000
make_input verse_line_50M.txt long_verse_line 50000000
make_input other_line_25M.txt long_other_line 25000000
make_input other_line_100M.txt long_other_line 100000000
make_input gap_1M.txt verse_gap 1000000
make_input gap_4M.txt verse_gap 4000000
make_input chapters_250k.txt one_verse_chapters 250000
make_input chapters_1M.txt one_verse_chapters 1000000
make_input shared_250k.txt shared_headings 250000
make_input shared_1M.txt shared_headings 1000000
make_input skipped_250k.txt skipped_lines 250000
make_input skipped_1M.txt skipped_lines 1000000

echo "Pathological inputs, each at a small and a large size. Linear cost: the time ratio equals the size ratio. Cost and peak memory are of the large size."
echo
echo "| Input | Small | Large | Large input MB | Small ms | Large ms | Size / time ratio | Cost | Peak RSS KiB |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|"
measure "One verse line (bytes)" MB 12500000 50000000 "$inputs/verse_line_12M.txt" "$inputs/verse_line_50M.txt"
measure "One non-verse line inside a chapter (bytes)" MB 25000000 100000000 "$inputs/other_line_25M.txt" "$inputs/other_line_100M.txt"
measure "Verse gap (filler verses)" "filler verse" 1000000 4000000 "$inputs/gap_1M.txt" "$inputs/gap_4M.txt"
measure "Chapters of one verse (chapters)" chapter 250000 1000000 "$inputs/chapters_250k.txt" "$inputs/chapters_1M.txt"
run_args=("$zelbrim" "$inputs/shared_books.txt" KJV "King James Version")
measure "100 books sharing 70-byte prefixes, headings of the last (chapters)" chapter 250000 1000000 \
  "$inputs/shared_250k.txt" "$inputs/shared_1M.txt"
run_args=("$zelbrim" "$books" KJV "King James Version")
measure "Lines skipped before the first heading (lines)" line 250000 1000000 "$inputs/skipped_250k.txt" "$inputs/skipped_1M.txt"
measure "KJV, no option (copies)" MB 1 20 "$inputs/kjv1.txt" "$inputs/kjv20.txt"
measure "KJV, option d (copies)" MB 1 20 "$inputs/kjv1.txt" "$inputs/kjv20.txt" d
measure "KJV, option l (copies)" MB 1 20 "$inputs/kjv1.txt" "$inputs/kjv20.txt" l
measure "KJV with Latin-1 letters, no option (copies)" MB 1 20 "$inputs/kjv1_latin1.txt" "$inputs/kjv20_latin1.txt"
measure "KJV with Latin-1 letters, option l (copies)" MB 1 20 "$inputs/kjv1_latin1.txt" "$inputs/kjv20_latin1.txt" l
measure "KJV, option u (copies)" MB 1 20 "$inputs/kjv1.txt" "$inputs/kjv20.txt" u
measure "KJV with Latin-1 letters saved as UTF-8, options u and l (copies)" MB 1 20 "$inputs/kjv1_latin1_utf8.txt" "$inputs/kjv20_latin1_utf8.txt" u l
measure "KJV with Latin-1 letters as dense as Spanish, option l (copies)" MB 1 20 "$inputs/kjv1_spanish_like.txt" "$inputs/kjv20_spanish_like.txt" l
measure "The same saved as UTF-8, options u and l (copies)" MB 1 20 "$inputs/kjv1_spanish_like_utf8.txt" "$inputs/kjv20_spanish_like_utf8.txt" u l
measure "KJV, option h (copies; numbers first, so no verse lines)" MB 1 20 "$inputs/kjv1.txt" "$inputs/kjv20.txt" h
measure "KJV with numbers last, option h (copies)" MB 1 20 "$inputs/kjv1_numbers_last.txt" "$inputs/kjv20_numbers_last.txt" h
measure "KJV with numbers last, options h and d (copies)" MB 1 20 "$inputs/kjv1_numbers_last.txt" "$inputs/kjv20_numbers_last.txt" h d
measure "KJV transliterated, numbers last, option h (copies)" MB 1 20 "$inputs/kjv1_rtl.txt" "$inputs/kjv20_rtl.txt" h
echo
