#!/usr/bin/env bash
# Start-up faults: each case in its own working folder; in every one the
# native viewer opens, draws what a headless render of the same folder draws,
# opens and closes About, and File > Exit ends it with exit code 0.
set -uo pipefail
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../e2e/bmp_writer.sh"

run_case() {  # run_case NAME: the whole round in case_dir
  echo "# $1"
  if ! check "$1: the window opens" start_viewer "$case_dir"; then return; fi
  shot "$WORK/$1.png"
  check "$1: it draws" lit "$WORK/$1.png"
  local w h diff
  read -r w h < <(size "$GL" | tr x ' ')
  "$RENDER_FRAME" "$w" "$h" 0 0 "$WORK/$1-native.ppm" "$case_dir" && convert "$WORK/$1-native.ppm" "$WORK/$1-native.png"
  diff=$(differing "$WORK/$1.png" "$WORK/$1-native.png")
  check "$1: as the headless render of the same folder ($diff pixels differ)" test $((diff * 200)) -lt $((w * h))
  key alt+h a
  check "$1: Alt+H, A opens About" test -n "$(window_id "About OpenGL")"
  xdotool key --delay 50 Return
  check "$1: Enter closes About" gone "About OpenGL" 5
  key alt+f x
  wait_viewer
  check "$1: File > Exit ends with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0
}

case_dir=$WORK/no-pictures
rm -rf "$case_dir" && mkdir -p "$case_dir"
run_case no-pictures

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

finish
