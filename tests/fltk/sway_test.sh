#!/usr/bin/env bash
# The native viewer as a Wayland client (scripts/with-sway.sh: a headless
# sway, no X server at all), at the session's output scale: its window and
# size in units and pixels, the frame drawn through EGL at the OpenGL area's
# full pixel size against a headless render of that size, the arrow keys
# through a virtual keyboard (wtype), the About window, and File > Exit and
# the compositor's close request ending it with exit code 0. Pictures by
# grim, the window tree by swaymsg.
# Expects VANDREL, RENDER_FRAME, TEXTURES, WORK and the session's SWAY_SCALE.
set -uo pipefail
. "$(dirname "$0")/lib.sh"
scale=$SWAY_SCALE
mkdir -p "$WORK"
run=${WORK:?}/textured
rm -rf "${run:?}" && mkdir -p "$run" && cp "$TEXTURES"/*.bmp "$run"/

# node TITLE: the viewer's window of that title in sway's tree, as JSON.
node() {
  swaymsg -t get_tree | jq -c --arg title "$1" --argjson pid "${VIEWER_PID:-0}" \
    '[recurse(.nodes[]?, .floating_nodes[]?) | select(.name == $title and .pid == $pid)] | first // empty'
}
# wait_node TITLE [SECONDS]: waits for that window (default 20 s).
wait_node() {
  for _ in $(seq $(( ${2:-20} * 10 ))); do
    [ -n "$(node "$1")" ] && return 0
    sleep 0.1
  done
  return 1
}
node_gone() {
  for _ in $(seq $(( ${2:-20} * 10 ))); do
    [ -z "$(node "$1")" ] && return 0
    sleep 0.1
  done
  return 1
}
# content TITLE: "X Y WIDTH HEIGHT" of that window's own area, in units.
content() {
  node "$1" | jq -r '"\(.rect.x + .window_rect.x) \(.rect.y + .window_rect.y) \(.window_rect.width) \(.window_rect.height)"'
}
# grab FILE X Y WIDTH HEIGHT: that part of the output, in units, as PNG at
# the output's pixels.
grab() {
  sleep "${SETTLE:-0.4}"
  grim -g "$2,$3 ${4}x$5" "$1"
}
# The OpenGL area: the window's area below its 25-unit menu bar.
grab_gl() {
  local x y w h
  read -r x y w h < <(content Vandrel)
  grab "$1" "$x" $((y + 25)) "$w" $((h - 25))
}
# keys ARG...: wtype's keys to the focused window. The seat has a keyboard
# only while a virtual one exists, and a client binds it only once it has
# appeared: keys pressed before then would reach the client as keys already
# down when it took the focus, never as presses. So wtype waits half a
# second first.
# (One virtual keyboard kept for the whole session would spare the wait, but
# sway hands the focused client "no keymap" when a second one appears, and
# FLTK 1.4 aborts on that.)
keys() { wtype -s 500 -d 20 "$@"; }
# wkey ARG...: keys to the viewer's main window.
wkey() {
  swaymsg "[pid=$VIEWER_PID title=\"^Vandrel\$\"] focus" >/dev/null 2>&1
  keys "$@"
}
# enlarged FILE: the count of pixels differing from FILE shrunk to half and
# enlarged back: 0 for a picture drawn at half the pixels and enlarged.
enlarged() {
  convert "$1" -sample 50% -sample 200% "$1.halved.png"
  differing "$1" "$1.halved.png"
}
start_wayland_viewer() {
  (cd "$run" && exec env -u DISPLAY WAYLAND_DEBUG=1 "$VANDREL" >"$WORK/viewer.out" 2>&1) &
  VIEWER_PID=$!
  if wait_node Vandrel 60; then
    # sway's decorations come once the window has asked for them: it moves
    # down by its title bar then. Its first frame's black corner follows.
    for _ in $(seq 100); do
      [ "$(node Vandrel | jq -r .border)" != none ] && break
      sleep 0.1
    done
    for _ in $(seq 120); do
      SETTLE=0 grab_gl "$WORK/first.png" && black_corner "$WORK/first.png" && return 0
      sleep 0.5
    done
    echo "    no frame drawn"
    return 1
  fi
  alive "$VIEWER_PID" && { echo "    no window; the viewer still runs, and is stopped"; kill "$VIEWER_PID"; }
  grep -v '^\[' "$WORK/viewer.out" | tail -n 20 | sed 's/^/    viewer: /'
  return 1
}
finish() {
  [ -n "${VIEWER_PID:-}" ] && kill "$VIEWER_PID" 2>/dev/null
  report
}

echo "# window (output scale $scale)"
check "the window opens with no X display" start_wayland_viewer || finish
check "it is a Wayland client of sway's (xdg_shell)" test "$(node Vandrel | jq -r .shell)" = xdg_shell
echo "    its connection: $(grep -m1 -E 'wl_display[@#]1\.get_registry' "$WORK/viewer.out")"
echo "    $(grep -m1 -E 'xdg_toplevel[@#][0-9]+\.set_title\("Vandrel"\)' "$WORK/viewer.out")"
check "the viewer's Wayland log shows its toplevel titled Vandrel" \
  grep -qE 'xdg_toplevel[@#][0-9]+\.set_title\("Vandrel"\)' "$WORK/viewer.out"
check "no Xwayland runs" test -z "$(pgrep -x -P "$SWAY_PID" Xwayland)"
read -r wx wy ww wh < <(content Vandrel)
echo "    window $(node Vandrel | jq -r '"\(.window_rect.width)x\(.window_rect.height) units at \(.rect.x),\(.rect.y), border \(.border)"')"
check "it is 400 x 400 units with its menu bar" test "${ww}x$wh" = 400x400
# Decorations: the compositor's title bar and border around it.
check "sway decorates it (title bar)" test "$(node Vandrel | jq -r .border)" = normal
buffer_scale=$(grep -oE 'wl_surface[@#][0-9]+\.set_buffer_scale\([0-9]+\)' "$WORK/viewer.out" | tail -n 1 | grep -oE '\([0-9]+\)' | tr -d '()')
echo "    its surfaces' buffer scale: ${buffer_scale:-1 (never set)}"

echo "# the picture"
px=$(awk -v s="$scale" 'BEGIN { printf "%d", 400 * s }')
SETTLE=1 grab_gl "$WORK/start.png"
total=$(pixels "$WORK/start.png")
read -r gw gh < <(identify -format '%w %h\n' "$WORK/start.png")
echo "    OpenGL area ${gw}x$gh pixels"
check "the OpenGL area is the window's full width in pixels ($px)" test "$gw" = "$px"
grab "$WORK/window.png" "$wx" "$wy" "$ww" "$wh"
check "the window is ${px}x$px pixels" test "$(identify -format '%wx%h' "$WORK/window.png")" = "${px}x$px"
# render_diff NAME [ANGLE_X ANGLE_Y]: as lib.sh's, at the grabbed picture's size.
wl_render_diff() {
  local w h
  read -r w h < <(identify -format '%w %h\n' "$WORK/$1.png")
  if "$RENDER_FRAME" "$w" "$h" "${2:-0}" "${3:-0}" "$WORK/$1-native.ppm" "$run" &&
    convert "$WORK/$1-native.ppm" "$WORK/$1-native.png"; then
    differing "$WORK/$1.png" "$WORK/$1-native.png"
  else
    echo $((w * h))
  fi
}
diff=$(wl_render_diff start)
echo "    window vs headless render at ${gw}x$gh: $diff of $total pixels differ by more than 8%"
check "the window shows the headless render's frame at its pixel size (under 0.5% of pixels differ)" \
  test $((diff * 200)) -lt "$total"
check "the picture is not blank" lit "$WORK/start.png"
if [ "$scale" = 2 ]; then
  n=$(enlarged "$WORK/start.png")
  check "it is drawn at the output's pixels, not enlarged from half as many ($n pixels differ)" test "$n" -gt 500
fi

echo "# arrow keys, through a virtual keyboard"
wkey $(printf -- '-k Right %.0s' $(seq 72))
grab_gl "$WORK/turned.png"
check "72 presses of Right give the start picture back" test "$(differing "$WORK/start.png" "$WORK/turned.png")" -eq 0
wkey -k Left
grab_gl "$WORK/left.png"
check "one Left changes it" test "$(differing "$WORK/start.png" "$WORK/left.png")" -gt 500
diff=$(wl_render_diff left 0 -5)
check "to the headless render at angleY -5 ($diff pixels differ)" test $((diff * 200)) -lt "$total"
wkey -k Right -k Up -k Down -k Escape a
grab_gl "$WORK/back.png"
check "Right, Up, Down, Escape and a letter give the start picture back, and the window stays" \
  test "$(differing "$WORK/start.png" "$WORK/back.png")" -eq 0 -a -n "$(node Vandrel)"

echo "# About window"
wkey -M alt h -m alt a
check "Alt+H, A opens About OpenGL" wait_node "About OpenGL" 10
read -r ax ay aw ah < <(content "About OpenGL")
echo "    About window ${aw}x$ah units"
SETTLE=1 grab "$WORK/about.png" "$ax" "$ay" "$aw" "$ah"
check "it shows its report (not blank)" test "$(fx "$WORK/about.png" 'standard_deviation')" != 0
if [ "$scale" = 2 ]; then
  n=$(enlarged "$WORK/about.png")
  check "its text is drawn at the output's pixels, not enlarged ($n pixels differ)" test "$n" -gt 200
fi
keys -k Escape
sleep 0.5
check "Escape leaves it open" test -n "$(node "About OpenGL")"
keys -k Return
check "Enter closes it" node_gone "About OpenGL" 5
check "the viewer goes on" alive "$VIEWER_PID"

echo "# File > Exit"
wkey -M alt f -m alt x
wait_viewer
check "File > Exit ends with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0

echo "# the compositor's close request"
check "the window opens again" start_wayland_viewer || finish
swaymsg "[pid=$VIEWER_PID title=\"^Vandrel\$\"] kill" >/dev/null
wait_viewer
check "sway's close request ends it with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0
check "still no Xwayland ran" test -z "$(grep -i 'xwayland.*\(start\|spawn\)' "$SWAY_LOG")" -a -z "$(pgrep -x -P "$SWAY_PID" Xwayland)"

finish
