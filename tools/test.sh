#!/usr/bin/env bash
# Installs what the build needs; runs the name check when present; builds the
# thread stress tests with ThreadSanitizer and runs those; builds the engine
# once with clang, AddressSanitizer + UndefinedBehaviorSanitizer and
# libFuzzer's coverage (its libraries optimised, so that this build also
# proves the engine links optimised; test programs unoptimised), with every
# test program and every fuzz target in it, and runs every test and seed
# replay; then plays the game's scripted play-through in a window under Xvfb
# with that build's player linked from static archives, as the shipped player
# is (tools/play-window-check.sh). Ends with one line per phase (wall time;
# for builds, the files compiled and how many of them came from the compiler
# cache), then ctest's summary. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS=${JOBS:-$(nproc)}
# The leak check's tracking of dynamically loaded TLS blocks crashes its
# tracer at exit ("Tracer caught signal 11") in some script-runtime test
# programs, depending on where the program lies in memory; those blocks are
# heap blocks reachable from the thread's DTV, so the check still sees them.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

phases=()
phase_started=0
start_phase() { phase_started=$(date +%s%N); }
# end_phase <name> [build folder]: a build's line counts the compiler calls
# its folder's cache log (CCACHE_STATSLOG, set by the build) recorded.
end_phase() {
  local line
  line=$(awk -v name="$1" -v ns=$(($(date +%s%N) - phase_started)) 'BEGIN { printf "%-20s %7.1f s", name, ns / 1e9 }')
  if [ -n "${2:-}" ]; then
    local log="$2/ccache-stats.log" calls=0 hits=0
    if [ -f "$log" ]; then
      calls=$(grep -c '^# ' "$log" || true)
      hits=$(grep -cE '^(direct|preprocessed)_cache_hit$' "$log" || true)
    fi
    line+=$(printf ', %5d compiled, %5d from the cache' "$calls" "$hits")
  fi
  phases+=("$line")
  echo "phase: $line"
}
# configure_build <folder> <cmake options...>: configures the folder and
# empties its cache log, so that the phase counts only its own build.
configure_build() {
  local folder=$1
  shift
  cmake -S . -B "$folder" -G Ninja "$@" >/dev/null
  rm -f "$folder/ccache-stats.log"
}

start_phase
tools/setup.sh
end_phase "set-up"

# Names of other products must not enter the tree: the team's name check runs
# first when the checkout sits beside it (a clone without it skips this).
if [ -f ../shared/tools/namecheck ]; then
  start_phase
  perl ../shared/tools/namecheck
  end_phase "name check"
fi

if [ -n "$(find tests -name CMakeLists.txt -exec grep -l 'LABELS tsan' {} + 2>/dev/null)" ]; then
  start_phase
  configure_build build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIX_TSAN=ON -DTAVIX_BUILD_BENCH=OFF
  cmake --build build/tsan --target tavix_tsan_tests_all -j "$JOBS"
  end_phase "tsan build" build/tsan
  start_phase
  (cd build/tsan && ctest -L tsan --output-on-failure -j "$JOBS")
  end_phase "tsan tests"
fi

# One build of the engine serves the test programs and the fuzz targets: with
# clang the sanitizer build also links each fuzz target with libFuzzer and
# ctest replays its seeds there. Each test program runs as one process (its
# cases share it), or a few shards: a process per case spent most of the run
# starting processes. The game's end-to-end cases, whole player runs of
# minutes each, are the exception: one test per case, side by side.
# LLVM's linker: linking the test programs, benchmarks and fuzz targets was
# most of a warm build (the objects come from the cache, the links never do).
start_phase
lld="-fuse-ld=lld"
configure_build build/test-clang -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_EXE_LINKER_FLAGS="$lld" -DCMAKE_SHARED_LINKER_FLAGS="$lld" -DCMAKE_MODULE_LINKER_FLAGS="$lld" \
      -DCMAKE_BUILD_TYPE=Debug -DTAVIX_SANITIZE=ON -DTAVIX_WHOLE_TEST_PROGRAMS=ON
cmake --build build/test-clang -j "$JOBS"
end_phase "sanitizer build" build/test-clang
cd build/test-clang

# True when every failed test failed only because LeakSanitizer could not stop
# the process's threads at exit (a ptrace failure of its own, seen under heavy
# load): such a run checked nothing, so those tests run once more.
only_leak_checker_failures() {
  local failed name section
  failed=$(cut -d: -f2- Testing/Temporary/LastTestsFailed.log 2>/dev/null) || return 1
  [ -n "$failed" ] || return 1
  while IFS= read -r name; do
    section=$(awk -v start="Test: $name" -v end="\"$name\" end time" \
      'index($0, start) && length($0) == index($0, start) + length(start) - 1 { on = 1 } on { print } on && index($0, end) { exit }' \
      Testing/Temporary/LastTest.log)
    grep -q 'LeakSanitizer has encountered a fatal error' <<<"$section" || return 1
    if grep -qE ': Failure$|ERROR: |runtime error:' <<<"$section"; then return 1; fi
  done <<<"$failed"
}

# The phase lines, then the summary of the last ctest run (its closing lines).
finish() {
  echo "---- phases ----"
  printf '%s\n' "${phases[@]}"
  echo "---- ctest summary ----"
  grep -aE '^[0-9]+% tests passed|^The following tests FAILED|^[[:space:]]+[0-9]+ - |^Total Test time' "$1" || true
}

start_phase
ctest_log=$(mktemp)
if ! ctest --output-on-failure -j "$JOBS" -LE tsan | tee "$ctest_log" &&
   ! { only_leak_checker_failures &&
       echo "---- LeakSanitizer could not run in: $(cut -d: -f2- Testing/Temporary/LastTestsFailed.log | tr '\n' ' '); running them again ----" &&
       ctest --rerun-failed --output-on-failure -j "$JOBS" -LE tsan | tee "$ctest_log"; }; then
  end_phase "sanitizer tests"
  # A whole program's output runs to thousands of lines and a CI summary shows
  # only the log's end: repeat each failed check and sanitizer report there
  # (without the lines of GL extension names the graphics tests print).
  echo "---- failed checks (from Testing/Temporary/LastTest.log) ----"
  grep -a -A24 -E ': Failure$|ERROR: (Address|Leak)Sanitizer|runtime error:' Testing/Temporary/LastTest.log |
    awk 'gsub(/GL_[A-Z]+_/, "&") < 3' | cut -c1-240 | head -n 200
  finish "$ctest_log"
  exit 1
fi
end_phase "sanitizer tests"

# The scripted play-through in a window, by the player linked from static
# archives (the shipped player's link) and the game's data set this build
# wrote, then the save file's fields it leaves.
cd ../..
start_phase
if ! tools/play-window-check.sh build/test-clang; then
  end_phase "window play-through"
  finish "$ctest_log"
  exit 1
fi
end_phase "window play-through"
finish "$ctest_log"
