#!/usr/bin/env bash
# The start-up benchmark: whole player processes, headless, one frame, then
# quit: level0's data set (build/release/Data) and the game's, whose first
# scene is the title (build/release/GameData, through the application folder
# build/release/GameApp as tools/run.sh makes it). Builds the release player
# and both data sets unless NO_BUILD=1, plays each once unmeasured (the page
# cache, Mesa's shader cache, the game's save file), then ROUNDS rounds
# (default 11), each level0 then the title, every process pinned to
# BENCH_CORES (default 0,1) with LP_NUM_THREADS (default 2) rasteriser
# threads. Prints each process's wall and CPU (user + system) seconds and the
# title ÷ level0 ratios of the round, then the medians, with the 1-minute
# load at the start and the end. Arguments go to every player process.
set -euo pipefail
cd "$(dirname "$0")/.."
ROUNDS=${ROUNDS:-11}
BENCH_CORES=${BENCH_CORES:-0,1}
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
if [ "${NO_BUILD:-0}" != 1 ]; then
  JOBS=${JOBS:-$(nproc)}
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build/release -j "$JOBS" --target tavix_player tavix_player_data tavix_game_data
fi
player=${PLAYER:-build/release/Classes/tavix_player}
mkdir -p build/release/GameApp
ln -sfn ../GameData build/release/GameApp/Data
# One process: prints "wall cpu" in seconds (the shell's own timing of its
# child, to the millisecond).
run() {
  local TIMEFORMAT='%3R %3U %3S' timing
  timing=$( { time taskset -c "$BENCH_CORES" "$player" -headless -frames 1 "$@" >/dev/null 2>&1; } 2>&1)
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' <<<"$timing"
}
run "$@" >/dev/null
run -applicationFolder build/release/GameApp "$@" >/dev/null
echo "start-up: cores $BENCH_CORES, LP_NUM_THREADS=$LP_NUM_THREADS, $ROUNDS rounds, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "round  level0 wall cpu  title wall cpu  ratio wall cpu"
rows=()
for round in $(seq "$ROUNDS"); do
  read -r level_wall level_cpu < <(run "$@")
  read -r title_wall title_cpu < <(run -applicationFolder build/release/GameApp "$@")
  row=$(awk -v lw="$level_wall" -v lc="$level_cpu" -v tw="$title_wall" -v tc="$title_cpu" -v r="$round" \
    'BEGIN { printf "%5d  %6.3f %6.3f  %6.3f %6.3f  %5.2f %5.2f", r, lw, lc, tw, tc, tw / lw, tc / lc }')
  echo "$row"
  rows+=("$row")
done
median() {
  printf '%s\n' "${rows[@]}" | awk -v c="$1" '{ print $c }' | sort -g |
    awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
printf 'median %7s %6s  %6s %6s  %5s %5s\n' "$(median 2)" "$(median 3)" "$(median 4)" "$(median 5)" \
  "$(median 6)" "$(median 7)"
echo "load at the end $(cut -d' ' -f1-3 /proc/loadavg)"
