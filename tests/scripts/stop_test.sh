#!/usr/bin/env bash
# The display wrappers stopped: INT, TERM or HUP to the wrapper alone, while
# its command runs, ends within a few seconds everything it started (the
# server, the window manager or compositor, the command and what that
# started) and the wrapper ends by the same signal. And a command that ends
# at once: the wrapper ends with its exit code, and nothing it started runs
# on (a stop only on signals would leave the server running).
#   tests/scripts/stop_test.sh SOURCE_DIR   Expects WORK.
set -uo pipefail
source=$1
failures=0
mkdir -p "$WORK"
# Stopped itself, it stops the wrapper of the case under way, which runs in a
# group of its own.
top=
trap '[ -z "$top" ] || kill -TERM -- -"$top" 2>/dev/null; exit 143' INT TERM HUP

# Everything a case starts carries its own mark in its environment.
marked() {
  local p
  for p in /proc/[0-9]*; do
    if { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qx "STOP_TEST_MARK=$1"; then
      cat "$p/comm" 2>/dev/null
    fi
  done | sort | tr '\n' ' '
}

# Ends what a failed case left: its own, found by its mark, by PID.
kill_marked() {
  local p
  for p in /proc/[0-9]*; do
    { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qx "STOP_TEST_MARK=$1" && kill -KILL "${p#/proc/}" 2>/dev/null
  done
}

# Each wrapper and signal; the three signals once, since the wrappers share
# their stopping (scripts/process-groups.sh).
cases=(with-display:INT with-display:TERM with-display:HUP with-weston:TERM)
# sway is installed where the viewer speaks Wayland (FLTK 1.4).
command -v sway >/dev/null && cases+=(with-sway:TERM)
for case in "${cases[@]}"; do
  wrapper=${case%:*} signal=${case#*:}
  mark=$wrapper-$signal-$$
  log=$(mktemp)
  # The command is a shell with a child: the sleep ends only when the
  # command's whole group is stopped, not its first process alone.
  # (Started as a shell starts a job: its INT at the default.)
  set -m
  env STOP_TEST_MARK="$mark" "$source/scripts/$wrapper.sh" sh -c 'sleep 600; echo unreachable' \
    >/dev/null 2>"$log" </dev/null &
  top=$!
  set +m
  for _ in $(seq 200); do
    [[ " $(marked "$mark") " == *" sleep "* ]] && break
    sleep 0.1
  done
  before=$(marked "$mark")
  kill -s "$signal" "$top"
  rc=running
  for _ in $(seq 100); do
    kill -0 "$top" 2>/dev/null || break
    sleep 0.1
  done
  if ! kill -0 "$top" 2>/dev/null; then
    rc=0
    wait "$top" || rc=$?
  fi
  top=
  left=$(marked "$mark")
  want=$((128 + $(kill -l "$signal")))
  # Ended by the TERM sent to each group, not by the KILL that follows
  # when something outlives it.
  killed=$(grep -c 'did not end on TERM' "$log")
  rm -f "$log"
  if [ "$rc" = "$want" ] && [ -z "$left" ] && [ "$killed" = 0 ]; then
    echo "ok   - $wrapper, $signal: $before ended; exit $rc"
  else
    echo "FAIL - $wrapper, $signal: exit $rc (want $want); $killed groups killed; still running of $before: ${left:-nothing}"
    failures=$((failures + 1))
    # What a failed case left is this test's own: ended by PID.
    kill_marked "$mark"
  fi
done
# Each wrapper with a command that ends at once with status 3; and
# scripts/run-viewer.sh, whose program ends so, in a display. with-wine.sh
# makes its prefix here on the first run (a minute), and starts Wine's
# server and services, which are no child of its.
ends=(with-display with-weston with-wine)
command -v sway >/dev/null && ends+=(with-sway)
ends+=(run-viewer)
for wrapper in "${ends[@]}"; do
  mark=$wrapper-ends-$$
  if [ "$wrapper" = run-viewer ]; then
    started=("$source/scripts/with-display.sh" "$source/scripts/run-viewer.sh" "$WORK/window" "$WORK/picture" 0 sh -c 'exit 3')
  else
    started=("$source/scripts/$wrapper.sh" sh -c 'exit 3')
  fi
  set -m
  env STOP_TEST_MARK="$mark" VANDREL_WINEPREFIX="$WORK/wineprefix" "${started[@]}" >"$WORK/$wrapper.log" 2>&1 </dev/null &
  top=$!
  set +m
  for _ in $(seq 1800); do
    kill -0 "$top" 2>/dev/null || break
    sleep 0.1
  done
  rc=running
  if ! kill -0 "$top" 2>/dev/null; then
    rc=0
    wait "$top" || rc=$?
  fi
  left=$(marked "$mark")
  if [ "$rc" = 3 ] && [ -z "$left" ]; then
    echo "ok   - $wrapper, a command that ends at once: exit 3, nothing left running"
  else
    echo "FAIL - $wrapper, a command that ends at once: exit $rc (want 3); still running: ${left:-nothing}"
    sed 's/^/    /' "$WORK/$wrapper.log" | tail -n 20
    failures=$((failures + 1))
    kill_marked "$mark"
  fi
done
[ $failures -eq 0 ] && echo "all checks passed" || { echo "$failures checks failed"; exit 1; }
