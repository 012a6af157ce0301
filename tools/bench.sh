#!/usr/bin/env bash
# Builds the benchmarks optimised (-O2, debug info) and runs them all, or the
# ones named: tools/bench.sh bench_memory
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIX_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
if [ $# -eq 0 ]; then set -- $(cd build/release/bench && ls bench_*); fi
for b in "$@"; do build/release/bench/"$b"; done
