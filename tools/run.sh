#!/usr/bin/env bash
# Builds the player and its data set (release) and starts the player on
# that data: it starts the engine as far as the subsystems of this build go,
# loads the first scene, runs 60 frame-timer ticks and shuts down, printing
# what it did and which start-up steps it skipped. Headless without a
# display (DISPLAY / WAYLAND_DISPLAY), else in a window; -headless forces a
# headless run.
# Arguments go to the player (-help lists them: -frames <count>,
# -applicationFolder <folder>, -screenshot <file>, -input <file>,
# -deviceProfile <profile>, -headless).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIX_BUILD_TESTS=OFF \
      -DTAVIX_BUILD_BENCH=OFF >/dev/null
JOBS=${JOBS:-$(nproc)}
cmake --build build/release --target tavix_player tavix_player_data -j "$JOBS"
echo "run: player data written to build/release/Data by tavix_build_player_data"
headless=no
for argument in "$@"; do [ "$argument" = "-headless" ] && headless=yes; done
if [ "$headless" = yes ]; then
  echo "run: headless (-headless given)"
elif [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: in a window on the display ${DISPLAY:-$WAYLAND_DISPLAY}"
else
  echo "run: headless (no display)"
fi
exec build/release/Classes/tavix_player "$@"
