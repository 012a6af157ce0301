#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (optimised, build/fuzz) and runs
# them on their seed corpora. New inputs go to build/fuzz/corpus/<target>,
# findings (crash-, leak-, timeout-, oom- files) to build/fuzz/findings/<target>.
#   tools/fuzz.sh <target> [seconds]        one target (default 60 s)
#   tools/fuzz.sh [all [seconds]]           every target, FUZZ_PARALLEL at a time
#                                           (default: half the cores), one line
#                                           each and a summary; exits 1 on any
#                                           finding
# JOBS sets the build's parallelism (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh

target=${1:-all}
seconds=${2:-60}
case "$seconds" in '' | *[!0-9]*) echo "usage: tools/fuzz.sh [<target>|all] [seconds]" >&2; exit 2 ;; esac

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIX_FUZZ=ON \
      -DTAVIX_BUILD_TESTS=OFF -DTAVIX_BUILD_BENCH=OFF >/dev/null
if [ "$target" = all ]; then
  cmake --build build/fuzz --target tavix_fuzz_all -j "${JOBS:-3}"
else
  cmake --build build/fuzz --target "$target" -j "${JOBS:-3}"
fi

# The same leak suppressions as the test build's replays: the script runtime
# and fontconfig keep their configuration for the life of the process.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/script-runtime-leaks.supp:print_suppressions=0}
# A hang or a runaway allocation is a finding, not the end of a sweep.
fuzz_options=(-timeout=30 -rss_limit_mb=2560)

# run_target <target> <seconds> <log>: fuzzes one target, its output in <log>.
run_target() {
  local name=$1
  mkdir -p "build/fuzz/corpus/$name" "build/fuzz/findings/$name"
  "build/fuzz/fuzz/$name" "${fuzz_options[@]}" -max_total_time="$2" \
    -artifact_prefix="build/fuzz/findings/$name/" "build/fuzz/corpus/$name" "fuzz/corpus/$name" >"$3" 2>&1
}

if [ "$target" != all ]; then
  log=$(mktemp)
  trap 'rm -f "$log"' EXIT
  status=0
  run_target "$target" "$seconds" "$log" || status=$?
  cat "$log"
  exit "$status"
fi

# Every target: each on a corpus of its own, several at a time.
mapfile -t targets < <(sed -n 's/^tavix_add_fuzzer(\([a-z0-9_]*\).*/\1/p' fuzz/CMakeLists.txt)
parallel=${FUZZ_PARALLEL:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}
logs=build/fuzz/logs
mkdir -p "$logs"
echo "fuzz: ${#targets[@]} targets, $seconds s each, $parallel at a time (logs in $logs)"

# One target's line: executions, new inputs in its corpus, findings.
sweep_one() {
  local name=$1 before after runs status=0 findings
  before=$(find "build/fuzz/corpus/$name" -type f 2>/dev/null | wc -l)
  find "build/fuzz/findings/$name" -type f -delete 2>/dev/null || true
  run_target "$name" "$seconds" "$logs/$name.txt" || status=$?
  after=$(find "build/fuzz/corpus/$name" -type f | wc -l)
  runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$logs/$name.txt" | tail -n 1)
  [ -n "$runs" ] || runs=$(sed -n 's/^#\([0-9]*\).*/\1/p' "$logs/$name.txt" | tail -n 1)
  findings=$(find "build/fuzz/findings/$name" -type f | sort | tr '\n' ' ')
  if [ -z "$findings" ] && [ "$status" -ne 0 ]; then findings="exit status $status (see $logs/$name.txt)"; fi
  printf '%-36s %12s runs %6d new inputs   %s\n' "$name" "${runs:-0}" $((after - before)) "${findings:-no finding}"
}
export -f sweep_one run_target
export seconds logs
export fuzz_options_text="${fuzz_options[*]}"

results=$(mktemp)
trap 'rm -f "$results"' EXIT
printf '%s\n' "${targets[@]}" |
  xargs -P "$parallel" -I{} bash -c 'fuzz_options=($fuzz_options_text); sweep_one "$1"' _ {} | tee "$results"

found=$(grep -vc 'no finding$' "$results" || true)
total=$(awk '{ s += $2 } END { print s + 0 }' "$results")
echo "fuzz: ${#targets[@]} targets, $total runs, $found with findings"
[ "$found" -eq 0 ]
