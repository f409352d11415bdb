#!/usr/bin/env bash
# Runs a command in a private Wayland session, as Debian 12's default desktop
# runs X programs: a headless Weston (no screen, no seat) with Xwayland, then
# stops it, on INT, TERM and HUP too (scripts/process-groups.sh). The command
# gets WAYLAND_DISPLAY and, for X programs, DISPLAY (Weston starts Xwayland
# when the first X client connects).
#   scripts/with-weston.sh COMMAND [ARGS...]
set -euo pipefail
. "$(dirname "$0")/private-home.sh"

. "$(dirname "$0")/process-groups.sh"
scratch=
cleanup() { [ -z "$scratch" ] || rm -rf "$scratch"; }
stop_when_asked cleanup
scratch=$(mktemp -d)
chmod 700 "$scratch"

export XDG_RUNTIME_DIR=$scratch WAYLAND_DISPLAY=vandrel-weston
# An empty configuration: no panel, no screen lock, the default shell.
: >"$scratch/weston.ini"
in_group weston_pid weston --config="$scratch/weston.ini" --backend=headless-backend.so --xwayland --socket="$WAYLAND_DISPLAY" \
  --width=1024 --height=768 --idle-time=0 --log="$scratch/weston.log" >"$scratch/weston.out" 2>&1
display=
for _ in $(seq 100); do
  # The log appears once Weston has started.
  [ -f "$scratch/weston.log" ] &&
    display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$scratch/weston.log" | head -n 1)
  [ -n "$display" ] && break
  kill -0 "$weston_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$display" ]; then
  echo "Weston did not start with Xwayland:" >&2
  cat "$scratch/weston.log" "$scratch/weston.out" >&2
  exit 1
fi
export DISPLAY=$display VANDREL_PRIVATE_DISPLAY=1 WESTON_LOG=$scratch/weston.log
# Through Xwayland: FLTK 1.4 would speak Wayland to Weston itself otherwise.
export FLTK_BACKEND=x11
# Mesa's software rasterizer behind GLX, as in scripts/with-display.sh.
export LIBGL_ALWAYS_SOFTWARE=1
export LP_NUM_THREADS=${LP_NUM_THREADS:-1}
echo "Weston $(weston --version | awk '{ print $2 }') headless, Xwayland on $DISPLAY"
run "$@"
