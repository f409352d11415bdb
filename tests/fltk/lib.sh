# Shared steps of the native viewer's end-to-end tests, in the private display
# of scripts/with-display.sh, driven with xdotool and looked at with xwininfo
# and ImageMagick. Expects: VANDREL (the native viewer), WORK (a scratch folder).

mkdir -p "$WORK"
failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok   - $1"; else echo "FAIL - $1"; failures=$((failures + 1)); fi
}
finish() {
  [ -n "${VIEWER_PID:-}" ] && kill "$VIEWER_PID" 2>/dev/null
  if [ $failures -eq 0 ]; then echo "all checks passed"; exit 0; fi
  echo "$failures checks failed"; exit 1
}

# window_id TITLE [SECONDS]: the id of the first window with that exact title,
# waiting for it (default 20 s); empty when none came.
window_id() {
  local id
  for _ in $(seq $(( ${2:-20} * 10 ))); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
# gone TITLE [SECONDS]: waits until no visible window has that title.
gone() {
  for _ in $(seq $(( ${2:-20} * 10 ))); do
    [ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  return 1
}

# start_viewer DIR: runs the viewer with DIR as its working directory and
# waits for its window; MAIN is then the window's id.
start_viewer() {
  (cd "$1" && exec "$VANDREL" >/dev/null 2>&1) &
  VIEWER_PID=$!
  MAIN=$(window_id Vandrel) || return 1
  for _ in $(seq 50); do
    GL=$(gl_area "$MAIN")
    [ -n "$GL" ] && return 0
    sleep 0.1
  done
  return 1
}
# wait_viewer: waits (at most 30 s) for the viewer to end; its exit code goes
# to VIEWER_RC ("running" when it did not end).
wait_viewer() {
  for _ in $(seq 300); do
    kill -0 "$VIEWER_PID" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$VIEWER_PID" 2>/dev/null; then
    VIEWER_RC=running
    kill "$VIEWER_PID"
  else
    VIEWER_RC=0
    wait "$VIEWER_PID" || VIEWER_RC=$?
  fi
  VIEWER_PID=
}

# gl_area WINDOW: the OpenGL area, the main window's one child X window.
gl_area() {
  xwininfo -children -id "$1" | awk '/^ +0x[0-9a-f]+ / { print $1; exit }'
}
# size WINDOW: "WIDTHxHEIGHT".
size() {
  xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'
}
# shot FILE: the OpenGL area as it is on the screen, as PNG.
shot() {
  sleep "${SETTLE:-0.4}"
  local x y w h
  read -r x y w h < <(xwininfo -id "$GL" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }')
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$1"
}
# differing FILE1 FILE2: count of pixels that differ by more than 8%.
differing() {
  compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1 | awk '{ print int($1) }'
}
pixels() { identify -format '%[fx:w*h]' "$1"; }
lit() { test "$(convert "$1" -format '%[fx:maxima.r+maxima.g+maxima.b > 0.3]' info:)" = 1; }

key() {  # key KEYSYM...: real X key presses to the viewer's window
  xdotool windowactivate --sync "$MAIN" >/dev/null 2>&1 || xdotool windowfocus --sync "$MAIN"
  xdotool key --delay 30 "$@"
}
