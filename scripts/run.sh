#!/usr/bin/env bash
# Builds Vandrel and launches it under Wine with the four pictures in its
# working directory (run/). Uses $DISPLAY when there is one; otherwise the
# viewer runs in a private Xvfb display (use scripts/screenshot.sh to see it).
#   scripts/run.sh [--native]   (--native: the native Linux viewer, no Wine)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ "${1:-}" = --native ]; then
  scripts/install-deps.sh run
  cmake --preset native >/dev/null
  cmake --build --preset native --target vandrel
  mkdir -p run
  cp textures/*.bmp run/
  cd run
  rc=0
  if [ -n "${DISPLAY:-}" ]; then
    "$root/build/native/fltk/vandrel" || rc=$?
  else
    echo "no DISPLAY: vandrel runs in a private Xvfb display; a picture of it goes to run/screen.png" >&2
    echo "(end it with Ctrl+C)" >&2
    "$root/scripts/with-display.sh" bash -c '
      "$0" & viewer=$!
      sleep 3 && import -window root screen.png && echo "picture: run/screen.png" >&2 &
      wait $viewer' "$root/build/native/fltk/vandrel" || rc=$?
  fi
  echo "vandrel exited with code $rc"
  exit $rc
fi

scripts/install-deps.sh run
cmake --preset mingw >/dev/null
cmake --build --preset mingw
windows=$(scripts/windows-preset.sh)
if [ "$windows" = mingw64 ]; then
  # 32-bit Wine cannot start on a kernel without IA-32 emulation; the same
  # program built for 64-bit Windows runs instead.
  echo "note: this machine cannot run 32-bit programs; launching the x86_64 build" >&2
  cmake --preset mingw64 >/dev/null
  cmake --build --preset mingw64 --target Vandrel
fi
exe=$root/build/$windows/app/Vandrel.exe

mkdir -p run
cp textures/*.bmp run/
cd run
if [ -z "${DISPLAY:-}" ]; then
  echo "no DISPLAY: Vandrel runs in a private Xvfb display; a picture of it goes to run/screen.png" >&2
  echo "(end it with Ctrl+C)" >&2
fi
rc=0
"$root/scripts/with-wine.sh" --visible bash -c '
  "$VANDREL_WINE" "$0" & viewer=$!
  if [ -n "${VANDREL_PRIVATE_DISPLAY:-}" ]; then
    sleep 8 && import -window root screen.png && echo "picture: run/screen.png" >&2 &
  fi
  wait $viewer' "$exe" || rc=$?
echo "Vandrel exited with code $rc"
exit $rc
