#!/usr/bin/env bash
# scripts/run-viewer.sh, the viewer's part of scripts/run.sh, in a private
# display: a picture is announced only when one was taken with the viewer's
# window on the screen (not when it was shown, then taken off the screen
# before its first frame), and an old picture never stays; the window it names
# is the viewer's, and a close request to it (what Ctrl+C on run.sh sends)
# ends the viewer, whose exit code comes back. Expects VANDREL, CLOSE_REQUEST,
# TEXTURES and WORK.
set -uo pipefail
. "$(dirname "$0")/lib.sh"
run_viewer=$(dirname "$0")/../../scripts/run-viewer.sh
picture=$WORK/screen.png window_file=$WORK/window
mkdir -p "$WORK/run"
cp "$TEXTURES"/*.bmp "$WORK/run/"

echo "# a program that runs on without ever showing a window"
echo old >"$picture"
echo old >"$window_file"
rc=0
RUN_VIEWER_WAIT=2 "$run_viewer" "$window_file" "$picture" 0 sleep 5 2>"$WORK/none.err" || rc=$?
check "its exit code comes back" test "$rc" = 0
check "the old picture is gone" test ! -e "$picture"
check "no picture is announced" test "$(grep -c '^picture:' "$WORK/none.err")" = 0
check "no window is named" test ! -e "$window_file"

echo "# the viewer"
(cd "$WORK/run" && exec "$run_viewer" "$window_file" "$picture" 2 "$VANDREL" 2>"$WORK/viewer.err") &
VIEWER_PID=$!
for _ in $(seq 600); do
  grep -q '^picture:' "$WORK/viewer.err" 2>/dev/null && break
  alive "$VIEWER_PID" || break
  sleep 0.1
done
check "a picture is announced" grep -qx "picture: $picture" "$WORK/viewer.err" || finish
read -r display id <"$window_file"
check "the window named is the viewer's, on this display" \
  test "$display $(xdotool getwindowname "$id" 2>/dev/null)" = "$DISPLAY Vandrel"
# The window's area of the picture: the viewer's frame, many colours; the
# empty screen is one.
read -r x y w h < <(xwininfo -id "$id" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
  /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }')
colours=$(convert "$picture" -crop "${w}x${h}+${x}+${y}" +repage -format %k info: 2>/dev/null || echo 0)
echo "    $colours colours where the window is"
check "the picture shows the window" test "${colours:-0}" -gt 16
"$CLOSE_REQUEST" "$id"
wait_viewer
check "a close request ends it, and its exit code 0 comes back" test "$VIEWER_RC" = 0

echo "# the viewer's window shown, then taken off the screen before its first frame"
echo old >"$picture"
rm -f "$window_file"
(cd "$WORK/run" && exec "$run_viewer" "$window_file" "$picture" 4 "$VANDREL" 2>"$WORK/unmapped.err") &
VIEWER_PID=$!
# The window is named once run-viewer.sh has seen it shown: it then waits
# the 4 s for the first frame, in which the window goes.
for _ in $(seq 600); do
  [ -s "$window_file" ] && break
  alive "$VIEWER_PID" || break
  sleep 0.1
done
check "the window is named" test -s "$window_file" || finish
read -r _ id <"$window_file"
xdotool windowunmap --sync "$id"
check "the window is off the screen" sh -c "xwininfo -id $id | grep -q 'Map State: IsUnMapped'"
for _ in $(seq 300); do
  grep -q 'picture' "$WORK/unmapped.err" && break
  sleep 0.1
done
sed 's/^/    run-viewer: /' "$WORK/unmapped.err"
check "no picture is announced" test "$(grep -c '^picture:' "$WORK/unmapped.err")" = 0
check "it says the window was gone" grep -q '^no picture: the window was gone' "$WORK/unmapped.err"
check "the old picture is gone, and no new one is there" test ! -e "$picture"
xdotool windowmap --sync "$id"
"$CLOSE_REQUEST" "$id"
wait_viewer
check "a close request still ends it with exit code 0" test "$VIEWER_RC" = 0
finish
