#!/usr/bin/env bash
# Run as root in a pristine Debian root by fresh_machine_test.sh, in a
# checkout holding the .deb, this script, its helpers and frame.png (the
# frame a headless render of the four pictures gives at 400 x 375):
# `apt-get install ./vandrel_*.deb` brings its dependencies; the desktop
# entry's Exec line, run in its Path in a private display, shows that frame,
# and so does `vandrel` typed in a folder without pictures; File > Exit gives
# 0; `apt-get purge vandrel` leaves none of its files behind. Times each step.
set -uo pipefail
if [ "${1:-}" != --in-display ]; then
  export WORK=/tmp/installed-test DEBIAN_FRONTEND=noninteractive
  . "$(dirname "$0")/../e2e/checks.sh"
  timed() {  # timed LOG COMMAND...: runs it, its output in LOG, and says how long it took
    local t0=$EPOCHREALTIME rc=0
    "${@:2}" >"$1" 2>&1 || rc=$?
    echo "    $(awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f s", b - a }'): ${*:2}"
    return $rc
  }
  deb=$(ls ./vandrel_*.deb)
  before=$(dpkg-query -W -f '${Package}\n' | sort)

  echo "# install"
  check "apt-get update" timed "$WORK/update.log" apt-get update -q
  check "apt-get install $deb" timed "$WORK/install.log" apt-get install -y -q "$deb"
  grep -E '^[0-9]+ upgraded' "$WORK/install.log" | sed 's/^/    /'
  check "vandrel is installed" test "$(dpkg-query -W -f '${Status}' vandrel 2>/dev/null)" = "install ok installed"
  added=$(comm -13 <(echo "$before") <(dpkg-query -W -f '${Package}\n' | sort))
  echo "    it brought $(echo "$added" | grep -vcx vandrel) packages"
  check "every library /usr/bin/vandrel needs is there" test -z "$(ldd /usr/bin/vandrel | grep 'not found')"
  for p in libglx-mesa0 libgl1-mesa-dri; do
    check "the OpenGL it loads at run time came with it ($p)" grep -qx "$p" <<<"$added"
  done
  # The display, the keys and the eyes of the test: after the package, so
  # they cannot have brought anything it lacked.
  check "the test's own tools install" timed "$WORK/tools.log" \
    apt-get install -y -q --no-install-recommends xvfb xauth openbox xdotool x11-utils imagemagick

  echo "# run"
  scripts/with-display.sh bash "$0" --in-display || failures=$((failures + 1))

  echo "# purge"
  owned=$(dpkg-query -L vandrel)
  check "apt-get purge vandrel" timed "$WORK/purge.log" apt-get purge -y -q vandrel
  check "vandrel is gone from dpkg's database" test -z "$(dpkg-query -W -f '${Status}' vandrel 2>/dev/null)"
  # A folder another package still holds may stay; nothing else it had.
  # (A package debhelper built lists the root itself, as "/.".)
  left=$(while read -r path; do
           [ "$path" != /. ] || continue
           [ -e "$path" ] || [ -L "$path" ] || continue
           [ -d "$path" ] && dpkg-query -S "$path" >/dev/null 2>&1 && continue
           echo "$path"
         done <<<"$owned")
  [ -n "$left" ] && sed 's/^/    left: /' <<<"$left"
  check "none of its $(wc -l <<<"$owned") paths is left, but folders other packages hold" test -z "$left"
  named=$(find / -xdev -path /src -prune -o -iname '*vandrel*' -print)
  [ -n "$named" ] && sed 's/^/    found: /' <<<"$named"
  check "no file or folder named after it anywhere" test -z "$named"
  report
fi

# In the private display: the desktop entry's Exec line in its Path, then
# the command typed in an empty folder, turned and asked for About. The
# frames to compare with are in FRAMES (default the current folder):
# frame.png at the start, frame-right.png after one Right. Run so by itself
# too, on a machine where the package is installed (debian/tests).
. "$(dirname "$0")/lib.sh"
frames=${FRAMES:-.}
entry=$(dpkg-query -L vandrel | grep '^/usr/share/applications/.*\.desktop$')
exec_line=$(sed -n 's/^Exec=//p' "$entry")
path=$(sed -n 's/^Path=//p' "$entry")
echo "    $entry: Exec=$exec_line Path=$path"
# The entry's Exec line is one program with no arguments nor field codes.
check "the entry's Exec line is the installed program" test -x "$exec_line"
VANDREL=$exec_line

see() {  # see NAME FOLDER [--turn]: started in FOLDER, it shows the frame (then turns on Right
         # and opens About) and File > Exit ends it with 0
  if ! check "$1: the window opens" start_viewer "$2"; then return; fi
  local cwd diff about labels values glu first second
  cwd=$(readlink "/proc/$VIEWER_PID/cwd")
  check "$1: it runs in /usr/share/vandrel (in $cwd)" test "$cwd" = /usr/share/vandrel
  check "$1: its OpenGL area is 400 x 375, as the frame" test "$(size "$GL")" = 400x375
  first_frame "$WORK/$1.png"
  diff=$(differing "$WORK/$1.png" "$frames/frame.png")
  check "$1: it shows the textured frame ($diff pixels differ)" few_differ "$diff" "$((400 * 375))"
  if [ "${3:-}" = --turn ]; then
    key Right
    # Shot until it shows that frame, for a few seconds at most: under an
    # emulator the new frame may take longer than a shot's wait to come.
    for _ in $(seq 15); do
      shot "$WORK/$1-right.png"
      diff=$(differing "$WORK/$1-right.png" "$frames/frame-right.png")
      few_differ "$diff" "$((400 * 375))" && break
    done
    check "$1: Right turns it to the frame 5 degrees on ($diff pixels differ)" few_differ "$diff" "$((400 * 375))"
    key alt+h a
    about=$(window_id "About OpenGL")
    check "$1: Alt+H, A opens About OpenGL" test -n "$about"
    if [ -n "$about" ]; then
      read -r labels values glu first second < <(about_ink "$about" "$1-about")
      echo "    About's dark pixels: labels $labels, OpenGL values $values, GLU version $glu, error lines $first and $second"
      check "$1: About shows its labels, OpenGL's vendor, renderer, version and extensions, and GLU's version" \
        test "$labels" -gt 20 -a "$values" -gt 20 -a "$glu" -gt 5
      check "$1: and one error line, \"no error\"" test "$first" -gt 5 -a "$second" -eq 0
      about_escape_then_return "$about"
    fi
  fi
  key alt+f x
  wait_viewer
  check "$1: File > Exit ends it with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0
}
see "the desktop entry" "$path"
mkdir -p "$WORK/home"
see "typed in a folder without pictures" "$WORK/home" --turn
finish
