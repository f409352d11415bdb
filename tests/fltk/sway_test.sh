#!/usr/bin/env bash
# The native viewer as a Wayland client (scripts/with-sway.sh: a headless
# sway, no X server at all), at the session's output scale: its window and
# size in units and pixels, the frame drawn through EGL at the OpenGL area's
# full pixel size against a headless render of that size, the arrow keys
# through a virtual keyboard (wtype), the About window, and File > Exit and
# the compositor's close request ending it with exit code 0. Pictures by
# grim, the window tree by swaymsg.
# Expects VANDREL, RENDER_FRAME, TEXTURES, WORK and the session's SWAY_SCALE;
# at scale 2 also ABOUT_SCALE1, the About window's picture at scale 1.
set -uo pipefail
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/sway_lib.sh"
scale=$SWAY_SCALE
mkdir -p "$WORK"
# (The scale-2 test reads this run's About picture: none of an earlier run.)
rm -f "${WORK:?}/about.png"
run=${WORK:?}/textured
rm -rf "${run:?}" && mkdir -p "$run" && cp "$TEXTURES"/*.bmp "$run"/

# enlarged FILE: the count of pixels differing from FILE shrunk to half and
# enlarged back: 0 for a picture drawn at half the pixels and enlarged.
enlarged() {
  convert "$1" -sample 50% -sample 200% "$1.halved.png"
  differing "$1" "$1.halved.png"
}
# decorated TITLE: waits (up to 10 s) for sway's decorations, which come
# once the window has asked for them: it moves down by its title bar then.
decorated() {
  for _ in $(seq 100); do
    [ "$(node "$1" | jq -r .border)" != none ] && return 0
    sleep 0.1
  done
  return 1
}
start_wayland_viewer() {
  (cd "$run" && exec env -u DISPLAY WAYLAND_DEBUG=1 "$VANDREL" >"$WORK/viewer.out" 2>&1) &
  VIEWER_PID=$!
  if wait_node Vandrel 60; then
    # Its first frame's black corner follows its decorations.
    decorated Vandrel
    for _ in $(seq 120); do
      SETTLE=0 grab_gl "$WORK/first.png" && black_corner "$WORK/first.png" && return 0
      sleep 0.5
    done
    echo "    no frame drawn"
    return 1
  fi
  no_window
}
finish() {
  [ -n "${VIEWER_PID:-}" ] && kill "$VIEWER_PID" 2>/dev/null
  report
}
# sockets PID: the paths of the Unix sockets that process holds (abstract
# ones with a leading @), as a lazy Xwayland's compositor holds its X
# display's, /tmp/.X11-unix/XN, before any X client comes.
sockets() {
  local inodes
  inodes=$(find "/proc/$1/fd" -lname 'socket:*' -printf '%l\n' 2>/dev/null | tr -dc '0-9\n')
  awk 'NR == FNR { held[$1]; next } ($7 in held) && NF >= 8 { print $8 }' <(echo "$inodes") /proc/net/unix | sort -u
}
# sway_env: the environment sway gives the programs it starts.
sway_env() {
  rm -f "$XDG_RUNTIME_DIR/sway.env"
  swaymsg exec "env >$XDG_RUNTIME_DIR/sway.env.new && mv $XDG_RUNTIME_DIR/sway.env.new $XDG_RUNTIME_DIR/sway.env" >/dev/null
  for _ in $(seq 100); do
    [ -e "$XDG_RUNTIME_DIR/sway.env" ] && { cat "$XDG_RUNTIME_DIR/sway.env"; return 0; }
    sleep 0.1
  done
  echo "sway_env: sway ran no command in 10 s" >&2
  return 1
}

echo "# window (output scale $scale)"
check "the window opens with no X display" start_wayland_viewer || finish
check "it is a Wayland client of sway's (xdg_shell)" test "$(node Vandrel | jq -r .shell)" = xdg_shell
echo "    its connection: $(grep -m1 -E 'wl_display[@#]1\.get_registry' "$WORK/viewer.out")"
echo "    $(grep -m1 -E 'xdg_toplevel[@#][0-9]+\.set_title\("Vandrel"\)' "$WORK/viewer.out")"
check "the viewer's Wayland log shows its toplevel titled Vandrel" \
  grep -qE 'xdg_toplevel[@#][0-9]+\.set_title\("Vandrel"\)' "$WORK/viewer.out"
check "no Xwayland runs" test -z "$(pgrep -x -P "$SWAY_PID" Xwayland)"
# Nor a lazy one, started once an X client comes: sway offers no X display.
env_of_sway=$(sway_env)
check "sway starts its programs in its Wayland session" grep -qx "WAYLAND_DISPLAY=$WAYLAND_DISPLAY" <<<"$env_of_sway"
check "and with no DISPLAY$(grep '^DISPLAY=' <<<"$env_of_sway" | sed 's/^/ (got /; s/$/)/')" \
  test -z "$(grep '^DISPLAY=' <<<"$env_of_sway")"
held=$(sockets "$SWAY_PID")
echo "    sway's sockets: $(tr '\n' ' ' <<<"$held")"
check "sway holds its Wayland socket" grep -qx "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" <<<"$held"
check "and no X display's" test -z "$(grep -E '\.X11-unix/X[0-9]+$' <<<"$held")"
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
# Its client area, once it has moved down by its title bar: the grab holds
# no decoration of sway's.
check "sway decorates it" decorated "About OpenGL"
read -r ax ay aw ah < <(content "About OpenGL")
echo "    About window ${aw}x$ah units"
SETTLE=1 grab "$WORK/about.png" "$ax" "$ay" "$aw" "$ah"
check "it shows its report (not blank)" test "$(fx "$WORK/about.png" 'standard_deviation')" != 0
if [ "$scale" = 2 ]; then
  n=$(enlarged "$WORK/about.png")
  check "its text is drawn at the output's pixels, not enlarged ($n pixels differ)" test "$n" -gt 200
  # Against the scale-1 session's picture (ABOUT_SCALE1, the same viewer's
  # About at scale 1).
  not_enlarged About "$WORK/about.png" "$ABOUT_SCALE1"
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
