#!/usr/bin/env bash
# Builds the player (release) and starts it on its default data.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIX_BUILD_TESTS=OFF \
      -DTAVIX_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --target tavix_player -j "$(nproc)"
exec build/release/Classes/tavix_player "$@"
