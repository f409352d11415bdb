#!/usr/bin/env bash
# Frames only in answer to paint requests, as on Windows: left alone after
# its first frame the viewer draws nothing, and each key press brings one
# frame, Escape's too, with any modifier: Escape never ends the viewer; F10
# brings none, for it opens the menu bar, as on Windows. And
# the process's own x87 precision stays as Linux started it, 64 bits, through
# frames and resizes. Counted and read by a preloaded test-only library
# (x87_probe.cpp), which records every swap and, at each frame's first
# call, a long double computation. Expects PROBE (the library) too.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

run=${WORK:?}/textured
rm -rf "${run:?}" && mkdir -p "$run" && cp "$TEXTURES"/*.bmp "$run"/
probed_viewer

frames() { count_lines '^glXSwapBuffers' "$log"; }
# frames_after SECONDS COMMAND...: the frames drawn in the SECONDS after the
# command.
frames_after() {
  local before
  before=$(frames)
  "${@:2}" >/dev/null 2>&1
  sleep "$1"
  count_since "$before" "$(frames)"
}

check "the window opens" start_viewer "$run" || finish
first_frame "$WORK/start.png"
check "it draws" lit "$WORK/start.png"
# The start may bring a paint or two more, as the window manager and X
# expose the window: until half a second passes without a frame, 5 s at most.
for _ in $(seq 10); do [ "$(frames_after 0.5 true)" = 0 ] && break; done
echo "    $(frames) frames at the start"
drawn=$(frames_after 3 true)
check "then, left alone for 3 s, it draws nothing (drew $drawn)" test "$drawn" = 0 || finish

drawn=$(frames_after 1 key Right)
check "a Right key press draws one frame (drew $drawn)" test "$drawn" = 1
key Left
sleep 0.5
# Escape is a key press like any other, and so are Shift and Ctrl, a frame
# each; with Alt held (here with Shift, which a window manager lets through)
# keys belong to the menu bar, which has no use for Escape. Each time the
# view stays as it was and the viewer goes on.
for keys in Escape:1 shift+Escape:2 ctrl+Escape:2 alt+shift+Escape:0; do
  drawn=$(frames_after 1 key "${keys%:*}")
  check "${keys%:*} draws ${keys#*:} frame(s) (drew $drawn), and the viewer goes on" \
    test "$drawn" = "${keys#*:}" -a -n "$(window_id Vandrel 1)"
done
shot "$WORK/escaped.png"
check "and the view is not turned" test "$(differing "$WORK/start.png" "$WORK/escaped.png")" -eq 0

# F10 is no key press either: as on Windows, it goes to the menu bar, which
# opens its File menu over the top of the area. Escape closes the menu, and
# the area is painted again as it was.
drawn=$(frames_after 1 key F10)
shot "$WORK/f10.png"
covered=$(differing "$WORK/start.png" "$WORK/f10.png")
check "F10 draws no frame (drew $drawn)" test "$drawn" = 0
check "and opens the File menu over the area ($covered pixels covered)" test "$covered" -gt 100
xdotool key --delay 30 Escape
shot "$WORK/f10-closed.png"
check "Escape closes it, and the area shows the same view" \
  test "$(differing "$WORK/start.png" "$WORK/f10-closed.png")" -eq 0 -a -n "$(window_id Vandrel 1)"

drawn=$(frames_after 1.5 xdotool windowsize --sync "$MAIN" 300 260)
check "a new size draws its frame (drew $drawn)" test "$drawn" -ge 1
drawn=$(frames_after 2 true)
check "and then nothing (drew $drawn)" test "$drawn" = 0
xdotool windowsize --sync "$MAIN" 500 400 >/dev/null 2>&1
sleep 1

long_double_exact 3

key alt+f x
wait_viewer
check "File > Exit ends it with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0
finish
