#!/usr/bin/env bash
# Runs a command in a private Wayland session of Weston, then stops it, on
# INT, TERM and HUP too (scripts/process-groups.sh).
#   scripts/with-weston.sh COMMAND [ARGS...]
#   scripts/with-weston.sh --x11 [--scale FACTOR] COMMAND [ARGS...]
# By default as Debian 12's default desktop runs X programs: a headless
# Weston (no screen, no seat) with Xwayland; the command gets WAYLAND_DISPLAY
# and, for X programs, DISPLAY (Weston starts Xwayland when the first X
# client connects) with FLTK_BACKEND=x11.
# --x11: as GNOME's compositor runs a Wayland program, leaving its frame to
# it, but with a seat: Weston on its X11 back end, one output of 1024 x 768
# units at that scale in a window of the X display DISPLAY names (a private
# Xvfb, scripts/with-display.sh, large enough for it and its frame), whose
# keyboard and pointer are the seat's;
# no Xwayland. The command keeps DISPLAY, for the X tools that drive and see
# Weston's window (WESTON_WINDOW), and gets WAYLAND_DISPLAY, WESTON_SCALE and
# no FLTK_BACKEND: a Wayland program must be started without DISPLAY.
# Both give WESTON_LOG, Weston's log.
set -euo pipefail
. "$(dirname "$0")/private-home.sh"

x11=
scale=1
if [ "${1:-}" = --x11 ]; then
  x11=1
  shift
  if [ "${1:-}" = --scale ]; then
    scale=$2
    shift 2
  fi
  case $scale in ''|*[!0-9]*) echo "with-weston: odd scale '$scale' (Weston's are whole numbers)" >&2; exit 2 ;; esac
  [ -n "${DISPLAY:-}" ] || { echo "with-weston: --x11 needs an X display (DISPLAY)" >&2; exit 2; }
fi

. "$(dirname "$0")/process-groups.sh"
scratch=
cleanup() { [ -z "$scratch" ] || rm -rf "$scratch"; }
stop_when_asked cleanup
scratch=$(mktemp -d)
chmod 700 "$scratch"

export XDG_RUNTIME_DIR=$scratch WAYLAND_DISPLAY=vandrel-weston
if [ -z "$x11" ]; then
  # An empty configuration: no panel, no screen lock, the default shell.
  : >"$scratch/weston.ini"
  # Weston's Xwayland binds its socket in the X servers' shared folder but,
  # unlike Xvfb, does not make the folder: a fresh system (a pristine root,
  # a container) may have none until some X server has run. Made as the X
  # servers make it; left, as theirs is.
  [ -d /tmp/.X11-unix ] || mkdir -m 1777 /tmp/.X11-unix 2>/dev/null || true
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
  session="headless, Xwayland on $DISPLAY"
else
  # The desktop shell on a plain grey background (one colour, so a window's
  # edges show against it), no panel, no screen lock, no on-screen keyboard.
  cat >"$scratch/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
background-color=0xff808080
panel-position=none
locking=false
[input-method]
path=
INI
  # The size in units: the window is that at the scale, in pixels. (Full
  # screen, the shell's background would cover only part of the output.)
  in_group weston_pid weston --config="$scratch/weston.ini" --backend=x11-backend.so --renderer=pixman \
    --socket="$WAYLAND_DISPLAY" --width=1024 --height=768 --scale="$scale" \
    --log="$scratch/weston.log" >"$scratch/weston.out" 2>&1
  window=
  for _ in $(seq 100); do
    # The log names the output's window once it is up.
    [ -f "$scratch/weston.log" ] &&
      window=$(sed -n 's/.*x11 output .*, window id \([0-9][0-9]*\).*/\1/p' "$scratch/weston.log" | head -n 1)
    [ -n "$window" ] && [ -S "$scratch/$WAYLAND_DISPLAY" ] && break
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    echo "Weston did not start on $DISPLAY's X11 back end:" >&2
    cat "$scratch/weston.log" "$scratch/weston.out" >&2
    exit 1
  fi
  unset FLTK_BACKEND
  export WESTON_LOG=$scratch/weston.log WESTON_WINDOW=$window WESTON_SCALE=$scale VANDREL_PRIVATE_DISPLAY=1
  session="on the X11 back end of $DISPLAY (window $window), output 1024x768 units at scale $scale"
fi
# Mesa's software rasterizer behind GLX and EGL.
export LIBGL_ALWAYS_SOFTWARE=1
export LP_NUM_THREADS=${LP_NUM_THREADS:-1}
echo "Weston $(weston --version | awk '{ print $2 }') $session"
run "$@"
