#!/usr/bin/env bash
# The viewer built for another processor (arm64, i386), run by qemu's
# user-mode emulator in a private X display: its window, its picture against
# the build machine's own headless render of the same frame (so a fault of
# the foreign build's reading, conversion or scene shows as a difference),
# and File > Exit with exit code 0. Expects VANDREL (the foreign viewer),
# EMULATOR (what runs it), RENDER_FRAME (the build machine's renderer),
# TEXTURES and WORK.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

mkdir -p "$WORK"
run=${WORK:?}/textured
rm -rf "${run:?}" && mkdir -p "$run" && cp "$TEXTURES"/*.bmp "$run"/
if [ ! -x "$RENDER_FRAME" ]; then
  echo "the build machine's render_frame is missing at $RENDER_FRAME: build the native preset first" >&2
  exit 1
fi
# The viewer's process is the emulator's: the same PID, the guest's exit code.
launcher=${WORK:?}/vandrel-emulated
printf '#!/bin/sh\nexec %s "%s" "$@"\n' "$EMULATOR" "$VANDREL" >"$launcher"
chmod +x "$launcher"
VANDREL_BUILT=$VANDREL
VANDREL=$launcher
echo "    $(file -b "$VANDREL_BUILT" | cut -d, -f1-2)"

echo "# window"
check "the window opens under $EMULATOR" start_viewer "$run" || finish
check "it is titled Vandrel and is 400 x 400 with its menu bar" test "$(size "$MAIN")" = 400x400

echo "# the picture"
first_frame "$WORK/start.png"
total=$(pixels "$WORK/start.png")
diff=$(render_diff start "$run")
echo "    window vs the build machine's headless render: $diff of $total pixels differ by more than 8%"
check "the window shows the headless render's frame (under 0.5% of pixels differ)" few_differ "$diff" "$total"
check "the picture is not blank" lit "$WORK/start.png"

echo "# File > Exit"
key alt+f x
wait_viewer
check "File > Exit ends it with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0

finish
