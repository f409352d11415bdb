#!/usr/bin/env bash
# The viewer's part of scripts/run.sh, in the display it runs in: starts the
# viewer, waits for it and returns its exit code. Once its window is shown,
# "DISPLAY WINDOW" goes to WINDOW_FILE, where run.sh finds the window to ask
# to close when it is stopped. In a private display, a picture of the screen
# goes to PICTURE once the window has had FIRST_FRAME seconds for its first
# frame; the old picture is removed first, and a picture is announced only
# when one was taken with the window on the screen.
#   scripts/run-viewer.sh WINDOW_FILE PICTURE FIRST_FRAME PROGRAM [ARGS...]
# RUN_VIEWER_WAIT: seconds to wait for the window (default 120: a loaded
# machine may take a while to show it). RUN_VIEWER_WAYLAND=1: the viewer is
# a Wayland client, whose window no X tool finds: none is named.
set -euo pipefail
window_file=$1 picture=$2 first_frame=$3
shift 3
rm -f "$window_file" "$picture"

"$@" &
viewer=$!

# The viewer's own window: its process's, of its title.
window() {
  local id=
  for _ in $(seq $((${RUN_VIEWER_WAIT:-120} * 10))); do
    kill -0 "$viewer" 2>/dev/null || break
    id=$(xdotool search --all --onlyvisible --pid "$viewer" --name '^Vandrel$' 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
picture() {
  local id
  if ! id=$(window); then
    echo "no picture: the viewer showed no window" >&2
    return 0
  fi
  echo "$DISPLAY $id" >"$window_file"
  [ -n "${VANDREL_PRIVATE_DISPLAY:-}" ] || return 0
  sleep "$first_frame"
  if xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' &&
     import -window root "$picture.new.png" && [ -s "$picture.new.png" ] &&
     xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
    mv "$picture.new.png" "$picture"
    echo "picture: $picture" >&2
  else
    rm -f "$picture.new.png"
    echo "no picture: the window was gone before its first frame" >&2
  fi
}
shooter=
if [ -z "${RUN_VIEWER_WAYLAND:-}" ]; then
  picture &
  shooter=$!
fi

rc=0
wait "$viewer" || rc=$?
# No picture after the viewer has ended.
if [ -n "$shooter" ]; then
  kill "$shooter" 2>/dev/null || true
  wait "$shooter" 2>/dev/null || true
fi
exit $rc
