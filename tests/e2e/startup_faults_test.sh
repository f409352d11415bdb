#!/usr/bin/env bash
# Start-up faults: each case in its own working folder; in every one the
# window opens, draws, answers the menu (About by Alt+H A, closed by OK)
# and File > Exit ends it with exit code 0. Then two copies at once. Last, a
# display without GLX, a private one of its own (this script again, with the
# argument no-glx, in the same Wine prefix).
set -uo pipefail
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/bmp_writer.sh"

# The round without GLX: Wine finds no OpenGL on the display, so no pixel
# format is set and no context made; the window, its menus and About work
# all the same. About shows what OpenGL and GLU give with no context: empty
# OpenGL strings, GLU's own version, and "invalid operation" from every
# glGetError, on all six lines.
no_glx_round() {
  local dir=${WORK:?}/no-glx
  rm -rf "${dir:?}" && mkdir -p "$dir" && cp "$TEXTURES"/*.bmp "$dir"/
  echo "# without GLX"
  check "the display offers no GLX" test -z "$(xdpyinfo | grep -w GLX)"
  start_inspector
  check "the window opens" start_viewer "$dir" || return
  check "with its menu bar" test "$(ask menu Vandrel)" = "menu present"
  key Right Up a
  check "it takes keys and still answers" test "$(ask ping Vandrel | cut -d' ' -f1)" = ms
  key alt+h a
  check "Alt+H, A opens About" test "$(ask wait 20 About OpenGL)" = ok || return
  local controls
  controls=$(about_controls)
  echo "$controls" | sed 's/^/    /'
  text() { echo "$controls" | awk -v id="$1" '$1 == "control" && $2 == id' | cut -d' ' -f9-; }
  for id in 1000 1001 1002 1003; do
    check "control $id (OpenGL's vendor, renderer, version, extensions) is empty" test -z "$(text $id)"
  done
  check "the GLU version is there ($(text 1005))" test -n "$(text 1005)"
  for id in 1007 1008 1009 1010 1011 1012; do
    check "error line $id reads \"invalid operation\"" test "$(text $id)" = "invalid operation"
  done
  xdotool key --delay 50 Escape
  sleep 0.5
  check "Esc leaves About open" test "$(ask wait 0 About OpenGL)" = ok
  xdotool key --delay 50 Return
  check "Enter closes it" about_closed 5
  key alt+f x
  wait_viewer
  check "File > Exit ends with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0
}

if [ "${1:-}" = no-glx ]; then
  no_glx_round
  finish
fi

# error_line: the About dialog's first error line (control 1007).
error_line() { about_controls | awk '$1 == "control" && $2 == 1007' | cut -d' ' -f9-; }

# run_case NAME EXPECTED_ERROR_LINE [FOLDER]: the whole round in case_dir;
# with FOLDER, the frame must also be the native render of FOLDER's pictures.
run_case() {
  echo "# $1"
  if ! check "$1: the window opens" start_viewer "$case_dir"; then return; fi
  # A loaded machine may take a while over the first frame.
  for _ in $(seq 10); do
    shot "$WORK/$1.png" Vandrel
    lit "$WORK/$1.png" && break
  done
  check "$1: it draws" lit "$WORK/$1.png"
  [ -z "${3:-}" ] || check "$1: as the native render of ${3##*/}" matches_native "$1" "$3"
  key alt+h a
  check "$1: Alt+H, A opens About" test "$(ask wait 20 About OpenGL)" = ok
  local line
  line=$(error_line)
  echo "    error line: $line"
  check "$1: the error line reads \"$2\"" test "$line" = "$2"
  ask command 1 About OpenGL >/dev/null  # the OK button
  check "$1: OK closes About" about_closed 5
  key alt+f x
  wait_viewer
  check "$1: File > Exit ends with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0
}

# NOTE: a texture that did not load leaves its list name 0, which the frame
# passes to glCallList all the same. OpenGL 1.1 ignores list 0, but Mesa
# records GL_INVALID_VALUE for it (no setting makes it do otherwise), so
# About then shows "invalid value" where every list was made it shows
# "no error".
missing="invalid value"
start_inspector

case_dir=${WORK:?}/no-pictures
rm -rf "${case_dir:?}" && mkdir -p "$case_dir"
run_case no-pictures "$missing"

for name in sky water grass rock; do
  fresh_case "no-$name"
  rm "$case_dir/$name.bmp"
  run_case "no-$name" "$missing"
done

fresh_case empty-file
: >"$case_dir/water.bmp"
run_case empty-file "$missing"

fresh_case folder
rm "$case_dir/water.bmp" && mkdir "$case_dir/water.bmp"
run_case folder "$missing"

# Sides of 2^31 - 1 with biSizeImage 0: the computed size is far beyond
# 32 bits, and only 12 bytes of bits follow.
fresh_case forged-size
write_bmp "$case_dir/grass.bmp" 2147483647 2147483647 24 0 12
run_case forged-size "$missing"

# An 8-bit picture is read, and gives an all-zero (black) texture.
fresh_case eight-bit
write_bmp "$case_dir/rock.bmp" 64 64 8 0 $((64 * 64))
run_case eight-bit "no error"

# Sides of 100 x 60: OpenGL 1.1 refuses them with GL_INVALID_VALUE each time
# the sky's list runs, so after a frame About shows that error.
fresh_case not-power-of-two
write_bmp "$case_dir/sky.bmp" 100 60 24 0 $((300 * 60))
run_case not-power-of-two "invalid value"

# A width of -1 (rows of no bytes), or of -2 at a height of 0 (no rows): an
# empty picture, read and converted, which OpenGL refuses with
# GL_INVALID_VALUE each time the sky's list runs. The three sides' pictures
# load after it: the frame is that of four good pictures (the base is seen
# edge-on).
fresh_case good
good_dir=$case_dir
for sides in width-minus-one:-1:64 width-minus-two-height-0:-2:0; do
  IFS=: read -r name width height <<<"$sides"
  fresh_case "$name"
  write_bmp "$case_dir/sky.bmp" "$width" "$height" 24 0 0
  run_case "$name" "invalid value" "$good_dir"
done

echo "# two copies at once"
fresh_case two-copies
check "the first copy opens" start_viewer "$case_dir"
first_pid=$VIEWER_PID
(cd "$case_dir" && exec "$VANDREL_WINE" "$VANDREL_EXE" >/dev/null 2>&1) &
second_pid=$!
for _ in $(seq 300); do [ "$(ask count Vandrel)" = "count 2" ] && break; sleep 0.1; done
check "both copies have their own window" test "$(ask count Vandrel)" = "count 2"
check "a copy answers a round trip" test "$(ask ping Vandrel | cut -d' ' -f1)" = ms
shot "$WORK/two-copies.png" Vandrel
check "the front copy draws" lit "$WORK/two-copies.png"
key alt+f x
for _ in $(seq 100); do [ "$(ask count Vandrel)" = "count 1" ] && break; sleep 0.1; done
check "File > Exit ends one copy, the other stays" test "$(ask count Vandrel)" = "count 1"
check "the other copy still answers" test "$(ask ping Vandrel | cut -d' ' -f1)" = ms
key alt+f x
VIEWER_PID=$first_pid wait_viewer
first_rc=$VIEWER_RC
VIEWER_PID=$second_pid wait_viewer
check "both copies exit with code 0 (got $first_rc and $VIEWER_RC)" test "$first_rc:$VIEWER_RC" = 0:0

stop_inspector
check "without GLX: the round above passes in a display of its own" \
  "$(dirname "$0")/../../scripts/with-display.sh" --no-glx bash "$0" no-glx

finish
