#!/usr/bin/env bash
# Makes the README's pictures from the build, in one private display: the
# window under Wine (docs/screenshot.png, also the software-centre picture),
# the native viewer's window showing the same frame (docs/native.png), both
# after the same arrow keys (25 degrees left, 30 up), and the About dialog
# under Wine (docs/about.png). Builds what it needs first.
#   scripts/screenshot.sh [OUT_DIR]   (default docs/)
set -euo pipefail
# Builds use every processor (the presets name no number of jobs).
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" != --inside ]; then
  out=$(realpath -m "${1:-$root/docs}")
  cd "$root"
  scripts/install-deps.sh run
  # The rest in a process group of its own, stopped as a whole on INT, TERM
  # and HUP (the install stays in the foreground: sudo may ask).
  . scripts/process-groups.sh
  rest_in_group "$root/scripts/screenshot.sh" "$out"
  windows=$(scripts/windows-preset.sh)
  cmake --preset "$windows" >/dev/null
  cmake --build --preset "$windows" --target Vandrel inspector >/dev/null
  cmake --preset native >/dev/null
  cmake --build --preset native --target vandrel >/dev/null
  mkdir -p "$out" run build/screenshot
  cp textures/*.bmp run/
  VANDREL_EXE=$root/build/$windows/win32/Vandrel.exe \
  INSPECTOR_EXE=$root/build/$windows/tools/inspector/inspector.exe \
  NATIVE_EXE=$root/build/native/fltk/vandrel \
  WORK=$root/build/screenshot OUT=$out RUN_DIR=$root/run \
    exec scripts/with-wine.sh bash ${SCREENSHOT_TRACE:+-x} "$0" --inside
fi

# Inside the display of scripts/with-wine.sh.
. "$root/tests/e2e/lib.sh"
# save AREA FILE: the screen area "W H X Y" as a small PNG.
save() {
  local w h x y
  read -r w h x y <<< "$1"
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$WORK/shot.png"
  convert "$WORK/shot.png" -strip -define png:compression-level=9 "$2"
  echo "picture: $2"
}
# framed ID: an X window with the window manager's frame around it, as "W H X Y".
framed() {
  local l r t b x y w h
  read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }')
  echo "$((w + ${l:-0} + ${r:-0})) $((h + ${t:-0} + ${b:-0})) $((x - ${l:-0})) $((y - ${t:-0}))"
}
# x_window TITLE: the id of the shown X window of that title (Wine's too).
x_window() {
  window_id "$1" 10 || { echo "no window titled $1" >&2; return 1; }
}

start_inspector
start_viewer "$RUN_DIR"
# Posted key-downs: 25 degrees left, then 30 degrees up.
for _ in 1 2 3 4 5; do ask key 0x25 Vandrel >/dev/null; done
for _ in 1 2 3 4 5 6; do ask key 0x26 Vandrel >/dev/null; done
sleep 1
save "$(framed "$(x_window Vandrel)")" "$OUT/screenshot.png"
ask command 40002 Vandrel >/dev/null
[ "$(ask wait 20 About OpenGL)" = ok ] || { echo "no About dialog" >&2; exit 1; }
about_controls >/dev/null
sleep 1
save "$(framed "$(x_window "About OpenGL")")" "$OUT/about.png"
ask close About OpenGL >/dev/null
about_closed
ask close Vandrel >/dev/null
wait_viewer
stop_inspector

(cd "$RUN_DIR" && exec "$NATIVE_EXE" >/dev/null 2>&1) &
VIEWER_PID=$!
id=$(x_window Vandrel)
key Left Left Left Left Left Up Up Up Up Up Up
sleep 1
save "$(framed "$id")" "$OUT/native.png"
key alt+f x
wait_viewer
