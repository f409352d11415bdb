#!/usr/bin/env bash
# Frames are drawn only in answer to paint requests: left alone after its
# first frame the program draws nothing, and each key press, resize or
# uncovering brings one frame. Counted by the test-only stand-in for
# GLU32.DLL (fault_harness/, with VANDREL_FRAMES=1), which records every
# SwapBuffers and ValidateRect of the program to faults.log beside it.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

standin_beside_build_program
# On the test's OpenGL: zink (VANDREL_OPENGL=zink) presents through a Vulkan
# swap chain, where a second SwapBuffers would be a second frame on screen.
opengl_ready "$folder" || finish
log=$folder/faults.log

frames() { count_lines '^SwapBuffers\(' "$log"; }
# idle SECONDS: the frames drawn while nothing happens for that long.
idle() {
  local before
  before=$(frames)
  sleep "$1"
  count_since "$before" "$(frames)"
}
# brings LOW HIGH DESCRIPTION COMMAND...: the command brings LOW to HIGH
# frames, counted once the program has had 1.5 s to paint them.
brings() {
  local before drawn
  before=$(frames)
  "${@:4}" >/dev/null
  sleep 1.5
  drawn=$(count_since "$before" "$(frames)")
  check "$3 (drew $drawn)" test "$drawn" -ge "$1" -a "$drawn" -le "$2"
}

# stop: ends the test early, and the program with it.
stop() {
  [ -z "${VIEWER_PID:-}" ] || kill "$VIEWER_PID" 2>/dev/null
  finish
}

start_inspector
(cd "$folder" && VANDREL_FRAMES=1 WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-};glu32=n,b;winedbg.exe=d" \
  exec "$VANDREL_WINE" "$folder/Vandrel.exe" >/dev/null 2>&1) &
VIEWER_PID=$!
check "the window opens with the stand-in" test "$(ask wait 60 Vandrel)" = ok || stop
check "it draws" test "$(ask shown 20 Vandrel)" = ok || stop
# The start may bring a paint or two more, as the window manager and X
# expose the window: until half a second passes without a frame, 5 s at most.
for _ in $(seq 10); do [ "$(idle 0.5)" = 0 ] && break; done
echo "    $(frames) frames at the start"
drawn=$(idle 3)
check "then, left alone for 3 s, it draws nothing (drew $drawn)" test "$drawn" = 0 || stop
check "each frame's paint request ends with ValidateRect" \
  test "$(count_lines '^ValidateRect\(.*, null\) = 1' "$log")" = "$(frames)" -a -s "$log"

brings 1 1 "a Right key press draws one frame" key Right
brings 1 1 "an Escape key press draws one frame" key Escape
brings 1 1 "a letter key press draws one frame" key a
# F10 is no key press: Windows makes it a system key, which moves to the menu
# bar and draws nothing; Escape leaves the menu bar, and the keys are the
# window's again.
brings 0 0 "F10 draws no frame: it goes to the menu bar" key F10
brings 0 0 "nor does Escape, which leaves the menu bar" xdotool key --delay 30 Escape
brings 1 1 "then a Right key press draws one frame again" key Right
# A new size: Wine asks for the paint twice, once as the class styles make it
# and once more when the X server has answered with the new size, so one
# frame or two, and then nothing.
resized() {
  brings 1 2 "the outer size $1 x $2 draws one or two frames" ask size "$@" Vandrel
}
resized 330 300
resized 500 420
key alt+h a
check "Alt+H, A opens About" test "$(ask wait 20 About OpenGL)" = ok
renderer=$(about_controls | awk '$1 == "control" && $2 == 1001' | cut -d' ' -f9-)
check "its renderer line names this test's OpenGL, $(renderer_label) ($renderer)" the_renderer_is_expected "$renderer"
sleep 1
# Moving About away uncovers part of the main window, which X may report in
# more than one exposure; on a loaded machine Wine has painted between two
# of them (2 frames, each ended by ValidateRect), so one frame or two.
brings 1 2 "uncovering the main window, with About open, draws one frame or two" \
  ask move 600 300 About OpenGL
drawn=$(idle 2)
check "with About open and nothing happening, nothing more (drew $drawn)" test "$drawn" = 0
xdotool key --delay 50 Return
check "Enter closes About" about_closed 5

ask command 40001 Vandrel >/dev/null
wait_viewer
check "File > Exit ends it with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0
finish
