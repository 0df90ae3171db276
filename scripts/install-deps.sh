#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the screenshots and the
# package (man pages, desktop entry and metadata checks, cpack -G DEB) need.
# Safe to run again: it only asks apt for what is missing.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6serialport6-dev qt6-serialport-dev
  qt6-httpserver-dev qt6-websockets-dev
  libgl-dev libxkbcommon-dev
  libfreexl-dev liberfa-dev libhamlib-dev libhamlib-utils ccache
  libgtest-dev libgmock-dev googletest libbenchmark-dev poppler-utils
  xvfb xauth x11-apps fonts-dejavu-core
  help2man man-db desktop-file-utils appstream dpkg-dev file
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
