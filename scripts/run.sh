#!/usr/bin/env bash
# Builds Vandrel and launches it under Wine with the four pictures in its
# working directory (run/). Uses $DISPLAY when there is one; otherwise the
# viewer runs in a private Xvfb display and a picture of it goes to
# run/screen.png (scripts/screenshot.sh takes another).
#   scripts/run.sh [--native]   (--native: the native Linux viewer, no Wine)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/install-deps.sh run
if [ "${1:-}" = --native ]; then
  name=vandrel
  cmake --preset native >/dev/null
  cmake --build --preset native --target vandrel
  exe=$root/build/native/fltk/vandrel
  # The display: the one there is, else a private one.
  if [ -n "${DISPLAY:-}" ]; then in_display=(); else in_display=("$root/scripts/with-display.sh"); fi
  launch=(env)
  first_frame=3
else
  name=Vandrel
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
  exe=$root/build/$windows/win32/Vandrel.exe
  in_display=("$root/scripts/with-wine.sh" --visible)
  launch=('$VANDREL_WINE')
  first_frame=8
fi

mkdir -p run
cp textures/*.bmp run/
cd run
if [ -z "${DISPLAY:-}" ]; then
  echo "no DISPLAY: $name runs in a private Xvfb display; a picture of it goes to run/screen.png" >&2
  echo "(end it with Ctrl+C)" >&2
fi
rc=0
"${in_display[@]}" bash -c '
  '"${launch[*]}"' "$0" & viewer=$!
  if [ -n "${VANDREL_PRIVATE_DISPLAY:-}" ]; then
    # The picture once the window is there (a loaded machine may take a
    # while to show it) and has had time for its first frame.
    { timeout 120 xdotool search --sync --onlyvisible --name "^Vandrel\$" >/dev/null 2>&1
      sleep '"$first_frame"' && import -window root screen.png && echo "picture: run/screen.png" >&2; } &
  fi
  wait $viewer' "$exe" || rc=$?
echo "$name exited with code $rc"
exit $rc
