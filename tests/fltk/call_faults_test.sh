#!/usr/bin/env bash
# The native viewer when the C library refuses it a picture: a test build of
# it (VANDREL_FAULTS) fails the one call that VANDREL_CALL_FAULT names, each
# picture's open, each of its three reads, each of its three blocks in turn.
# Every time the window opens and, turned to look down on the apex where all
# three sides show, shows what a headless render of the pictures before the
# failing one shows (loading stops there); File > Exit ends it with exit code
# 0 and no sanitizer report (under the sanitizers, a leak makes the exit code
# non-zero too), and the viewer names the picture the call failed in. Last,
# the viewer with no X display at all: exit code 1 and a message that says
# why.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

for program in "$VANDREL" "$VANDREL_FAULTS" "$RENDER_FRAME"; do
  [ -x "$program" ] || { echo "not built: $program"; exit 1; }
done

pictures=(sky water grass rock)
run=${WORK:?}/pictures
rm -rf "${run:?}" && mkdir -p "$run" && cp "$TEXTURES"/*.bmp "$run"/
# before-N: the pictures that load when the N-th one fails.
for n in 0 1 2 3; do
  rm -rf "${WORK:?}/before-$n" && mkdir -p "$WORK/before-$n"
  for ((i = 0; i < n; i++)); do cp "$TEXTURES/${pictures[$i]}.bmp" "$WORK/before-$n/"; done
done

fault_case() {  # fault_case FAULT PICTURE: FAULT fails, in that picture (0 to 3)
  local name=${1/:/-} before=${WORK:?}/before-$2
  echo "# $1: in ${pictures[$2]}.bmp"
  (cd "$run" && VANDREL_CALL_FAULT=$1 exec "$VANDREL_FAULTS" >/dev/null 2>"$WORK/$name.err") &
  VIEWER_PID=$!
  MAIN=$(window_id Vandrel)
  GL=
  for _ in $(seq 50); do
    GL=$(gl_area "$MAIN" 2>/dev/null)
    [ -n "$GL" ] && break
    sleep 0.1
  done
  if ! check "$1: the window opens" test -n "$MAIN" -a -n "$GL"; then
    wait_viewer
    return
  fi
  # Loading under the sanitizers on a busy machine may hold back the first
  # frame: a shot of the empty area (one colour) is taken again.
  for _ in $(seq 25); do
    shot "$WORK/$name.png"
    [ "$(identify -format %k "$WORK/$name.png")" -gt 1 ] && break
  done
  # At angles 0, 0 the grass side faces away, and a side without a list
  # shows the texture the list before it left: the pictures before grass
  # and before rock would render alike. Seen from above the apex (angle X
  # 90: eighteen steps of Down), water, rock and grass all show.
  local downs=()
  for _ in $(seq 18); do downs+=(Down); done
  key "${downs[@]}"
  stable_shot "$WORK/$name.png"
  local w h diff
  read -r w h < <(size "$GL" | tr x ' ')
  diff=$(render_diff "$name" "$before" 90 0)
  check "$1: from above, it shows the pictures before ${pictures[$2]}.bmp alone ($diff pixels differ)" \
    few_differ "$diff" "$((w * h))"
  key alt+f x
  wait_viewer
  check "$1: File > Exit ends it with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0
  check "$1: no sanitizer report" not_reported "$WORK/$name.err"
  check "$1: the call failed in ${pictures[$2]}.bmp" grep -qx "call fault: failed in ${pictures[$2]}.bmp" "$WORK/$name.err"
}
not_reported() {
  ! grep -E 'Sanitizer|runtime error' "$1" || { head -n 30 "$1"; return 1; }
}

for n in 1 2 3 4; do fault_case "open:$n" $((n - 1)); done
for kind in read allocation; do
  for n in $(seq 12); do fault_case "$kind:$n" $(((n - 1) / 3)); done
done

echo "# no X display"
# no_display DESCRIPTION PATTERN ENV...: the viewer run under env ENV... ends
# with exit code 1 and a message matching PATTERN on standard error.
no_display() {
  local rc=0
  (cd "$run" && exec env "${@:3}" "$VANDREL") >/dev/null 2>"$WORK/no-display.err" || rc=$?
  echo "    exit code $rc, standard error: $(head -c 300 "$WORK/no-display.err")"
  check "$1: exit code 1" test "$rc" = 1
  check "$1: standard error says why" grep -q -i -E "$2" "$WORK/no-display.err"
  check "$1: no sanitizer report" not_reported "$WORK/no-display.err"
}
no_display "DISPLAY not set" "DISPLAY (nor WAYLAND_DISPLAY )?is( not)? set" -u DISPLAY -u WAYLAND_DISPLAY
no_display "DISPLAY naming no server" "display.*:65000" DISPLAY=:65000

finish
