#!/usr/bin/env bash
# The native viewer started where Wayland is preferred, on a compositor that
# offers no seat (scripts/with-weston.sh: Weston's headless back end, no
# keyboard or pointer): with no X display it ends with exit code 1 and one
# line naming why, not by a crash; with Xwayland's DISPLAY beside it, it takes
# X11 and opens there, and the close request ends it with exit code 0.
# Expects VANDREL, CLOSE_REQUEST, TEXTURES, WORK and with-weston.sh's session.
set -uo pipefail
. "$(dirname "$0")/lib.sh"
mkdir -p "$WORK"
run=$WORK/textured
rm -rf "${run:?}" && mkdir -p "$run" && cp "$TEXTURES"/*.bmp "$run"/

echo "# no seat, no X display"
echo "    the session: WAYLAND_DISPLAY=$WAYLAND_DISPLAY, FLTK_BACKEND unset"
(cd "$run" && exec env -u DISPLAY -u FLTK_BACKEND "$VANDREL" >"$WORK/alone.out" 2>"$WORK/alone.err") &
VIEWER_PID=$!
wait_viewer
sed 's/^/    viewer: /' "$WORK/alone.err"
check "it ends with exit code 1 (got $VIEWER_RC; 139 is a SIGSEGV)" test "$VIEWER_RC" = 1
check "with one line on stderr" test "$(wc -l <"$WORK/alone.err")" = 1
check "that names the missing seat" grep -q 'offers no seat' "$WORK/alone.err"
echo "# FLTK_BACKEND=wayland: the same, the X display notwithstanding"
(cd "$run" && exec env FLTK_BACKEND=wayland "$VANDREL" >"$WORK/forced.out" 2>"$WORK/forced.err") &
VIEWER_PID=$!
wait_viewer
sed 's/^/    viewer: /' "$WORK/forced.err"
check "it ends with exit code 1 (got $VIEWER_RC)" test "$VIEWER_RC" = 1
check "with one line that names the missing seat" \
  test "$(wc -l <"$WORK/forced.err")" = 1 -a -n "$(grep 'offers no seat' "$WORK/forced.err")"

echo "# no seat, Xwayland's DISPLAY beside it"
# start_viewer runs $VANDREL as it is: FLTK_BACKEND is taken out for it.
unset FLTK_BACKEND
check "the window opens through Xwayland" start_viewer "$run" || finish
grep -q 'Spawned Xwayland server' "$WESTON_LOG" && echo "    Weston started Xwayland for it"
check "it is 400 x 400 with its menu bar" test "$(size "$MAIN")" = 400x400
"$CLOSE_REQUEST" "$MAIN"
wait_viewer
check "the close request ends it with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0
finish
