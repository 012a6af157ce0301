#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need.
# Does nothing when every package is already installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsparsehash-dev liblz4-dev libbox2d-dev libbullet-dev liblzma-dev zlib1g-dev uuid-dev libpng-dev libjpeg-dev
  clang libclang-rt-14-dev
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

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
