# Shared steps of the native viewer's end-to-end tests, in the private display
# of scripts/with-display.sh, driven with xdotool and looked at with xwininfo
# and ImageMagick. Expects: VANDREL (the native viewer), WORK (a scratch folder).

. "$(dirname "${BASH_SOURCE[0]}")/../e2e/checks.sh"
. "$(dirname "${BASH_SOURCE[0]}")/../e2e/pictures.sh"
. "$(dirname "${BASH_SOURCE[0]}")/../e2e/windows.sh"
finish() {
  [ -n "${VIEWER_PID:-}" ] && kill "$VIEWER_PID" 2>/dev/null
  report
}

# start_viewer DIR: runs the viewer with DIR as its working directory and
# waits for its window while it runs, up to a minute (as for the Windows
# program: a loaded machine may be slow to map it); MAIN is then the window's
# id. When none comes it says whether the viewer still ran and what it printed.
start_viewer() {
  (cd "$1" && exec "$VANDREL" >"$WORK/viewer.out" 2>&1) &
  VIEWER_PID=$!
  if MAIN=$(window_id Vandrel 60 "$VIEWER_PID"); then
    for _ in $(seq 50); do
      GL=$(gl_area "$MAIN")
      [ -n "$GL" ] && return 0
      sleep 0.1
    done
  fi
  if alive "$VIEWER_PID"; then
    echo "    no window; the viewer still runs, and is stopped"
    kill "$VIEWER_PID" 2>/dev/null
  else
    echo "    no window; the viewer ended"
  fi
  sed 's/^/    viewer: /' "$WORK/viewer.out" | tail -n 20
  return 1
}

# window_info ID [OPTION...]: xwininfo's report on that window. xwininfo given
# an empty id waits for a mouse click, which no one gives here: a window that
# never came must fail the check, not hang the test until ctest stops it.
window_info() {
  [ -n "$1" ] || return 1
  xwininfo "${@:2}" -id "$1"
}
# gl_area WINDOW: the OpenGL area, the main window's one child X window.
gl_area() {
  window_info "$1" -children | awk '/^ +0x[0-9a-f]+ / { print $1; exit }'
}
# size WINDOW: "WIDTHxHEIGHT".
size() {
  window_info "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'
}
# shot FILE: the OpenGL area as it is on the screen, as PNG.
shot() {
  sleep "${SETTLE:-0.4}"
  local x y w h
  read -r x y w h < <(window_info "$GL" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }')
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$1"
}
# first_frame FILE: waits (up to a minute) until the area shows its first
# frame, then takes it. Until then the area shows FLTK 1.3's grey or FLTK
# 1.4's black, for seconds where llvmpipe compiles its shaders under an
# emulator; the frame's cleared background is black and its tetrahedron lit,
# so both are waited for.
first_frame() {
  local started
  started=$(date +%s%N)
  for _ in $(seq 120); do
    SETTLE=0 shot "$1"
    black_corner "$1" && lit "$1" && break
    sleep 0.5
  done
  echo "    first frame after $((($(date +%s%N) - started) / 1000000)) ms"
  SETTLE=1 shot "$1"
}
pixels() { identify -format '%[fx:w*h]' "$1"; }
# render_diff NAME DIR [ANGLE_X ANGLE_Y]: the count of pixels of $WORK/NAME.png,
# a shot of the OpenGL area, that differ by more than 8% from a headless
# render of DIR's pictures at the area's size and those angles (0 0 unless
# given), kept as $WORK/NAME-native.png. When the render fails or the shot
# cannot be compared with it, it prints no count and is false.
render_diff() {
  local w h
  read -r w h < <(size "$GL" | tr x ' ')
  "$RENDER_FRAME" "$w" "$h" "${3:-0}" "${4:-0}" "$WORK/$1-native.ppm" "$2" &&
    convert "$WORK/$1-native.ppm" "$WORK/$1-native.png" &&
    differing "$WORK/$1.png" "$WORK/$1-native.png"
}

key() {  # key KEYSYM...: real X key presses to the viewer's window
  send_keys "$MAIN" "$@"
}

# about_escape_then_return ABOUT: Escape leaves the About window open, Return
# closes it, and the viewer goes on.
about_escape_then_return() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1
  xdotool key --delay 50 Escape
  sleep 0.5
  check "Escape leaves it open" test -n "$(window_id "About OpenGL" 1)"
  xdotool key --delay 50 Return
  check "Enter closes it" gone "About OpenGL" 5
  check "the viewer goes on" alive "$VIEWER_PID"
}

# probed_viewer [EMULATOR]: VANDREL becomes a launcher that runs the built
# viewer (kept in VANDREL_BUILT), under EMULATOR if given, with the test-only
# probe (PROBE, x87_probe.cpp) preloaded, recording to a new $WORK/probe.log
# (log).
probed_viewer() {
  log=$WORK/probe.log
  rm -f "$log"
  local launcher=$WORK/vandrel-probed
  # LD_PRELOAD splits at spaces, which a clone's path may hold: the probe is
  # named alone and found through LD_LIBRARY_PATH. Every path quoted.
  {
    printf '#!/bin/bash\nVANDREL_PROBE_LOG=%q LD_LIBRARY_PATH=%q LD_PRELOAD=%q exec' "$log" \
      "$(dirname "$PROBE")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" "$(basename "$PROBE")"
    [ -z "${1:-}" ] || printf ' %q' "$1"
    printf ' %q "$@"\n' "$VANDREL"
  } >"$launcher"
  chmod +x "$launcher"
  VANDREL_BUILT=$VANDREL
  VANDREL=$launcher
}
# long_double_exact MIN: the probe saw more than MIN frames, and each began
# with 1.0L / 3 exact to 64 bits.
long_double_exact() {
  local clears harmed
  clears=$(count_lines '^glClear' "$log")
  harmed=$(grep '^glClear' "$log" | grep -vc ', 1.0L / 3 = 0xa.aaaaaaaaaaaaaabp-5$')
  echo "    $clears frames, $harmed of them begun with 1.0L / 3 otherwise than at 64 bits"
  check "after each size and frame a long double computation is exact to 64 bits" test "$clears" -gt "$1" -a "$harmed" = 0
}
