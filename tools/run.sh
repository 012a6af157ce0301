#!/usr/bin/env bash
# Builds the player and its data set (release) and starts the player,
# headless, on that data: it starts the engine as far as the subsystems of
# this build go, loads the first scene, runs 60 frames and shuts down,
# printing what it did and which start-up steps it skipped.
# Arguments go to the player (-frames <count>, -applicationFolder <folder>:
# its "Data" folder holds the data set; -screenshot <file>: the last frame,
# read back from the display, written as PNG).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIX_BUILD_TESTS=OFF \
      -DTAVIX_BUILD_BENCH=OFF >/dev/null
JOBS=${JOBS:-$(nproc)}
cmake --build build/release --target tavix_player tavix_player_data -j "$JOBS"
echo "run: player data written to build/release/Data by tavix_build_player_data"
exec build/release/Classes/tavix_player "$@"
