#!/usr/bin/env bash
# Runs a command in a private Wayland session without X: a headless sway
# (software rendering, no input devices but the virtual ones its clients
# make, no Xwayland) on one output of 1024 x 768 units, then stops it, on
# INT, TERM and HUP too (scripts/process-groups.sh).
# sway will not run as root: run as root, it runs as nobody, in a session
# folder of its own; the command runs as the caller, a client like any other.
#   scripts/with-sway.sh [--scale FACTOR] COMMAND [ARGS...]
# The command gets WAYLAND_DISPLAY, XDG_RUNTIME_DIR, SWAYSOCK (for swaymsg),
# SWAY_PID, SWAY_LOG and SWAY_SCALE, and no DISPLAY.
set -euo pipefail
. "$(dirname "$0")/private-home.sh"

scale=1
if [ "${1:-}" = --scale ]; then
  scale=$2
  shift 2
fi
case $scale in ''|*[!0-9.]*) echo "with-sway: odd scale '$scale'" >&2; exit 2 ;; esac

. "$(dirname "$0")/process-groups.sh"
scratch=
cleanup() { [ -z "$scratch" ] || rm -rf "$scratch"; }
stop_when_asked cleanup
scratch=$(mktemp -d)
chmod 755 "$scratch"  # the session's user reaches its folder and configuration

as_user=()
runtime=$scratch/runtime
mkdir -m 700 "$runtime" "$scratch/home"
if [ "$(id -u)" = 0 ]; then
  as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
  chown nobody: "$runtime" "$scratch/home"
fi
# The output's pixels: 1024 x 768 units at that scale.
pixels=$(awk -v s="$scale" 'BEGIN { printf "%dx%d", 1024 * s, 768 * s }')
cat >"$scratch/config" <<EOF
output HEADLESS-1 resolution $pixels scale $scale position 0 0
xwayland disable
focus_follows_mouse no
# Every window floats at its own size, as on a desktop.
for_window [title=".*"] floating enable
EOF

in_group sway_pid env -u DISPLAY -u WAYLAND_DISPLAY HOME="$scratch/home" XDG_RUNTIME_DIR="$runtime" \
  WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  "${as_user[@]}" sway --debug -c "$scratch/config" >"$scratch/sway.log" 2>&1
socket= ipc=
for _ in $(seq 100); do
  socket=$(cd "$runtime" && ls wayland-[0-9]* 2>/dev/null | grep -v '\.lock$' | head -n 1 || true)
  ipc=$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -n 1 || true)
  [ -n "$socket" ] && [ -n "$ipc" ] && SWAYSOCK=$ipc swaymsg -t get_outputs >/dev/null 2>&1 && break
  kill -0 "$sway_pid" 2>/dev/null || break
  socket=
  sleep 0.1
done
if [ -z "$socket" ]; then
  echo "sway did not start:" >&2
  tail -n 40 "$scratch/sway.log" >&2
  exit 1
fi
unset DISPLAY
export WAYLAND_DISPLAY=$socket XDG_RUNTIME_DIR=$runtime SWAYSOCK=$ipc SWAY_PID=$sway_pid \
  SWAY_LOG=$scratch/sway.log SWAY_SCALE=$scale VANDREL_PRIVATE_DISPLAY=1
# Mesa's software rasterizer behind EGL.
export LIBGL_ALWAYS_SOFTWARE=1
export LP_NUM_THREADS=${LP_NUM_THREADS:-1}
echo "sway $(sway --version | awk '{ print $3 }') headless on $WAYLAND_DISPLAY, output $pixels at scale $scale"
run "$@"
