#!/usr/bin/env bash
# Runs a command in a private X display (Xvfb + openbox), then stops both by
# PID. For the native viewer, which needs no Wine (scripts/with-wine.sh adds
# a Wine prefix to the same kind of display).
#   scripts/with-display.sh COMMAND [ARGS...]
set -euo pipefail

pids=()
cleanup() {
  local rc=$?
  for ((i=${#pids[@]}-1; i>=0; i--)); do
    kill "${pids[$i]}" 2>/dev/null || true
    wait "${pids[$i]}" 2>/dev/null || true
  done
  [ -n "${lock_dir:-}" ] && rm -rf "$lock_dir"
  exit $rc
}
trap cleanup EXIT INT TERM

# A free display number: no X lock file and no socket for it.
for n in $(seq 90 199); do
  if [ ! -e /tmp/.X$n-lock ] && [ ! -e /tmp/.X11-unix/X$n ] && mkdir "/tmp/.vandrel-display-$n" 2>/dev/null; then
    lock_dir=/tmp/.vandrel-display-$n
    break
  fi
done
[ -n "${lock_dir:-}" ] || { echo "no free X display number" >&2; exit 1; }
Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$n" VANDREL_PRIVATE_DISPLAY=1
for _ in $(seq 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start on $DISPLAY" >&2; exit 1; }
# Mesa's software rasterizer behind GLX; one thread is enough here.
export LIBGL_ALWAYS_SOFTWARE=1
export LP_NUM_THREADS=${LP_NUM_THREADS:-1}
# A window manager gives the windows their frames, focus and close boxes.
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

"$@"
