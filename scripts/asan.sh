#!/usr/bin/env bash
# The core and its tests built with AddressSanitizer and UndefinedBehaviorSanitizer
# (float-to-integer overflow included) in their own build folder (./build-asan),
# and run: any undefined behaviour or bad memory access fails the run. Only the
# core tests are built, to keep CI short.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/launcher.sh
flags="-O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVO_WITH_GUI=OFF -DKORVO_WITH_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined,float-cast-overflow" "${launcher[@]}" >/dev/null
targets=()
for src in tests/core/test_*.cpp; do
  stem=$(basename "$src" .cpp)
  targets+=("core_$stem")
done
cmake --build build-asan -j"$(nproc)" --target "${targets[@]}"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j"$(nproc)" -R '^core_'
