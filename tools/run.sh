#!/usr/bin/env bash
# Builds the player and the game's data set (release) and plays the game:
# the first scene with its title panel, the tutorial, the levels. Headless
# without a display (DISPLAY / WAYLAND_DISPLAY), else in a window until it
# is closed; -headless forces a headless run (60 frame-timer ticks unless
# -frames says otherwise).
# Arguments go to the player (-help lists them: -frames <count>,
# -applicationFolder <folder>, -screenshot <file>, -input <file>,
# -deviceProfile <profile>, -adOutcome <outcome>, -shots <folder>,
# -randomSeed <n>, -headless). The game's data set is build/release/GameData
# (tavix_build_player_data --game); the application folder handed to the
# player is build/release/GameApp, whose Data is that folder.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIX_BUILD_TESTS=OFF \
      -DTAVIX_BUILD_BENCH=OFF >/dev/null
JOBS=${JOBS:-$(nproc)}
cmake --build build/release --target tavix_player tavix_game_data -j "$JOBS"
echo "run: the game's data set written to build/release/GameData by tavix_build_player_data --game"
mkdir -p build/release/GameApp
ln -sfn ../GameData build/release/GameApp/Data
headless=no
folder=yes
for argument in "$@"; do
  [ "$argument" = "-headless" ] && headless=yes
  [ "$argument" = "-applicationFolder" ] && folder=no
done
if [ "$headless" = yes ]; then
  echo "run: headless (-headless given)"
elif [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: in a window on the display ${DISPLAY:-$WAYLAND_DISPLAY}: W/A/S/D and the arrow keys steer, the mouse is a finger"
else
  echo "run: headless (no display)"
fi
if [ "$folder" = yes ]; then
  exec build/release/Classes/tavix_player -applicationFolder build/release/GameApp "$@"
fi
exec build/release/Classes/tavix_player "$@"
