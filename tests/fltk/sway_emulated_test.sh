#!/usr/bin/env bash
# The viewer built for another processor (arm64: the Raspberry Pi's), run by
# qemu's user-mode emulator as a Wayland client of a headless sway
# (scripts/with-sway.sh, no X server): its window, its OpenGL area against
# the build machine's own headless render of the same frame, one arrow key
# through a virtual keyboard, and File > Exit with exit code 0. Expects
# VANDREL (the foreign viewer), EMULATOR, RENDER_FRAME (the build machine's
# renderer), TEXTURES and WORK.
set -uo pipefail
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/sway_lib.sh"
mkdir -p "$WORK"
run=$WORK/textured
rm -rf "${run:?}" && mkdir -p "$run" && cp "$TEXTURES"/*.bmp "$run"/
if [ ! -x "$RENDER_FRAME" ]; then
  echo "the build machine's render_frame is missing at $RENDER_FRAME: build the native preset first" >&2
  exit 1
fi
echo "    $(file -b "$VANDREL" | cut -d, -f1-2)"

# The viewer's process is the emulator's: the same PID, the guest's exit code.
start_emulated_viewer() {
  (cd "$run" && exec env -u DISPLAY WAYLAND_DEBUG=1 "$EMULATOR" "$VANDREL" >"$WORK/viewer.out" 2>&1) &
  VIEWER_PID=$!
  if wait_node Vandrel 120; then
    # The first frame comes after llvmpipe's shaders, compiled under the
    # emulator: up to two minutes on a busy machine.
    for _ in $(seq 240); do
      [ "$(node Vandrel | jq -r .border)" != none ] && SETTLE=0 grab_gl "$WORK/first.png" &&
        black_corner "$WORK/first.png" && lit "$WORK/first.png" && return 0
      sleep 0.5
    done
    echo "    no frame drawn"
    return 1
  fi
  no_window
}
# render NAME [ANGLE_X ANGLE_Y]: the count of pixels of $WORK/NAME.png that
# differ from the build machine's render at its size; none when it fails.
render() {
  local w h
  read -r w h < <(identify -format '%w %h\n' "$WORK/$1.png")
  "$RENDER_FRAME" "$w" "$h" "${2:-0}" "${3:-0}" "$WORK/$1-native.ppm" "$run" &&
    convert "$WORK/$1-native.ppm" "$WORK/$1-native.png" && differing "$WORK/$1.png" "$WORK/$1-native.png"
}

echo "# window"
check "the window opens under $EMULATOR with no X display" start_emulated_viewer || finish
echo "    its connection: $(grep -m1 -E 'wl_display[@#]1\.get_registry' "$WORK/viewer.out")"
check "it is a Wayland client of sway's (xdg_shell)" test "$(node Vandrel | jq -r .shell)" = xdg_shell
read -r _ _ ww wh < <(content Vandrel)
check "it is 400 x 400 units with its menu bar" test "${ww}x$wh" = 400x400

echo "# the picture"
SETTLE=1 grab_gl "$WORK/start.png"
total=$(pixels "$WORK/start.png")
diff=$(render start)
echo "    window vs the build machine's headless render: $diff of $total pixels differ by more than 8%"
check "the window shows the headless render's frame (under 0.5% of pixels differ)" few_differ "$diff" "$total"

echo "# a key"
wkey -k Right
SETTLE=2 grab_gl "$WORK/right.png"
diff=$(render right 0 5)
check "Right turns it to the render at angleY 5 ($diff pixels differ)" few_differ "$diff" "$total"

echo "# File > Exit"
wkey -M alt f -m alt x
wait_viewer
check "File > Exit ends it with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0
finish
