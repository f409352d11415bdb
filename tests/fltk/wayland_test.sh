#!/usr/bin/env bash
# The native viewer in a Wayland session through Xwayland (scripts/with-weston.sh):
# its window, its picture against a headless render of the same frame, and
# the close request ending it with exit code 0. Weston's headless back end
# has no seat, so keys are tried and their fate reported, not required.
# Expects VANDREL, RENDER_FRAME, CLOSE_REQUEST, TEXTURES and WORK.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

# Xwayland draws each top-level window into a buffer of its own and has no
# picture of the root: the area is read from its own window.
shot() {
  sleep "${SETTLE:-0.4}"
  import -window "$GL" "$1"
}

mkdir -p "$WORK"
run=${WORK:?}/textured
rm -rf "${run:?}" && mkdir -p "$run" && cp "$TEXTURES"/*.bmp "$run"/

echo "# window"
check "the window opens through Xwayland" start_viewer "$run" || finish
check "it is 400 x 400 with its menu bar" test "$(size "$MAIN")" = 400x400
grep -q 'Spawned Xwayland server' "$WESTON_LOG" && echo "    Weston started Xwayland for it"

echo "# the picture"
SETTLE=1 shot "$WORK/start.png"
total=$(pixels "$WORK/start.png")
diff=$(render_diff start "$run")
echo "    window vs headless render: $diff of $total pixels differ by more than 8%"
check "the window shows the headless render's frame (under 0.5% of pixels differ)" few_differ "$diff" "$total"
check "the picture is not blank" lit "$WORK/start.png"

echo "# what reaches it without a seat"
xdotool key --window "$MAIN" Right >/dev/null 2>&1
xdotool key Right >/dev/null 2>&1
shot "$WORK/keys.png"
if [ "$(differing "$WORK/start.png" "$WORK/keys.png")" -eq 0 ]; then
  echo "    XTest keys: did not reach the viewer (no seat, no keyboard focus)"
else
  echo "    XTest keys: reached the viewer"
fi

echo "# close request"
"$CLOSE_REQUEST" "$MAIN"
wait_viewer
check "the close request ends it with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0

finish
