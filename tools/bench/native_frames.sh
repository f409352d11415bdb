#!/usr/bin/env bash
# The native viewer beside the Wine product, in one display of
# scripts/with-wine.sh: launch to first frame and key press to repainted
# frame, both timed by tools/bench/frame_timer from the X server's damage
# reports (no screen captures are waited on). The native launch is also put
# against its floors: bare_fltk --menu, the same work done bare (pictures,
# render state, lists, first lit frame, in the same toolkit, visual and area)
# with the viewer's menu bar, which the target is taken against; bare_fltk,
# the same without the menu bar; and minimal_fltk (one cleared frame). What
# lies between is taken apart: from the same work, the menu bar and the
# viewer's own code; from the cleared frame, the menu bar (minimal_fltk
# --menu), the scene with no pictures (the viewer in an empty folder), and
# the four pictures.
# Expects VANDREL_EXE, INSPECTOR_EXE, NATIVE_EXE, MINIMAL_FLTK, BARE_FLTK,
# FRAME_TIMER, RENDER_FRAME, PICTURES, WORK, RUNS.
set -uo pipefail
. "$(dirname "$0")/../../tests/e2e/lib.sh"

stats() {
  sort -g | awk '{ v[NR] = $1 } END { printf "%8.1f ms  (min %.1f, max %.1f)", v[int((NR + 1) / 2)], v[1], v[NR] }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# probe NAME X Y W H: the centre of a GL area at (X, Y), W x H on the screen,
# and the colour the first frame has there, from a headless render of the
# pictures in PROBE_DIR (default PICTURES); sets NAME_point ("X Y") and
# NAME_colour.
probe() {
  local cx=$(($4 / 2)) cy=$(($5 / 2))
  "$RENDER_FRAME" "$4" "$5" 0 0 "$WORK/$1.ppm" "${PROBE_DIR:-$PICTURES}" || return 1
  printf -v "${1}_point" '%s %s' $(($2 + cx)) $(($3 + cy))
  printf -v "${1}_colour" '%s' "$(convert "$WORK/$1.ppm" -format "%[hex:p{$cx,$cy}]" info:)"
}

start_inspector
# Where each program draws, from one untimed start (which also fills the caches).
(cd "$PICTURES" && exec "$VANDREL_WINE" "$VANDREL_EXE" >/dev/null 2>&1) &
VIEWER_PID=$!
[ "$(ask shown 60 Vandrel)" = ok ] || { echo "no frame from Vandrel.exe" >&2; exit 1; }
probe wine $(client_geometry Vandrel)
ask close Vandrel >/dev/null
wait_viewer
(cd "$PICTURES" && exec "$NATIVE_EXE" >/dev/null 2>&1) &
VIEWER_PID=$!
main=$(window_id Vandrel 10) || { echo "no window from the native viewer" >&2; exit 1; }
for _ in $(seq 50); do
  gl=$(xwininfo -children -id "$main" | awk '/^ +0x[0-9a-f]+ / { print $1; exit }')
  [ -n "$gl" ] && break
  sleep 0.1
done
area=$(xwininfo -id "$gl" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
  /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }')
probe native $area
empty=${WORK:?}/no-pictures
rm -rf "${empty:?}" && mkdir -p "$empty"
PROBE_DIR=$empty probe empty $area
activate "$main" && xdotool key --delay 50 alt+f x
wait_viewer

# launch NAME: one timed launch of that program, its time added to its file.
launch() {
  case $1 in
    wine) "$FRAME_TIMER" launch 1 Vandrel $wine_point "$wine_colour" "$PICTURES" "$VANDREL_WINE" "$VANDREL_EXE" ;;
    native) "$FRAME_TIMER" launch 1 Vandrel $native_point "$native_colour" "$PICTURES" "$NATIVE_EXE" ;;
    # The cleared floor's area lies where the viewer's does, cleared to mid grey.
    floor) "$FRAME_TIMER" launch 1 "Vandrel minimal FLTK GL" $native_point 808080 "$PICTURES" "$MINIMAL_FLTK" ;;
    menu) "$FRAME_TIMER" launch 1 "Vandrel minimal FLTK GL" $native_point 808080 "$PICTURES" "$MINIMAL_FLTK" --menu ;;
    empty) "$FRAME_TIMER" launch 1 Vandrel $empty_point "$empty_colour" "$empty" "$NATIVE_EXE" ;;
    # The same-work floor draws the viewer's first frame where the viewer does.
    same) "$FRAME_TIMER" launch 1 "Vandrel bare FLTK GL" $native_point "$native_colour" "$PICTURES" "$BARE_FLTK" ;;
    same-menu) "$FRAME_TIMER" launch 1 "Vandrel bare FLTK GL" $native_point "$native_colour" "$PICTURES" "$BARE_FLTK" --menu ;;
  esac >> "$WORK/launch-$1.txt"
}
programs=(wine native floor menu empty same same-menu)
for name in "${programs[@]}"; do : > "$WORK/launch-$name.txt"; done
# Taking turns, each round starting one program further on, so that none
# always follows the same one (a Wine program's end still costs the next).
for round in $(seq 0 $((RUNS - 1))); do
  for i in "${!programs[@]}"; do
    launch "${programs[$(((round + i) % ${#programs[@]}))]}"
  done
done

# keys NAME PROGRAM...: key presses to one running copy.
keys() {
  local name=$1 id
  shift
  (cd "$PICTURES" && exec "$@" >/dev/null 2>&1) &
  VIEWER_PID=$!
  id=$(window_id Vandrel 30) || { echo "no window from $*" >&2; exit 1; }
  sleep 1
  activate "$id" || { echo "the window of $* never became active" >&2; exit 1; }
  local point=${name}_point
  "$FRAME_TIMER" keys $((RUNS * 3)) ${!point} > "$WORK/keys-$name.txt"
  xdotool key --delay 50 alt+f x
  wait_viewer
}
keys wine "$VANDREL_WINE" "$VANDREL_EXE"
keys native "$NATIVE_EXE"
stop_inspector

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }
lw=$(median < "$WORK/launch-wine.txt"); ln=$(median < "$WORK/launch-native.txt")
kw=$(median < "$WORK/keys-wine.txt"); kn=$(median < "$WORK/keys-native.txt")
echo
echo "# native viewer (FLTK, GLX) beside Vandrel.exe under Wine, timed by the X server's damage reports"
echo "launch to first frame ($RUNS runs each, taking turns)"
printf '  %-12s %s  %s\n' "Wine" "$(stats < "$WORK/launch-wine.txt")" "1.00x"
printf '  %-12s %s  %s (Wine / native: %s)\n' "native" "$(stats < "$WORK/launch-native.txt")" "$(ratio "$ln" "$lw")" "$(ratio "$lw" "$ln")"
lf=$(median < "$WORK/launch-floor.txt"); lm=$(median < "$WORK/launch-menu.txt"); le=$(median < "$WORK/launch-empty.txt")
lsame=$(median < "$WORK/launch-same.txt"); lsm=$(median < "$WORK/launch-same-menu.txt")
echo "native launch against its floors ($RUNS runs each, taking turns with the above)"
printf '  %-12s %s  %s\n' "minimal_fltk" "$(stats < "$WORK/launch-floor.txt")" "cleared frame"
printf '  %-12s %s  %s\n' "bare_fltk" "$(stats < "$WORK/launch-same.txt")" "same work bare: $(ratio "$lsame" "$lf") minimal_fltk"
printf '  %-12s %s  %s\n' "bare+menu" "$(stats < "$WORK/launch-same-menu.txt")" \
  "same work bare with the menu bar (bare_fltk --menu): $(ratio "$lsm" "$lf") minimal_fltk"
# The viewer's job includes its menu bar: the target is taken against the
# same work done bare with it.
printf '  %-12s %s  %s\n' "native" "$(stats < "$WORK/launch-native.txt")" \
  "$(ratio "$ln" "$lsm") bare_fltk --menu (target <= 1.05x), $(ratio "$ln" "$lsame") bare_fltk, $(ratio "$ln" "$lf") minimal_fltk"
echo "  from the same work to the viewer (medians):"
printf '  %-12s %s  %s\n' "  + menu bar" "$(stats < "$WORK/launch-same-menu.txt")" \
  "$(awk -v a="$lsm" -v b="$lsame" 'BEGIN { printf "%+.1f ms (bare_fltk --menu)", a - b }')"
printf '  %-12s %s  %s\n' "  + Vandrel" "$(stats < "$WORK/launch-native.txt")" \
  "$(awk -v a="$ln" -v b="$lsm" 'BEGIN { printf "%+.1f ms (the viewer: its own code for the same work)", a - b }')"
echo "  from the cleared frame to the viewer (medians):"
printf '  %-12s %s  %s\n' "  + menu bar" "$(stats < "$WORK/launch-menu.txt")" \
  "$(awk -v a="$lm" -v b="$lf" 'BEGIN { printf "%+.1f ms (minimal_fltk --menu)", a - b }')"
printf '  %-12s %s  %s\n' "  + scene" "$(stats < "$WORK/launch-empty.txt")" \
  "$(awk -v a="$le" -v b="$lm" 'BEGIN { printf "%+.1f ms (the viewer in an empty folder: state, lists attempted, a frame)", a - b }')"
printf '  %-12s %s  %s\n' "  + pictures" "$(stats < "$WORK/launch-native.txt")" \
  "$(awk -v a="$ln" -v b="$le" 'BEGIN { printf "%+.1f ms (the four pictures read and made into textures)", a - b }')"
echo "key press (XTest Right) to repainted frame ($((RUNS * 3)) presses each)"
printf '  %-12s %s  %s\n' "Wine" "$(stats < "$WORK/keys-wine.txt")" "1.00x"
printf '  %-12s %s  %s (Wine / native: %s)\n' "native" "$(stats < "$WORK/keys-native.txt")" "$(ratio "$kn" "$kw")" "$(ratio "$kw" "$kn")"
