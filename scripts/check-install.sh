#!/usr/bin/env bash
# The install and the Debian package, checked as a new user meets them:
#  - `cmake --install` into a temporary prefix, and the tree it makes (programs,
#    shipped data, desktop entry, AppStream metadata, icon, manual pages);
#  - `cpack -G DEB`: the package's fields and files, that apt could install it
#    here (simulated), and its unpacked tree checked like the prefix;
#  - in both trees, the installed korvo-cli run from an empty folder with an
#    empty home, and the installed korvo started offscreen there: it must fill
#    the per-user data folder and leave the start folder empty.
# Needs a full build in ./build (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$PWD/build
tmp=$(mktemp -d)
korvo_pid=
cleanup() {
  [ -n "$korvo_pid" ] && kill -KILL "$korvo_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "check-install: $*" >&2; exit 1; }
say() { echo "check-install: $*"; }

app_id=$(sed -n 's/^KORVO_APP_ID:STRING=//p' "$build/CMakeCache.txt")
[ -n "$app_id" ] || fail "no KORVO_APP_ID in $build/CMakeCache.txt (configure first)"

# The tree under a prefix (/usr of the package, or the temporary prefix).
check_tree() {
  local root=$1 f page warnings c
  for f in korvo korvo-cli korvo-rotator-sim; do
    [ -x "$root/bin/$f" ] || fail "$root/bin/$f is not installed"
  done
  for f in data/*; do
    [ -f "$root/share/korvo/$(basename "$f")" ] || fail "share/korvo lacks $(basename "$f")"
    cmp -s "$f" "$root/share/korvo/$(basename "$f")" || fail "share/korvo/$(basename "$f") differs from $f"
  done
  desktop-file-validate "$root/share/applications/$app_id.desktop" || fail "the desktop entry is not valid"
  appstreamcli validate --no-net --pedantic "$root/share/metainfo/$app_id.metainfo.xml" >"$tmp/appstream.txt" 2>&1 \
    || { cat "$tmp/appstream.txt" >&2; fail "the AppStream metadata is not valid"; }
  [ -f "$root/share/icons/hicolor/scalable/apps/$app_id.svg" ] || fail "no icon"
  grep -q "^Icon=$app_id$" "$root/share/applications/$app_id.desktop" || fail "the desktop entry names another icon"
  for page in korvo korvo-cli korvo-rotator-sim; do
    f=$root/share/man/man1/$page.1
    [ -f "$f" ] || fail "no manual page $page.1"
    warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$f" 2>&1 >/dev/null) || fail "man cannot render $page.1"
    [ -z "$warnings" ] || fail "man warns about $page.1: $warnings"
  done
  # Every command of korvo-cli has its part of the manual page.
  for c in $("$root/bin/korvo-cli" --help | awk '/^Commands:/ {on = 1; next} /^$/ {on = 0} on {print $1}'); do
    grep -qi "^\.SH \"COMMAND $c\"" "$root/share/man/man1/korvo-cli.1" || fail "korvo-cli.1 lacks the command $c"
  done
  [ -f "$root/share/doc/korvo-zelphar/copyright" ] || fail "no licence in share/doc/korvo-zelphar"
  say "tree under $root: complete"
}

# The installed programs, started from an empty folder with an empty home.
check_start() {
  local root=$1 case=$tmp/start-$2 c user waited
  mkdir -p "$case/empty" "$case/home"
  user=$case/home/.local/share/korvo
  run() { (cd "$case/empty" && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_DATA_HOME -u QT_QPA_PLATFORM \
             HOME="$case/home" "$@"); }

  run "$root/bin/korvo" --version | grep -q '^korvo [0-9]' || fail "korvo --version"
  run "$root/bin/korvo" --help | grep -q '^Usage: korvo ' || fail "korvo --help without a display"
  run "$root/bin/korvo-rotator-sim" --version | grep -q '^korvo-rotator-sim [0-9]' || fail "korvo-rotator-sim --version"
  run "$root/bin/korvo-cli" --version | grep -q '^korvo-cli [0-9]' || fail "korvo-cli --version"
  for c in $(run "$root/bin/korvo-cli" --help | awk '/^Commands:/ {on = 1; next} /^$/ {on = 0} on {print $1}'); do
    run "$root/bin/korvo-cli" "$c" --help | grep -q "^Usage: korvo-cli $c" || fail "korvo-cli $c --help"
  done
  run "$root/bin/korvo-cli" now --home 52.0 5.0 1 --at 2026-12-12T16:30:00 | grep -q '^dec_deg=' \
    || fail "korvo-cli now --home from an empty folder"
  if run "$root/bin/korvo-cli" now >/dev/null 2>"$case/cli.err"; then fail "korvo-cli now without a home file succeeded"; fi
  grep -q 'home data file not found' "$case/cli.err" || fail "korvo-cli now without a home file: $(cat "$case/cli.err")"
  [ -z "$(find "$case/empty" "$case/home" -mindepth 1)" ] || fail "korvo-cli wrote into the start folder or the home"

  (cd "$case/empty" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_DATA_HOME HOME="$case/home" \
     QT_QPA_PLATFORM=offscreen "$root/bin/korvo" 2>"$case/korvo.err") &
  korvo_pid=$!
  for waited in $(seq 600); do
    filled=1
    for f in "$root"/share/korvo/*; do [ -f "$user/$(basename "$f")" ] || filled=0; done
    [ $filled = 1 ] && break
    kill -0 "$korvo_pid" 2>/dev/null || break
    sleep 0.1
  done
  sleep 1
  kill -TERM "$korvo_pid" 2>/dev/null || true
  wait "$korvo_pid" 2>/dev/null || true
  korvo_pid=
  [ "${filled:-0}" = 1 ] || fail "korvo did not fill $user: $(cat "$case/korvo.err")"
  grep -q "keeps its files in the folder" "$case/korvo.err" || fail "korvo did not say where its files are"
  [ -z "$(find "$case/empty" -mindepth 1)" ] || fail "korvo wrote into the folder it was started from: $(ls -A "$case/empty")"
  say "programs under $root: started from an empty folder, per-user folder filled"
}

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
check_tree "$tmp/prefix"
check_start "$tmp/prefix" prefix

rm -rf "$build/package"
(cd "$build" && cpack -G DEB >/dev/null) || fail "cpack -G DEB failed"
deb=$(ls "$build"/package/*.deb)
dpkg-deb -I "$deb"
dpkg-deb -c "$deb"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6serialport6 libqt6httpserver6 libqt6websockets6 libhamlib liberfa libfreexl libc6; do
  grep -q "$lib" <<<"$depends" || fail "the package does not depend on $lib: $depends"
done
apt-get install -s "$deb" >"$tmp/apt.txt" 2>&1 || { cat "$tmp/apt.txt" >&2; fail "apt could not install $deb"; }
dpkg-deb -x "$deb" "$tmp/deb"
check_tree "$tmp/deb/usr"
check_start "$tmp/deb/usr" package
say "package $(basename "$deb"): fine"
