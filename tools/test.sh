#!/usr/bin/env bash
# Runs the name check when present; builds the thread stress tests with ThreadSanitizer and runs those; builds
# the libFuzzer targets with clang and replays their seed corpus; builds every
# test program in an optimised (Release) build without running it; then builds
# the engine with AddressSanitizer + UndefinedBehaviorSanitizer and runs every
# test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh

# Names of other products must not enter the tree: the team's name check runs
# first when the checkout sits beside it (a clone without it skips this).
if [ -f ../shared/tools/namecheck ]; then
  perl ../shared/tools/namecheck
fi

JOBS=${JOBS:-$(nproc)}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

if [ -n "$(find tests -name CMakeLists.txt -exec grep -l 'LABELS tsan' {} + 2>/dev/null)" ]; then
  cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIX_TSAN=ON \
        -DTAVIX_BUILD_BENCH=OFF >/dev/null
  cmake --build build/tsan --target tavix_tsan_tests_all -j "$JOBS"
  (cd build/tsan && ctest -L tsan --output-on-failure -j "$JOBS")
fi

# The libFuzzer targets built with clang, each replaying its seed corpus once
# through libFuzzer; only they and the areas they need are built, unoptimised
# (tools/fuzz.sh keeps its own optimised build for real fuzzing).
if [ -f fuzz/CMakeLists.txt ]; then
  cmake -S . -B build/fuzz-replay -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=Debug -DTAVIX_FUZZ=ON -DTAVIX_BUILD_TESTS=OFF -DTAVIX_BUILD_BENCH=OFF >/dev/null
  cmake --build build/fuzz-replay --target tavix_fuzz_all -j "$JOBS"
  (cd build/fuzz-replay && ctest -L fuzz --output-on-failure -j "$JOBS")
fi

# Every test program built optimised too (not run): inlining drops template
# instances a Debug build keeps, so a missing explicit instantiation only
# shows as a link error here.
cmake -S . -B build/release-tests -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIX_BUILD_TESTS=ON \
      -DTAVIX_BUILD_BENCH=OFF >/dev/null
cmake --build build/release-tests -j "$JOBS"

# Each test program runs as one process (its cases share it), or a few shards:
# a process per case spent most of the run starting processes.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVIX_SANITIZE=ON -DTAVIX_WHOLE_TEST_PROGRAMS=ON >/dev/null
cmake --build build/test -j "$JOBS"
cd build/test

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

if ! ctest --output-on-failure -j "$JOBS" -LE tsan &&
   ! { only_leak_checker_failures &&
       echo "---- LeakSanitizer could not run in: $(cut -d: -f2- Testing/Temporary/LastTestsFailed.log | tr '\n' ' '); running them again ----" &&
       ctest --rerun-failed --output-on-failure -j "$JOBS" -LE tsan; }; then
  # A whole program's output runs to thousands of lines and a CI summary shows
  # only the log's end: repeat each failed check and sanitizer report there
  # (without the lines of GL extension names the graphics tests print).
  echo "---- failed checks (from Testing/Temporary/LastTest.log) ----"
  grep -a -A24 -E ': Failure$|ERROR: (Address|Leak)Sanitizer|runtime error:' Testing/Temporary/LastTest.log |
    awk 'gsub(/GL_[A-Z]+_/, "&") < 3' | cut -c1-240 | head -n 200
  exit 1
fi
