#!/usr/bin/env bash
# Configures and builds everything into ./build (Release with debug info).
# ccache, where installed, lets a second checkout reuse this one's objects.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/launcher.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build build -j"$(nproc)"
