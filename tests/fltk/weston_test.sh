#!/usr/bin/env bash
# The native viewer as a Wayland client of a compositor that leaves the
# window's frame to the program, as GNOME's does: Weston on its X11 back end
# in the test's own Xvfb (scripts/with-weston.sh --x11), with a seat whose
# keyboard and pointer are that X server's, driven by real X events (XTest).
# With libdecor's GTK plugin (DECORATION=gtk) the window has a title bar
# reading "Vandrel" and a close box, which ends it with exit code 0; with no
# plugin (DECORATION=none: libdecor looks in an empty plugin folder) it has
# no frame at all. Either way: the frame drawn through EGL at the OpenGL
# area's pixel size against a headless render of that size, the arrow keys,
# About in a window of its own, and File > Exit ending with exit code 0.
# Pictures are read from the X screen, inside Weston's window; the OpenGL
# area is found as the one black rectangle on Weston's grey background.
# Expects VANDREL, RENDER_FRAME, TEXTURES, WORK, DECORATION and the session's
# WESTON_WINDOW and WESTON_SCALE.
set -uo pipefail
. "$(dirname "$0")/lib.sh"
scale=$WESTON_SCALE
mkdir -p "$WORK"
run=$WORK/textured
rm -rf "${run:?}" && mkdir -p "$run" && cp "$TEXTURES"/*.bmp "$run"/
plugins=()
if [ "$DECORATION" = none ]; then
  mkdir -p "$WORK/no-plugins"
  plugins=(LIBDECOR_PLUGIN_DIR="$WORK/no-plugins")
fi

read -r ox oy ow oh < <(xwininfo -id "$WESTON_WINDOW" | awk '/Absolute upper-left X/ { x = $4 }
  /Absolute upper-left Y/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }')
# grab FILE X Y WIDTH HEIGHT: that part of Weston's output, in its pixels.
grab() {
  sleep "${SETTLE:-0.4}"
  import -window root -crop "${4}x$5+$((ox + $2))+$((oy + $3))" +repage "$1"
}
# The OpenGL area, "X Y WIDTH HEIGHT" in the output's pixels: the bounding
# box of the output's pure black pixels (its cleared background, and the
# menu bar's text above it), cut at the top to the black run of its left
# column, less the menu bar's edge; nothing when there are none.
find_gl() {
  SETTLE=0 grab "$WORK/output.png" 0 0 "$ow" "$oh"
  local box x y w h run
  box=$(convert "$WORK/output.png" -alpha off -fill red +opaque black -fill white -opaque black \
    -fill black -opaque red -format '%@' info: 2>/dev/null)
  [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
  [ "$w" -gt 1 ] || return 1
  run=$(convert "$WORK/output.png" -alpha off -crop "1x$h+$x+$y" +repage -colorspace gray -depth 8 txt:- |
    awk -F'[(),]' 'NR > 1 { n = ($3 + 0 == 0) ? n + 1 : 0 } END { print n + 0 }')
  # The run's first rows are the menu bar's dark bottom edge, one unit high.
  [ "$run" -gt "$scale" ] || return 1
  echo "$x $((y + h - run + scale)) $w $((run - scale))"
}
grab_gl() { grab "$1" "$gx" "$gy" "$gw" "$gh"; }
# The pointer goes outside Weston's window, so the output shows no cursor.
# (The screen leaves room beside the window on both sides.)
pointer_away() {
  local x=$((ox + ow + 10))
  [ "$ox" -gt 10 ] && x=2
  xdotool mousemove "$x" 2 >/dev/null 2>&1
}
# wkey KEYSYM...: real X key presses to Weston's window, which hands them to
# the Wayland window that has its keyboard focus.
wkey() {
  activate "$WESTON_WINDOW" || { check "Weston's window is active for the keys $*" false; return 1; }
  xdotool key --delay 50 "$@"
}
# click X Y: a real click at that point of the output, in its pixels; then the pointer goes away.
click() {
  # The pointer comes from beside the point and rests there first: GTK's
  # decoration finds the button under it on a motion, not on entering.
  xdotool mousemove --window "$WESTON_WINDOW" "$(($1 - 3))" "$2" >/dev/null 2>&1
  sleep 0.3
  xdotool mousemove --window "$WESTON_WINDOW" "$1" "$2" >/dev/null 2>&1
  sleep 0.3
  xdotool click 1 >/dev/null 2>&1
  sleep 0.2
  pointer_away
}
# toplevel TITLE: the object of the viewer's toplevel of that title in its
# Wayland log, e.g. xdg_toplevel#12 (libwayland writes @ or #).
toplevel() {
  grep -oE "xdg_toplevel[@#][0-9]+\.set_title\(\"$1\"\)" "$WORK/viewer.out" | tail -n 1 | sed 's/\.set_title.*//'
}
# closed OBJECT: the viewer has destroyed that toplevel.
closed() { grep -qE "${1/[@#]/[@#]}\.destroy\(\)" "$WORK/viewer.out"; }
wait_for() {  # wait_for SECONDS COMMAND...: until COMMAND holds
  for _ in $(seq $(($1 * 10))); do "${@:2}" && return 0; sleep 0.1; done
  return 1
}
# start_weston_viewer: runs the viewer and waits (up to 45 s) for its first
# frame: a lit picture in a black area on the output.
start_weston_viewer() {
  pointer_away
  (cd "$run" && exec env -u DISPLAY "${plugins[@]}" WAYLAND_DEBUG=1 "$VANDREL" >"$WORK/viewer.out" 2>&1) &
  VIEWER_PID=$!
  local box deadline=$((SECONDS + 45))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if box=$(find_gl); then
      read -r gx gy gw gh <<<"$box"
      SETTLE=0 grab_gl "$WORK/first.png"
      lit "$WORK/first.png" && return 0
    fi
    alive "$VIEWER_PID" || break
    sleep 0.5
  done
  if alive "$VIEWER_PID"; then
    echo "    no frame drawn; the viewer still runs, and is stopped"
    kill "$VIEWER_PID"
  else
    echo "    no frame drawn; the viewer ended"
  fi
  grep -v '^\[' "$WORK/viewer.out" | tail -n 20 | sed 's/^/    viewer: /'
  return 1
}
# title_rows: how many rows of light pixels sit right above the menu bar, at
# the window's left end (no text or buttons there): the title bar's height.
title_rows() {
  local top=$((gy - 25 * scale)) n=0 column
  column=$(convert "$WORK/output.png" -crop "1x$((60 * scale))+$((gx + 40 * scale))+$((top - 60 * scale))" +repage \
    -colorspace gray -depth 8 txt:- | awk -F'[(),]' 'NR > 1 { print $3 }')
  while read -r v; do
    if [ "${v%%.*}" -gt 180 ] 2>/dev/null; then n=$((n + 1)); else n=0; fi
  done <<<"$column"
  echo "$n"
}

echo "# window (output scale $scale, decorations: $DECORATION)"
check "the window opens on Weston with no X display" start_weston_viewer || finish
echo "    the Wayland connection: WAYLAND_DISPLAY=$WAYLAND_DISPLAY, $(grep -m1 -E 'wl_display[@#]1\.get_registry' "$WORK/viewer.out")"
echo "    $(grep -m1 -E 'xdg_toplevel[@#][0-9]+\.set_title\("Vandrel"\)' "$WORK/viewer.out")"
echo "    its toplevels' titles: $(grep -oE 'xdg_toplevel[@#][0-9]+\.set_title\(.*\)' "$WORK/viewer.out" | sed 's/.*set_title//' | sort -u | tr '\n' ' ')"
check "it is a Wayland toplevel titled Vandrel (xdg_shell)" test -n "$(toplevel Vandrel)"
check "Weston offers no decoration manager, and the viewer binds none" \
  test -z "$(grep -E 'bind\([0-9]+, "zxdg_decoration_manager' "$WORK/viewer.out")"
maps=$(cat "/proc/$VIEWER_PID/maps" 2>/dev/null)
check "it draws through EGL (Mesa's EGL loaded, no GLX)" \
  test -n "$(grep libEGL_mesa <<<"$maps")" -a -z "$(grep libGLX_mesa <<<"$maps")"
px=$((400 * scale))
echo "    OpenGL area ${gw}x$gh pixels at $gx,$gy of the output"
check "the OpenGL area is the window's full width in pixels ($px)" test "$gw" = "$px"
check "and its height below the 25-unit menu bar ($((375 * scale)))" test "$gh" = $((375 * scale))

echo "# frame"
rows=$(title_rows)
if [ "$DECORATION" = gtk ]; then
  plugin=$(grep -oE '/[^ ]*libdecor/plugins-1/[^ ]*\.so' <<<"$maps" | head -n 1)
  echo "    decoration plugin: ${plugin:-none loaded}"
  check "libdecor's GTK plugin draws it" test -n "$(grep libdecor-gtk <<<"$plugin")"
  echo "    title bar: $rows rows of pixels above the menu bar"
  check "it has a title bar" test "$rows" -ge $((20 * scale))
  ty=$((gy - 25 * scale - rows))
  convert "$WORK/output.png" -crop "$((200 * scale))x$rows+$((gx + 100 * scale))+$ty" +repage "$WORK/title.png"
  dark=$(convert "$WORK/title.png" -colorspace gray -threshold 40% -negate -format '%[fx:int(mean*w*h+0.5)]' info:)
  check "its middle shows a title ($dark dark pixels)" test "$dark" -gt $((40 * scale * scale))
else
  echo "    decoration plugin: none ($(grep -m1 -i 'no plugins found' "$WORK/viewer.out"))"
  check "libdecor found no plugin" grep -qi 'no plugins found' "$WORK/viewer.out"
  check "the window has no decorations: no title bar above its menu bar" test "$rows" = 0
fi

echo "# the picture"
SETTLE=1 grab_gl "$WORK/start.png"
total=$(pixels "$WORK/start.png")
render() {  # render NAME [ANGLE_X ANGLE_Y]: differing count against the render at the area's size
  "$RENDER_FRAME" "$gw" "$gh" "${2:-0}" "${3:-0}" "$WORK/$1-native.ppm" "$run" &&
    convert "$WORK/$1-native.ppm" "$WORK/$1-native.png" && differing "$WORK/$1.png" "$WORK/$1-native.png"
}
diff=$(render start)
echo "    window vs headless render at ${gw}x$gh: $diff of $total pixels differ by more than 8%"
check "the window shows the headless render's frame at its pixel size (under 0.5% of pixels differ)" \
  few_differ "$diff" "$total"
if [ "$scale" = 2 ]; then
  convert "$WORK/start.png" -sample 50% -sample 200% "$WORK/halved.png"
  n=$(differing "$WORK/start.png" "$WORK/halved.png")
  check "it is drawn at the output's pixels, not enlarged from half as many ($n pixels differ)" test "${n:-0}" -gt 500
fi

echo "# arrow keys, real X keys through Weston's seat"
wkey Right
grab_gl "$WORK/right.png"
diff=$(render right 0 5)
check "Right turns it to the headless render at angleY 5 ($diff pixels differ)" few_differ "$diff" "$total"
wkey Left Up Down Escape a
grab_gl "$WORK/back.png"
check "Left, Up, Down, Escape and a letter give the start picture back, and the viewer goes on" \
  test "$(differing "$WORK/start.png" "$WORK/back.png")" = 0 -a -n "$(alive "$VIEWER_PID" && echo yes)"

echo "# About window"
SETTLE=0 grab "$WORK/before-about.png" 0 0 "$ow" "$oh"
wkey alt+h
sleep 0.5
wkey a
check "Alt+H, A opens About OpenGL in a toplevel of its own" wait_for 10 test -n "$(toplevel "About OpenGL")"
about=$(toplevel "About OpenGL")
echo "    its toplevel: ${about:-none}"
SETTLE=1 grab "$WORK/about-open.png" 0 0 "$ow" "$oh"
box=$(compare -fuzz 8% "$WORK/before-about.png" "$WORK/about-open.png" -compose src -highlight-color white \
  -lowlight-color black - 2>/dev/null | convert - -format '%@' info: 2>/dev/null)
echo "    what changed on the output: ${box:-nothing}"
if [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]; then
  convert "$WORK/about-open.png" -crop "$box" +repage "$WORK/about.png"
  check "it shows its report in a window of its own ($box, not blank)" \
    test "${BASH_REMATCH[1]}" -ge $((200 * scale)) -a "$(fx "$WORK/about.png" 'standard_deviation')" != 0
else
  check "it shows on the output" false
fi
wkey Escape
sleep 0.5
check "Escape leaves it open" test -n "$about" -a -z "$(closed "$about" && echo closed)"
wkey Return
check "Enter closes it" wait_for 5 closed "$about"
check "the viewer goes on" alive "$VIEWER_PID"
SETTLE=1 grab_gl "$WORK/after-about.png"
check "the picture is the start picture again" test "$(differing "$WORK/start.png" "$WORK/after-about.png")" = 0

echo "# File > Exit"
# A click in the OpenGL area gives the main window the keyboard focus back.
click $((gx + 10)) $((gy + 10))
wkey alt+f
sleep 0.5
wkey x
wait_viewer
check "File > Exit ends with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0

if [ "$DECORATION" = gtk ]; then
  echo "# the close box"
  check "the window opens again" start_weston_viewer || finish
  rows=$(title_rows)
  # GTK's close box: the title bar's last button, about 18 units from its right end.
  cx=$((gx + gw - 18 * scale)) cy=$((gy - 25 * scale - rows / 2))
  echo "    the close box's click at $cx,$cy of the output"
  convert "$WORK/output.png" -crop "$((40 * scale))x$rows+$((cx - 20 * scale))+$((gy - 25 * scale - rows))" +repage "$WORK/close-box.png"
  click "$cx" "$cy"
  wait_viewer
  check "a click on libdecor's close box ends it with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0
fi
finish
