#!/usr/bin/env bash
# The whole-frame benchmark: player frames on the 10,000-sprite field against
# the plain OpenGL ES program (bench/sprite_frame.cpp), static and moving.
# Builds bench_sprite_frame in the release folder (benchmarks on), then runs
# it PROCESSES times (default 3), each pinned to BENCH_CORES (default 0,1)
# with LP_NUM_THREADS (default 2) Mesa rasteriser threads; each process runs
# the four rows interleaved, six repetitions, and prints their medians after
# the 1-minute load. Arguments go to every process (e.g.
# --benchmark_min_time=2). JOBS sets the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
PROCESSES=${PROCESSES:-3}
BENCH_CORES=${BENCH_CORES:-0,1}
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIX_BUILD_TESTS=OFF \
      -DTAVIX_BUILD_BENCH=ON >/dev/null
cmake --build build/release -j "$JOBS" --target bench_sprite_frame
echo "sprite frame: cores $BENCH_CORES, LP_NUM_THREADS=$LP_NUM_THREADS, $PROCESSES processes"
for run in $(seq "$PROCESSES"); do
  echo "process $run, load $(cut -d' ' -f1-3 /proc/loadavg)"
  taskset -c "$BENCH_CORES" build/release/bench/bench_sprite_frame "$@" 2>/dev/null | grep -a '_median'
done
