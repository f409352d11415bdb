#!/usr/bin/env bash
# Builds Vandrel and launches it under Wine with the four pictures in its
# working directory (run/). Uses $DISPLAY when there is one (and, for a
# native viewer that speaks Wayland, $WAYLAND_DISPLAY); otherwise the
# viewer runs in a private Xvfb display and a picture of it goes to
# run/screen.png (scripts/screenshot.sh takes another). Ctrl+C ends it as
# its close box does.
#   scripts/run.sh [--native]   (--native: the native Linux viewer, no Wine)
set -euo pipefail
# Builds use every processor (the presets name no number of jobs).
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# In the foreground: sudo may ask for a password.
scripts/install-deps.sh run
# Stopped, it ends within 5 s, a loaded machine's included: 1.5 s for the
# viewer to close as asked, then 3 s for what is left to end on TERM (the
# scripts it started get 3 s each for theirs).
export VANDREL_STOP_WAIT=${VANDREL_STOP_WAIT:-3}
. scripts/process-groups.sh
stop_when_asked
if [ "${1:-}" = --native ]; then
  name=vandrel
  run cmake --preset native >/dev/null
  run cmake --build --preset native --target vandrel close_request
  exe=$root/build/native/fltk/vandrel
  # The display: the one there is, X11 or, for a viewer that speaks Wayland
  # (FLTK 1.4, the build says), a Wayland session; else a private one.
  wayland_session=
  if grep -qx 'VANDREL_FLTK_WAYLAND:INTERNAL=ON' build/native/CMakeCache.txt && [ -n "${WAYLAND_DISPLAY:-}" ] &&
     [ "${FLTK_BACKEND:-}" != x11 ]; then
    wayland_session=1
  fi
  if [ -n "${DISPLAY:-}" ] || [ -n "$wayland_session" ]; then
    private=
    in_display=()
  else
    private=1
    in_display=("$root/scripts/with-display.sh")
  fi
  # The viewer's window is then no X window: run-viewer.sh looks for none.
  export RUN_VIEWER_WAYLAND=$wayland_session
  launch=()
  first_frame=3
else
  name=Vandrel
  run cmake --preset mingw >/dev/null
  run cmake --build --preset mingw
  windows=$(scripts/windows-preset.sh)
  if [ "$windows" = mingw64 ]; then
    # 32-bit Wine cannot start on a kernel without IA-32 emulation; the same
    # program built for 64-bit Windows runs instead.
    echo "note: this machine cannot run 32-bit programs; launching the x86_64 build" >&2
    run cmake --preset mingw64 >/dev/null
    run cmake --build --preset mingw64 --target Vandrel
  fi
  # The close request that stopping sends is an X program of the native build.
  run cmake --preset native >/dev/null
  run cmake --build --preset native --target close_request
  exe=$root/build/$windows/win32/Vandrel.exe
  private=
  [ -n "${DISPLAY:-}" ] || private=1
  in_display=("$root/scripts/with-wine.sh" --visible)
  launch=("$root/scripts/wine-exec.sh")
  first_frame=8
fi
close_request=$root/build/native/tools/close_request/close_request

mkdir -p run build/run
cp textures/*.bmp run/
cd run
if [ -n "$private" ]; then
  echo "no DISPLAY: $name runs in a private Xvfb display; a picture of it goes to run/screen.png" >&2
  echo "(end it with Ctrl+C)" >&2
elif [ -n "${wayland_session:-}" ]; then
  echo "$name runs in the Wayland session $WAYLAND_DISPLAY (Ctrl+C stops it)" >&2
fi
# Stopped (Ctrl+C), this script asks the viewer to close as its window's
# close box does, and reports its exit code once it has ended; the rest is
# stopped after it, or if it does not end within 1.5 s. (A Wayland window
# takes no request from outside its compositor: that viewer is stopped.)
window_file=$root/build/run/window
close_viewer() {
  local display id
  read -r display id <"$window_file" 2>/dev/null || return 0
  DISPLAY=$display "$close_request" "$id" >/dev/null 2>&1 || return 0
  for _ in $(seq 15); do
    kill -0 "$shown" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$shown" 2>/dev/null && return 0
  rc=0
  wait "$shown" || rc=$?
  echo "$name exited with code $rc"
}
in_group shown "${in_display[@]}" "$root/scripts/run-viewer.sh" "$window_file" "$root/run/screen.png" "$first_frame" \
  "${launch[@]}" "$exe"
on_stop=close_viewer
rc=0
wait "$shown" || rc=$?
echo "$name exited with code $rc"
exit $rc
