#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one of them on its seed
# corpus (new inputs go to build/fuzz/corpus/<target>):
#   tools/fuzz.sh fuzz_serialize_typetree [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
if ! dpkg -s clang >/dev/null 2>&1; then
  SUDO=""; if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang
fi
target=${1:?usage: tools/fuzz.sh <target> [seconds]}
seconds=${2:-60}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIX_FUZZ=ON \
      -DTAVIX_BUILD_TESTS=OFF -DTAVIX_BUILD_BENCH=OFF >/dev/null
cmake --build build/fuzz --target "$target" -j "${JOBS:-3}"
mkdir -p "build/fuzz/corpus/$target"
build/fuzz/fuzz/"$target" -max_total_time="$seconds" "build/fuzz/corpus/$target" "fuzz/corpus/$target"
