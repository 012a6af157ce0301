#!/usr/bin/env bash
# The game's scripted play-through (tests/Game/EndToEnd/play.input) in a
# window under Xvfb through the run command (SDL2; the input file's taps
# are fingers as the mouse's would be), then the save file's fields the
# play-through leaves: what the shop bought, the level to continue with,
# the best score and the coins, and the score's report in the log.
#   tools/play-window-check.sh           the release player of tools/run.sh
#   tools/play-window-check.sh <build>   a sanitizer build's player linked
#                                        from static archives and its data set
#                                        (tools/test.sh runs it on its build)
set -euo pipefail
cd "$(dirname "$0")/.."
key="WindowPlay-Key-1"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
if [ -n "${1:-}" ]; then
  build=$1
  [ -x "$build/Classes/tavix_player_static" ] && [ -f "$build/GameData/globalgamemanagers" ] ||
    { echo "window play: $build holds no tavix_player_static and GameData (a sanitizer build makes both)" >&2; exit 1; }
  mkdir -p "$home/app"
  ln -s "$(realpath "$build/GameData")" "$home/app/Data"
  # The script runtime's own allocations live as long as the process.
  player=(env "LSAN_OPTIONS=suppressions=$PWD/tests/script-runtime-leaks.supp:print_suppressions=0"
          "$build/Classes/tavix_player_static" -applicationFolder "$home/app")
else
  player=(tools/run.sh)
fi
XDG_DATA_HOME="$home" TAVIX_SAVE_KEY="$key" LIBGL_ALWAYS_SOFTWARE=1 \
  xvfb-run -a -s "-screen 0 1136x640x24" \
  "${player[@]}" -frames 1300 -deviceProfile screen=1136x640 -randomSeed 7 -adOutcome completed \
               -input tests/Game/EndToEnd/play.input -shots "$home/shots" > "$home/log.txt" 2>&1 || { cat "$home/log.txt"; exit 1; }
save="$home/tavix3d/progress.sav"
[ -f "$save" ] || { echo "window play: no save file was written" >&2; exit 1; }
hexkey=$(printf %s "$key" | od -An -tx1 | tr -d ' \n')
xml=$(tr -d '\r\n' < "$save" | openssl enc -d -aes-128-ecb -K "$hexkey" -base64 -A)
field() { sed -n "s:.*<$1>\([^<]*\)</$1>.*:\1:p" <<<"$xml"; }
fail=0
expect() {
  if [ "$(field "$1")" != "$2" ]; then
    echo "window play: $1 is \"$(field "$1")\", expected \"$2\"" >&2
    fail=1
  fi
}
expect owned1 true
expect adPrice0 5
expect levelCount 3
expect tutorialOpened false
expect replayFlag true
expect savedLevel 2
# The round of scene 1 eats one item: its score is the best, one coin on
# the 15 the shop left.
expect bestScore 1
expect coins 16
grep -q "Reporting score 1 (" "$home/log.txt" || { echo "window play: the round's score 1 was not reported" >&2; fail=1; }
[ "$fail" = 0 ] && echo "window play: the save file holds the play-through's fields (best score 1, 16 coins)"
exit "$fail"
