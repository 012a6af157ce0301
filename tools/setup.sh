#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need.
# Does nothing (and prints nothing) when every package is already installed.
# Otherwise prints one line per step, saying what it installs, and keeps
# apt's own output (the unpacking of every package) in build/setup.log; a
# failed step names that file and shows its last lines.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsparsehash-dev liblz4-dev libbox2d-dev libbullet-dev liblzma-dev zlib1g-dev uuid-dev libpng-dev libjpeg-dev
  clang lld libclang-rt-14-dev
  mono-devel libmono-2.0-dev mono-mcs
  libstb-dev libastcenc-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  flex bison
  python3
  libcurl4-openssl-dev libssl-dev libmicrohttpd-dev libenet-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libsdl2-dev libmpg123-dev libvorbis-dev libogg-dev libfontconfig-dev libfreetype-dev fonts-dejavu-core
  xvfb xauth openssl
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg -s "$p" >/dev/null 2>&1; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$root/build"
log="$root/build/setup.log"
: > "$log"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# step <what it does> <command...>: one line on the console, the command's
# output appended to the log.
step() {
  local what=$1
  shift
  printf 'setup: %s ... ' "$what"
  echo "== $what: $*" >> "$log"
  local status=0
  "$@" >> "$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "failed (exit $status); apt's output is in $log, which ends:"
    tail -n 20 "$log" | sed 's/^/  /'
    exit "$status"
  fi
  echo done
}

echo "setup: ${#missing[@]} of the packages the build needs are missing; apt's output goes to $log"
step "updating the package lists (apt-get update)" $SUDO apt-get update -qq
step "installing ${missing[*]} and what they depend on (apt-get install)" \
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "setup: $(grep -c '^Setting up ' "$log" || true) packages set up; every package is installed"
