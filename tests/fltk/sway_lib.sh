# The sway session's steps the native viewer's Wayland tests share: its
# windows in sway's tree (swaymsg, jq), their pictures (grim) and keys
# through a virtual keyboard (wtype). Expects lib.sh's, and VIEWER_PID once
# the viewer runs.

# no_window: a start whose window never came: the viewer stopped if it still
# runs, its last lines shown (Wayland's own log lines left out); false.
no_window() {
  alive "$VIEWER_PID" && { echo "    no window; the viewer still runs, and is stopped"; kill "$VIEWER_PID"; }
  grep -v '^\[' "$WORK/viewer.out" | tail -n 20 | sed 's/^/    viewer: /'
  return 1
}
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
