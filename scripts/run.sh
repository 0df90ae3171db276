#!/usr/bin/env bash
# Installs what is missing, builds the two programs it may start (not the
# tests), and starts the program in ./run, a working folder holding the
# shipped data files. Files already in ./run are kept, so the operator's
# settings and station lists survive a rebuild.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh korvo korvo-cli
mkdir -p run
for f in data/*; do
  [ -f "$f" ] || continue
  [ -e "run/$(basename "$f")" ] || cp "$f" run/
done
cd run
if [ -x ../build/app/korvo ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: starting under a virtual X server (xvfb-run)." >&2
    exec xvfb-run -a ../build/app/korvo "$@"
  fi
  exec ../build/app/korvo "$@"
fi
exec ../build/tools/cli/korvo-cli now --home-file EMEHome.DAT "$@"
