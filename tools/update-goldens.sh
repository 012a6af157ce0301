#!/usr/bin/env bash
# Renders every golden scene again and writes the frames as the new golden
# images (tests/golden/<area>/<name>.png) with fresh sidecars (a sidecar's
# tolerances are kept), then lists what changed for review. The only way
# goldens change; CI never runs this.
#   tools/update-goldens.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
JOBS=${JOBS:-$(nproc)}
# The leak check's tracking of dynamically loaded TLS blocks crashes its
# tracer at exit ("Tracer caught signal 11") in some script-runtime test
# programs, depending on where the program lies in memory; those blocks are
# heap blocks reachable from the thread's DTV, so the check still sees them.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVIX_SANITIZE=ON >/dev/null
cmake --build build/test --target tavix_golden_tests -j "$JOBS"
(cd build/test && TAVIX_UPDATE_GOLDEN=1 ctest -L golden --output-on-failure -j "$JOBS")
git status --short tests/golden
