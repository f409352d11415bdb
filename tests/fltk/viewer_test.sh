#!/usr/bin/env bash
# The native viewer as a user meets it: its window, the picture against a
# headless render of the same frame, the arrow keys, the About window, and
# both ways out with exit code 0; and that it writes no file, in its home or
# its folder. Expects RENDER_FRAME and TEXTURES too.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

run=${WORK:?}/textured
rm -rf "${run:?}" && mkdir -p "$run" && cp "$TEXTURES"/*.bmp "$run"/
# An empty home of its own, where the toolkit's settings and the desktop's
# folders would go; Mesa's shader cache, a cache of the driver's, apart.
home=${WORK:?}/home
rm -rf "${home:?}" "${WORK:?}/cache" && mkdir -p "$home"
export HOME=$home XDG_CACHE_HOME=${WORK:?}/cache
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME

echo "# window"
check "the window opens" start_viewer "$run" || finish
check "it is titled Vandrel and is 400 x 400 with its menu bar" test "$(size "$MAIN")" = 400x400
read -r cw ch < <(size "$GL" | tr x ' ')
echo "    OpenGL area ${cw}x${ch}"
check "the OpenGL area fills the window below the menu bar" test "$cw" = 400 -a "$ch" -lt 400 -a "$ch" -gt 350

echo "# the picture"
first_frame "$WORK/start.png"
total=$(pixels "$WORK/start.png")
diff=$(render_diff start "$run")
echo "    window vs headless render: $diff of $total pixels differ by more than 8%"
check "the window shows the headless render's frame (under 0.5% of pixels differ)" few_differ "$diff" "$total"
check "the picture is not blank" lit "$WORK/start.png"

echo "# arrow keys"
key $(printf 'Right %.0s' $(seq 72))
stable_shot "$WORK/turned.png"
check "72 presses of Right give the start picture back" test "$(differing "$WORK/start.png" "$WORK/turned.png")" -eq 0
key Left
stable_shot "$WORK/left.png"
check "one Left changes it" test "$(differing "$WORK/start.png" "$WORK/left.png")" -gt 500
diff=$(render_diff left "$run" 0 -5)
check "to the headless render at angleY -5 ($diff pixels differ)" few_differ "$diff" "$total"
key Right Up Down Escape a
stable_shot "$WORK/back.png"
check "Right, Up, Down, Escape and a letter give the start picture back, and the window stays" \
  test "$(differing "$WORK/start.png" "$WORK/back.png")" -eq 0 -a -n "$(window_id Vandrel 1)"

echo "# resizing"
xdotool windowsize --sync "$MAIN" 300 200 >/dev/null 2>&1
read -r sw sh < <(size "$GL" | tr x ' ')
stable_shot "$WORK/small.png"
diff=$(render_diff small "$run")
check "at 300 x 200 the ${sw}x${sh} area shows the headless render of that size ($diff pixels differ)" \
  few_differ "$diff" "$((sw * sh))"
xdotool windowsize "$MAIN" 400 25 >/dev/null 2>&1
sleep 0.5
echo "    window $(size "$MAIN") with the menu bar alone"
check "down to the menu bar alone it goes on" alive "$VIEWER_PID"
xdotool windowsize --sync "$MAIN" 400 400 >/dev/null 2>&1
stable_shot "$WORK/restored.png"
diff=$(differing "$WORK/restored.png" "$WORK/start-native.png")
check "back at 400 x 400 the area is ${cw}x${ch} again" test "$(size "$GL")" = "${cw}x${ch}"
check "and shows the headless render's frame ($diff pixels differ)" few_differ "$diff" "$total"
check "the start picture, the same as before" test "$(differing "$WORK/start.png" "$WORK/restored.png")" -eq 0

echo "# About window"
key alt+h a
about=$(window_id "About OpenGL")
check "Alt+H, A opens About OpenGL" test -n "$about"
echo "    About window $(size "$about")"
xdotool windowmove --sync "$about" 600 300 >/dev/null 2>&1
stable_shot "$WORK/uncovered.png"
check "the main window repaints while About is open" test "$(differing "$WORK/start.png" "$WORK/uncovered.png")" -eq 0
about_escape_then_return "$about"
# Space presses OK, as on Windows, where OK has the keyboard focus.
key alt+h a
about=$(window_id "About OpenGL")
check "About opens again" test -n "$about"
xdotool windowactivate --sync "$about" >/dev/null 2>&1
xdotool key --delay 50 space
check "Space closes it" gone "About OpenGL" 5

echo "# File > Exit"
key alt+f x
wait_viewer
check "File > Exit ends with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0

echo "# close box"
check "the window opens again" start_viewer "$run" || finish
key alt+h a
about=$(window_id "About OpenGL")
check "About opens again" test -n "$about"
# OK, clicked at the middle of its place in the dialog's layout (dialog units
# of a 231 x 270 dialog: 90, 249, 50 x 14).
read -r ax ay < <(window_info "$about" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }')
read -r aw ah < <(size "$about" | tr x ' ')
xdotool mousemove --sync $((ax + 115 * aw / 231)) $((ay + 256 * ah / 270)) click 1
check "a click on OK closes it" gone "About OpenGL" 5
key alt+h a
about=$(window_id "About OpenGL")
check "and it opens once more" test -n "$about"
# The close box at the right end of the window manager's title bar.
read -r ax ay < <(window_info "$about" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }')
read -r aw _ < <(size "$about" | tr x ' ')
xdotool mousemove --sync $((ax + aw - 10)) $((ay - 10)) click 1
check "its close box closes it" gone "About OpenGL" 5
read -r mx my < <(window_info "$MAIN" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }')
xdotool mousemove --sync $((mx + 400 - 10)) $((my - 10)) click 1
wait_viewer
check "the main window's close box ends it with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0

echo "# what it leaves"
left=$(find "$home" -mindepth 1)
[ -z "$left" ] || sed 's/^/    left: /' <<<"$left"
check "two runs, About opened in each and closed by every way, leave its home empty" test -z "$left"
check "and its folder as it was, the four pictures" test "$(cd "$run" && echo *)" = "grass.bmp rock.bmp sky.bmp water.bmp"

finish
