#!/usr/bin/env bash
# Builds zelbrim's libFuzzer targets with clang in build/fuzz and runs each one for N seconds
# (default 60) from a fresh copy of its starting corpus. Fails when a target finds a crash, a
# sanitizer error, a leak, a timeout or a broken document property; the input that did it is
# left in build/fuzz/artifacts/<target>/.
#
#   fuzz/run_fuzzers.sh [seconds]
#
# Environment:
#   ZELBRIM_FUZZ_FORK=N      run N fuzzing processes per target (libFuzzer -fork=N)
#   ZELBRIM_FUZZ_REQUIRED=1  fail, instead of skipping, when clang with libFuzzer is missing
#   CXX                      the clang++ to use (default: clang++)
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/fuzz"
cxx="${CXX:-clang++}"
targets=(fuzz_conversion fuzz_books fuzz_verse_kernels fuzz_check fuzz_import)

skip() {
  echo "run_fuzzers: $1" >&2
  if [[ "${ZELBRIM_FUZZ_REQUIRED:-0}" == 1 ]]; then exit 1; fi
  echo "run_fuzzers: fuzzing skipped" >&2
  exit 0
}

command -v "$cxx" > /dev/null || skip "$cxx not found"
"$cxx" --version 2> /dev/null | grep -qi clang || skip "$cxx is not clang"

mkdir -p "$build"
generator=()
command -v ninja > /dev/null && generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELBRIM_FUZZ=ON -DZELBRIM_TESTS=OFF -DZELBRIM_WERROR=ON > "$build/configure.log" 2>&1 \
  || { cat "$build/configure.log" >&2; exit 1; }
grep -q "ZELBRIM_HAVE_LIBFUZZER:INTERNAL=1" "$build/CMakeCache.txt" \
  || skip "clang cannot link libFuzzer (Debian: apt-get install libclang-rt-dev)"
cmake --build "$build" --target "${targets[@]}"

fork=()
if [[ -n "${ZELBRIM_FUZZ_FORK:-}" ]]; then fork=(-fork="$ZELBRIM_FUZZ_FORK"); fi

status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target"
  rm -rf "$corpus"
  mkdir -p "$corpus" "$artifacts"
  cp "$root/fuzz/corpus/$target/"* "$corpus/"
  log="$build/$target.log"
  echo "run_fuzzers: $target for ${seconds}s (log: $log)"
  if timeout --kill-after=30 "$((seconds + 300))" \
      "$build/fuzz/$target" "${fork[@]}" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
      -dict="$root/fuzz/zelbrim.dict" -artifact_prefix="$artifacts/" -print_final_stats=1 \
      "$corpus" > "$log" 2>&1; then
    grep -E '^#[0-9]+[[:space:]]+(DONE|INITED)|^stat::number_of_executed_units|^stat::peak_rss' "$log" || tail -n 3 "$log"
  else
    status=1
    echo "run_fuzzers: $target FAILED" >&2
    grep -E -A 30 'ERROR: |property failed|deadly signal|Test unit written' "$log" | head -n 80 >&2 || tail -n 60 "$log" >&2
  fi
done
exit "$status"
