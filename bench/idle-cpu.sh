#!/usr/bin/env bash
# Processor use of the program idling at its main window for 20 s under xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target gui_idle >/dev/null
xvfb-run -a -s "-screen 0 1400x1000x24" build/bench/gui_idle "${1:-20}" 2>/dev/null
