#!/usr/bin/env bash
# Configures and builds into ./build (Release with debug info): everything, or
# only the targets named (scripts/run.sh builds just the programs it starts).
# ccache, where installed, lets a second checkout reuse this one's objects.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/launcher.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build -j"$(nproc)" "${targets[@]}"
