#!/usr/bin/env bash
# Runs a command in a private X display (Xvfb + openbox), then stops all
# three, on INT, TERM and HUP too (scripts/process-groups.sh).
# scripts/with-wine.sh runs its Wine prefix inside one of these.
#   scripts/with-display.sh [--no-glx] [--screen WIDTHxHEIGHT] COMMAND [ARGS...]
# --no-glx: the X server offers no GLX, so no program on it gets an OpenGL
# visual or context (as on many VNC and other remote or minimal X servers).
# --screen: the screen's size (1024x768 unless given).
# VANDREL_DISPLAY_DEPTH (default 24): the screen's depth, 8 for a palette
# (PseudoColor) display, 16 for high colour.
set -euo pipefail
. "$(dirname "$0")/private-home.sh"

extensions=()
if [ "${1:-}" = --no-glx ]; then
  shift
  extensions=(-extension GLX)
fi
screen=1024x768
if [ "${1:-}" = --screen ]; then
  screen=$2
  shift 2
fi

. "$(dirname "$0")/process-groups.sh"
scratch=
cleanup() { [ -z "$scratch" ] || rm -rf "$scratch"; }
stop_when_asked cleanup
scratch=$(mktemp -d)

# Xvfb picks a free display number itself (-displayfd): it skips every
# number whose socket is taken, the abstract ones included, which a lock
# file check misses when another file system root (a chroot, a container)
# shares this machine's network namespace. Two test runs on one display
# would send each other's keys to the wrong windows.
# -noreset: the server does not start over when its last client leaves (the
# check below), which would refuse a connection made at that moment.
in_group xvfb Xvfb -displayfd 3 -noreset -screen 0 "${screen}x${VANDREL_DISPLAY_DEPTH:-24}" -nolisten tcp "${extensions[@]}" 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1
for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$scratch/display" ] || ! kill -0 "$xvfb" 2>/dev/null; then
  echo "Xvfb did not start:" >&2
  cat "$scratch/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(tr -d '\n' <"$scratch/display")" VANDREL_PRIVATE_DISPLAY=1
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb does not answer on $DISPLAY" >&2; exit 1; }
# An X11 session: a toolkit that speaks Wayland too (FLTK 1.4) takes X11
# here, whatever desktop this runs in.
unset WAYLAND_DISPLAY
export FLTK_BACKEND=x11
# Mesa's software rasterizer behind GLX; one thread is enough here.
export LIBGL_ALWAYS_SOFTWARE=1
export LP_NUM_THREADS=${LP_NUM_THREADS:-1}

# A window manager gives the windows their frames, focus and close boxes,
# and makes the window that keys are sent to the active one, as Wine expects
# for menu mnemonics. Wait until it has taken the screen.
in_group openbox openbox --sm-disable >"$scratch/openbox.log" 2>&1
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  echo "the window manager (openbox) did not start on $DISPLAY:" >&2
  cat "$scratch/openbox.log" >&2
  exit 1
fi

run "$@"
