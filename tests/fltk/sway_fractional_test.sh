#!/usr/bin/env bash
# The native viewer as a Wayland client of a headless sway at the fractional
# output scale 1.5 (scripts/with-sway.sh --scale 1.5). FLTK 1.4.3 knows no
# fractional scale: it draws at the next whole one (buffer scale 2) and sway
# shrinks the picture to the output's pixels. So the window is 400 x 400
# units and 600 x 600 pixels, and its OpenGL area matches the headless render
# at scale 2's pixel size shrunk as sway shrinks it, below the row
# it shares with the menu bar; a key turns it, File > Exit ends it with 0.
# Expects VANDREL, RENDER_FRAME, TEXTURES, WORK and the session's SWAY_SCALE.
set -uo pipefail
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/sway_lib.sh"
mkdir -p "$WORK"
run=$WORK/textured
rm -rf "${run:?}" && mkdir -p "$run" && cp "$TEXTURES"/*.bmp "$run"/

start_wayland_viewer() {
  (cd "$run" && exec env -u DISPLAY WAYLAND_DEBUG=1 "$VANDREL" >"$WORK/viewer.out" 2>&1) &
  VIEWER_PID=$!
  if wait_node Vandrel 60; then
    for _ in $(seq 120); do
      [ "$(node Vandrel | jq -r .border)" != none ] && SETTLE=0 grab_window "$WORK/first.png" &&
        lit "$WORK/first.png" && return 0
      sleep 0.5
    done
    echo "    no frame drawn"
    return 1
  fi
  no_window
}
grab_window() {
  local x y w h
  read -r x y w h < <(content Vandrel)
  grab "$1" "$x" "$y" "$w" "$h"
}
# The menu bar is 25 units, 37.5 pixels: rows from 38 on are the OpenGL area's alone.
top=38
# below NAME: $WORK/NAME.png's rows from $top on, as $WORK/NAME-gl.png.
below() { convert "$WORK/$1.png" -crop "600x$((600 - top))+0+$top" +repage "$WORK/$1-gl.png"; }
# shrunk NAME ANGLE_X ANGLE_Y: the count of pixels of NAME's area that differ
# from the render at 800 x 750 pixels (what the viewer draws at scale 2) put
# below an 800 x 50 menu bar's place and shrunk to 600 x 600 by a tent filter
# (sway's pixman renderer filters bilinearly).
shrunk() {
  "$RENDER_FRAME" 800 750 "$2" "$3" "$WORK/$1-native.ppm" "$run" &&
    convert -size 800x800 xc:black "$WORK/$1-native.ppm" -geometry +0+50 -composite \
      -filter Triangle -resize 600x600 "$WORK/$1-shrunk.png" &&
    convert "$WORK/$1-shrunk.png" -crop "600x$((600 - top))+0+$top" +repage "$WORK/$1-shrunk-gl.png" &&
    below "$1" && differing "$WORK/$1-gl.png" "$WORK/$1-shrunk-gl.png"
}

echo "# window (output scale $SWAY_SCALE)"
check "the window opens with no X display" start_wayland_viewer || finish
read -r _ _ ww wh < <(content Vandrel)
check "it is 400 x 400 units with its menu bar" test "${ww}x$wh" = 400x400
SETTLE=1 grab_window "$WORK/start.png"
check "it is 600 x 600 pixels" test "$(identify -format '%wx%h' "$WORK/start.png")" = 600x600
scales=$(grep -oE 'wl_surface[@#][0-9]+\.set_buffer_scale\([0-9]+\)' "$WORK/viewer.out" | grep -oE '\([0-9]+\)' | sort -u | tr -d '()' | tr '\n' ' ')
echo "    its surfaces' buffer scales: $scales"
check "FLTK draws it at the next whole scale, 2" grep -qE 'set_buffer_scale\(2\)' "$WORK/viewer.out"

echo "# the picture"
total=$((600 * (600 - top)))
diff=$(shrunk start 0 0)
echo "    the area below the menu bar vs the render shrunk from 800x750: $diff of $total pixels differ by more than 8%"
# The bar: twice what the shrunk render gave (0.11%); the render drawn at
# 1.5 straight away misses it (0.31%).
near() { [[ $1 =~ ^[0-9]+$ ]] && [ $(($1 * 500)) -lt "$total" ]; }
check "it is the render at scale 2 shrunk to the output's pixels (under 0.2% of pixels differ)" near "$diff"
wkey -k Right
SETTLE=1 grab_window "$WORK/right.png"
diff=$(shrunk right 0 5)
check "Right turns it to the render at angleY 5, shrunk ($diff pixels differ)" near "$diff"

echo "# File > Exit"
wkey -M alt f -m alt x
wait_viewer
check "File > Exit ends with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0
finish
