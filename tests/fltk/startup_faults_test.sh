#!/usr/bin/env bash
# Start-up faults: each case in its own working folder; in every one the
# native viewer opens, draws what a headless render of the same folder draws,
# opens and closes About, and File > Exit ends it with exit code 0.
# Last, the same viewer on a display without GLX, in a private display of its
# own (this script again, with the argument no-glx).
set -uo pipefail
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../e2e/bmp_writer.sh"

# The round without GLX: no OpenGL visual, so the OpenGL area is never shown
# and no context is made; the window, its menus and keys work all the same.
no_glx_round() {
  local dir=${WORK:?}/no-glx
  rm -rf "${dir:?}" && mkdir -p "$dir" && cp "$TEXTURES"/*.bmp "$dir"/
  echo "# without GLX"
  check "the display offers no GLX" test -z "$(xdpyinfo | grep -w GLX)"
  (cd "$dir" && exec "$VANDREL" >/dev/null 2>&1) &
  VIEWER_PID=$!
  MAIN=$(window_id Vandrel)
  check "the window opens" test -n "$MAIN"
  [ -n "$MAIN" ] || return
  check "at 400 x 400" test "$(size "$MAIN")" = 400x400
  key Right Up Left Down a
  sleep 0.3
  check "it takes keys and goes on" alive "$VIEWER_PID"
  key alt+h a
  local about
  about=$(window_id "About OpenGL")
  check "Alt+H, A opens About OpenGL" test -n "$about"
  [ -n "$about" ] || return
  alive "$VIEWER_PID" || return
  # Its texts: the labels are drawn, the OpenGL values are empty, GLU's
  # version and the first error line are drawn.
  local labels values glu first second
  read -r labels values glu first second < <(about_ink "$about" no-glx-about)
  echo "    dark pixels: labels $labels, OpenGL values $values, GLU version $glu, error lines $first and $second"
  check "About shows its labels" test "$labels" -gt 20
  check "and empty texts for OpenGL's vendor, renderer, version and extensions" test "$values" -eq 0
  check "and GLU's version" test "$glu" -gt 5
  check "and what glGetError gives with no context on one line: \"no error\"" test "$first" -gt 5 -a "$second" -eq 0
  about_escape_then_return "$about"
  key alt+f x
  wait_viewer
  check "File > Exit ends it with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0

  (cd "$dir" && exec "$VANDREL" >/dev/null 2>&1) &
  VIEWER_PID=$!
  MAIN=$(window_id Vandrel)
  check "it opens again" test -n "$MAIN"
  local mx my
  read -r mx my < <(window_info "$MAIN" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }')
  xdotool mousemove --sync $((mx + 400 - 10)) $((my - 10)) click 1
  wait_viewer
  check "its close box ends it with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0
}

if [ "${1:-}" = no-glx ]; then
  no_glx_round
  finish
fi

run_case() {  # run_case NAME [FOLDER]: the whole round in case_dir, drawing what FOLDER (case_dir) holds
  echo "# $1"
  local pictures=${2:-$case_dir}
  if ! check "$1: the window opens" start_viewer "$case_dir"; then return; fi
  shot "$WORK/$1.png"
  check "$1: it draws" lit "$WORK/$1.png"
  local w h diff
  read -r w h < <(size "$GL" | tr x ' ')
  diff=$(render_diff "$1" "$pictures")
  check "$1: as the headless render of ${pictures##*/} ($diff pixels differ)" few_differ "$diff" "$((w * h))"
  key alt+h a
  check "$1: Alt+H, A opens About" test -n "$(window_id "About OpenGL")"
  xdotool key --delay 50 Return
  check "$1: Enter closes About" gone "About OpenGL" 5
  key alt+f x
  wait_viewer
  check "$1: File > Exit ends with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0
}

# Without a picture it takes the installed ones, where this machine has them.
case_dir=${WORK:?}/no-pictures
rm -rf "${case_dir:?}" && mkdir -p "$case_dir"
if [ -d "$VANDREL_DATA_FOLDER" ]; then run_case no-pictures "$VANDREL_DATA_FOLDER"; else run_case no-pictures; fi

for name in sky water grass rock; do
  fresh_case "no-$name"
  rm "$case_dir/$name.bmp"
  run_case "no-$name"
done

fresh_case empty-file
: >"$case_dir/water.bmp"
run_case empty-file

# Sides of 2^31 - 1 with biSizeImage 0: the computed size is far beyond
# 32 bits, and only 12 bytes of bits follow.
fresh_case forged-size
write_bmp "$case_dir/grass.bmp" 2147483647 2147483647 24 0 12
run_case forged-size

# A width of -1 (rows of no bytes), or of -2 at a height of 0 (no rows): an
# empty picture, read and converted, which OpenGL refuses each time the
# sky's list runs. The three sides' pictures load after it: the frame is that
# of four good pictures (the base is seen edge-on).
fresh_case good
good_dir=$case_dir
for sides in width-minus-one:-1:64 width-minus-two-height-0:-2:0; do
  IFS=: read -r name width height <<<"$sides"
  fresh_case "$name"
  write_bmp "$case_dir/sky.bmp" "$width" "$height" 24 0 0
  run_case "$name" "$good_dir"
done

check "without GLX: the round above passes in a display of its own" \
  "$(dirname "$0")/../../scripts/with-display.sh" --no-glx bash "$0" no-glx

finish
