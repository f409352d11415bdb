#!/usr/bin/env bash
# Runs a command with a private X display (Xvfb + openbox) and a Wine prefix,
# then stops everything it started, on INT, TERM and HUP too.
#   scripts/with-wine.sh [--visible] COMMAND [ARGS...]
# VANDREL_WINEARCH (win32 or win64; default: win32 where this machine runs
# 32-bit code, else win64) picks the Wine; the prefix is $VANDREL_WINEPREFIX
# (default build/wineprefix-ARCH), made on first use. With --visible and a
# DISPLAY already set, that display is used instead of a private one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/private-home.sh"

use_own_display=1
if [ "${1:-}" = --visible ]; then
  shift
  [ -n "${DISPLAY:-}" ] && use_own_display=0
fi

# A private display of its own, unless asked to use the one there is: this
# script again inside scripts/with-display.sh, which stops the display after
# the Wine processes have been stopped here.
if [ $use_own_display = 1 ]; then
  exec "$root/scripts/with-display.sh" "$root/scripts/with-wine.sh" --visible "$@"
fi

if [ -z "${VANDREL_WINEARCH:-}" ]; then
  if "$root/scripts/can-run-32bit.sh"; then VANDREL_WINEARCH=win32; else VANDREL_WINEARCH=win64; fi
fi
export VANDREL_WINEARCH
export WINEARCH=$VANDREL_WINEARCH
export WINEPREFIX=${VANDREL_WINEPREFIX:-$root/build/wineprefix-$WINEARCH}
if [ "$WINEARCH" = win64 ]; then
  export VANDREL_WINE=/usr/lib/wine/wine64
else
  export VANDREL_WINE=/usr/lib/wine/wine
fi
wineserver=/usr/lib/wine/wineserver64
[ -x $wineserver ] || wineserver=wineserver
# Wine's OpenGL is the host's Mesa, of Wine's own word width. Without it a
# window gets no pixel format and a GL program spins or draws nothing, so
# stop here and say what is missing.
if [ "$WINEARCH" = win64 ]; then gl_dir=/usr/lib/x86_64-linux-gnu gl_arch=amd64; else gl_dir=/usr/lib/i386-linux-gnu gl_arch=i386; fi
gl_missing=()
[ -e $gl_dir/libGL.so.1 ] || gl_missing+=("libgl1:$gl_arch ($gl_dir/libGL.so.1)")
[ -e $gl_dir/libGLX_mesa.so.0 ] || gl_missing+=("libglx-mesa0:$gl_arch ($gl_dir/libGLX_mesa.so.0)")
[ -e $gl_dir/dri/swrast_dri.so ] || gl_missing+=("libgl1-mesa-dri:$gl_arch ($gl_dir/dri/swrast_dri.so)")
if [ ${#gl_missing[@]} -gt 0 ]; then
  echo "no OpenGL for $WINEARCH Wine: missing ${gl_missing[*]}; run scripts/install-deps.sh" >&2
  exit 1
fi

export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
# Mesa's software rasterizer behind Wine's GLX; one thread is enough here.
export LIBGL_ALWAYS_SOFTWARE=1
export LP_NUM_THREADS=${LP_NUM_THREADS:-1}

# Wine's server and its services are no child of this script: after the
# command's group, the server stops them all.
. "$root/scripts/process-groups.sh"
boot_log=
cleanup() { $wineserver -k >/dev/null 2>&1; [ -z "$boot_log" ] || rm -f "$boot_log"; }
stop_when_asked cleanup

mkdir -p "$(dirname "$WINEPREFIX")"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "making the Wine prefix $WINEPREFIX (once)" >&2
  # Quiet when it works; Wine's own reason when it does not (a prefix owned
  # by another user, say). The log beside the prefix, removed at every end.
  boot_log=$(mktemp "$WINEPREFIX.boot.XXXXXX")
  if ! run "$VANDREL_WINE" wineboot -i >"$boot_log" 2>&1 </dev/null; then
    cat "$boot_log" >&2
    echo "Wine could not make the prefix $WINEPREFIX" >&2
    exit 1
  fi
  rm -f "$boot_log"; boot_log=
  run $wineserver -w
fi
# One persistent server for the whole run keeps later starts short. Wine's
# own background processes (services, device drivers) are started here, with
# their output going nowhere: started by a test's program instead, they would
# inherit its output pipe and keep CTest waiting for it to close.
$wineserver -p >/dev/null 2>&1 || true
run "$VANDREL_WINE" wineboot >/dev/null 2>&1 </dev/null || true
# A program that crashes gets Wine's backtrace on its error output and ends,
# rather than a crash dialog that waits for a click until the test's time
# limit. Set once per prefix (the emulated i386 system's prefix has it).
if ! grep -q '"ShowCrashDialog"=dword:00000000' "$WINEPREFIX/user.reg" 2>/dev/null; then
  run "$VANDREL_WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 </dev/null
fi

run "$@"
