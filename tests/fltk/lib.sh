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
# stable_shot FILE: a shot once two in a row are alike (6 s at most): a
# loaded or sanitized viewer may still be drawing the frames of the last keys.
stable_shot() {
  shot "$1"
  for _ in $(seq 20); do
    SETTLE=0.3 shot "$1.next.png"
    [ "$(differing "$1" "$1.next.png")" = 0 ] && break
    mv "$1.next.png" "$1"
  done
  rm -f "$1.next.png"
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

# not_enlarged WHAT AT2 AT1: checks that AT2, WHAT's client area at scale
# 2, is drawn at its own pixels, not AT1, the same area at scale 1, enlarged
# either by repeating each pixel or smoothly (bilinear, as a compositor or a
# toolkit drawing a picture larger does): it differs from each enlargement
# in more than 2000 pixels (a real one in some 40 000 of About's 1.2 million).
not_enlarged() {
  local how n
  for how in "repeating pixels:-sample" "smoothly:-filter Triangle -resize"; do
    # shellcheck disable=SC2086 # the options' words
    convert "$3" ${how#*:} 200% "$2.enlarged.png"
    n=$(differing "$2" "$2.enlarged.png")
    check "$1 is not the scale-1 picture enlarged ${how%%:*} (${n:-no count} pixels differ)" \
      test "${n:-0}" -gt 2000
  done
}

# ink FILE X Y W H: dark (text) pixels in that part of the picture.
ink() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace gray -threshold 50% -negate \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}
# about_ink ABOUT NAME: the About window ABOUT, shot as $WORK/NAME.png, and
# the dark pixels of its texts, by where the dialog's layout puts them (in
# dialog units of a 231 x 270 dialog): "LABELS VALUES GLU FIRST SECOND", the
# labels, the OpenGL values, GLU's version, and the first and second error
# lines.
about_ink() {
  sleep 0.5
  local ax ay aw ah shot=$WORK/$2.png
  read -r ax ay aw ah < <(window_info "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }')
  import -window root -crop "${aw}x${ah}+${ax}+${ay}" +repage "$shot"
  area() {  # area X Y W H in dialog units -> ink there
    ink "$shot" $(($1 * aw / 231)) $(($2 * ah / 270)) $(($3 * aw / 231)) $(($4 * ah / 270))
  }
  echo "$(area 12 29 37 53) $(area 61 29 156 81) $(area 61 137 153 8) $(area 18 195 89 8) $(area 18 208 89 8)"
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
