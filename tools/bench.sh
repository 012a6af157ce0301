#!/usr/bin/env bash
# Builds the benchmarks optimised (-O2, debug info) and runs them all, or the
# ones named: tools/bench.sh bench_memory [bench_jobs ...]. Arguments after
# "--" go to every benchmark (e.g. -- --benchmark_repetitions=5).
# JOBS sets the build's parallel jobs (default: every core). The release
# folder is shared with tools/run.sh, which configures it without benchmarks:
# this script turns them back on.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
JOBS=${JOBS:-$(nproc)}
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIX_BUILD_TESTS=OFF \
      -DTAVIX_BUILD_BENCH=ON >/dev/null
benches=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do benches+=("$1"); shift; done
[ $# -gt 0 ] && shift
if [ ${#benches[@]} -eq 0 ]; then
  for src in bench/*.cpp; do name=$(basename "$src" .cpp); benches+=("bench_$name"); done
fi
cmake --build build/release -j "$JOBS" --target "${benches[@]}"
for b in "${benches[@]}"; do build/release/bench/"$b" "$@"; done
