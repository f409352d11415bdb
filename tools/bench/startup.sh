#!/usr/bin/env bash
# Start-up and key-press latency of Vandrel.exe under Wine, inside the display
# and prefix of scripts/with-wine.sh. The start-up is put against two floors:
# bare_gl, the same work done bare (pictures, render state, lists, first lit
# frame), and minimal_gl, one cleared frame. Expects VANDREL_EXE, MINIMAL_EXE,
# BARE_EXE, INSPECTOR_EXE, PICTURES (folder with the four pictures), WORK, RUNS;
# OPENGL_NOTE, when set, names the OpenGL in the headings (one other than
# Wine's builtin, which the caller readies).
set -uo pipefail
. "$(dirname "$0")/../../tests/e2e/lib.sh"

# stats: median, min and max of the numbers on stdin, as "median (min, max)".
stats() {
  sort -g | awk '{ v[NR] = $1 } END { printf "%8.1f ms  (min %.1f, max %.1f)", v[int((NR + 1) / 2)], v[1], v[NR] }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
now_ms() { awk -v t="$EPOCHREALTIME" 'BEGIN { printf "%.3f", t * 1000 }'; }

# launch EXE TITLE: milliseconds from starting the program until its window's
# client area on the screen shows a pixel that is not black; then closes it.
launch() {
  local start end
  start=$(now_ms)
  (cd "$PICTURES" && exec "$VANDREL_WINE" "$1" >/dev/null 2>&1) &
  VIEWER_PID=$!
  [ "$(ask shown 60 "$2")" = ok ] || { echo "no frame from $1" >&2; return 1; }
  end=$(now_ms)
  ask close "$2" >/dev/null
  wait_viewer
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f\n", b - a }'
}

start_inspector
: > "$WORK/minimal.txt"
: > "$WORK/bare.txt"
: > "$WORK/vandrel.txt"
# One untimed start of each fills the caches; then they take turns.
launch "$MINIMAL_EXE" "Vandrel minimal GL" >/dev/null
launch "$BARE_EXE" "Vandrel bare GL" >/dev/null
launch "$VANDREL_EXE" Vandrel >/dev/null
# Each round starts one program further on, so that none always follows the
# same one.
for round in $(seq 0 $((RUNS - 1))); do
  for i in 0 1 2; do
    case $(((round + i) % 3)) in
      0) launch "$MINIMAL_EXE" "Vandrel minimal GL" >> "$WORK/minimal.txt" ;;
      1) launch "$BARE_EXE" "Vandrel bare GL" >> "$WORK/bare.txt" ;;
      2) launch "$VANDREL_EXE" Vandrel >> "$WORK/vandrel.txt" ;;
    esac
  done
done
minimal=$(median < "$WORK/minimal.txt")
bare=$(median < "$WORK/bare.txt")
vandrel=$(median < "$WORK/vandrel.txt")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }
echo
echo "# start-up under Wine${OPENGL_NOTE:+ on $OPENGL_NOTE}: launch to first frame on the screen ($RUNS runs each, taking turns)"
printf '%-12s %s  %s\n' "minimal_gl" "$(stats < "$WORK/minimal.txt")" "cleared frame"
printf '%-12s %s  %s\n' "bare_gl" "$(stats < "$WORK/bare.txt")" "same work bare: $(ratio "$bare" "$minimal") minimal_gl"
printf '%-12s %s  %s\n' "Vandrel" "$(stats < "$WORK/vandrel.txt")" \
  "$(ratio "$vandrel" "$bare") bare_gl (target <= 1.05x), $(ratio "$vandrel" "$minimal") minimal_gl"

# Key press to repainted frame: the inspector posts WM_KEYDOWN (Right) and
# captures the client area from the screen until it differs.
(cd "$PICTURES" && exec "$VANDREL_WINE" "$VANDREL_EXE" >/dev/null 2>&1) &
VIEWER_PID=$!
[ "$(ask shown 60 Vandrel)" = ok ] || { echo "no frame from Vandrel" >&2; exit 1; }
sleep 1
: > "$WORK/key.txt"
: > "$WORK/looks.txt"
for _ in $(seq $((RUNS * 3))); do
  read -r word ms _ looks < <(ask keyframe 0x27 Vandrel)
  [ "$word" = ms ] && echo "$ms" >> "$WORK/key.txt" && echo "$looks" >> "$WORK/looks.txt"
  sleep 0.2
done
ask close Vandrel >/dev/null
wait_viewer
echo
echo "# key press to repainted frame${OPENGL_NOTE:+ on $OPENGL_NOTE}: posted WM_KEYDOWN (Right) until the client area on the screen changes"
printf '%-12s %s  %s\n' "Vandrel" "$(stats < "$WORK/key.txt")" \
  "$(awk -v a="$(median < "$WORK/key.txt")" 'BEGIN { printf "(target <= 16.7 ms: %s)", a <= 16.7 ? "met" : "missed" }')"
echo "             $(wc -l < "$WORK/key.txt") presses; screen captures until the change: median $(median < "$WORK/looks.txt")"
stop_inspector
