#!/usr/bin/env bash
# The program on a 16-bit and an 8-bit (palette) X display, on Wine's builtin
# OpenGL and on Mesa's Windows frontend, and the 16-bit one on Mesa's zink:
# each of the five in a display and Wine session of its own
# (scripts/with-wine.sh, one Wine prefix kept for them beside this test's
# folder), by depth_case.sh. The Mesa cases are skipped without Mesa's DLLs
# (MESA_DLLS).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/checks.sh"
prefix=$(dirname "$WORK")/wineprefix-depths
skipped=0

# A case runs as a child that a signal to this test is passed on to: its
# display and Wine stop with it.
case_pid=
trap '[ -z "$case_pid" ] || { kill -TERM "$case_pid"; wait "$case_pid"; }; exit 143' INT TERM HUP
one_case() {  # one_case DEPTH OPENGL: its output indented; its exit code
  local rc=0
  VANDREL_DISPLAY_DEPTH=$1 VANDREL_OPENGL=$2 VANDREL_WINEPREFIX=$prefix WORK=$WORK/$1-$2 \
    "$here/../../scripts/with-wine.sh" bash "$here/depth_case.sh" >"$WORK/$1-$2.log" 2>&1 &
  case_pid=$!
  wait "$case_pid" || rc=$?
  case_pid=
  sed 's/^/    /' "$WORK/$1-$2.log"
  return $rc
}
for depth in 16 8; do
  gls="builtin mesa"
  # Zink too on the 16-bit display: its Vulkan device renders in 32 bits
  # whatever the display, and the frame reaches the screen through Wine.
  [ "$depth" = 8 ] || gls="$gls zink"
  for gl in $gls; do
    echo "# $depth-bit display, $gl OpenGL"
    one_case $depth $gl
    case $? in
      0) echo "ok   - $depth-bit display, $gl OpenGL" ;;
      77) skipped=1 ;;
      *) echo "FAIL - $depth-bit display, $gl OpenGL"; failures=$((failures + 1)) ;;
    esac
  done
done
[ $failures -eq 0 ] && [ $skipped = 1 ] && { echo "SKIPPED: the Mesa cases: no Mesa DLLs"; exit 77; }
report
