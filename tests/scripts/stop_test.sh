#!/usr/bin/env bash
# The display wrappers stopped: INT, TERM or HUP to the wrapper alone, while
# its command runs, ends within a few seconds everything it started (the
# server, the window manager or compositor, the command and what that
# started) and the wrapper ends by the same signal, leaving nothing in the
# temporary folder; with-wine.sh too, stopped while it makes its prefix. And
# a command that ends at once: the wrapper ends with its exit code, and
# nothing it started runs on (a stop only on signals would leave the server
# running).
#   tests/scripts/stop_test.sh SOURCE_DIR   Expects WORK.
set -uo pipefail
source=$1
failures=0
# (What an earlier run left of the stopped cases' prefixes goes; the
# prefix of the cases whose command ends at once is kept: making it takes a
# minute.)
mkdir -p "$WORK" && rm -rf "${WORK:?}"/prefix*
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

# temporary: what the case's temporary folder holds, but for the server
# folders Wine makes there (wine-XXXXXX), which Wine keeps, stopped or not.
temporary() { find "$tmp" -mindepth 1 -maxdepth 1 ! -name 'wine-??????' -printf '%f ' 2>&1; }

# boot_logs: with-wine.sh's boot log, beside the prefix or in the temporary
# folder (a file made since the case began that names the prefix).
boot_logs() {
  find "$WORK" -maxdepth 1 -name 'prefix?*' -printf '%f ' 2>&1
  find "$tmpdir" -maxdepth 1 -type f -newer "$WORK/start" -exec grep -lF "$WORK/prefix" {} + 2>/dev/null
}

# Each wrapper and signal; the three signals once, since the wrappers share
# their stopping (scripts/process-groups.sh).
cases=(with-display:INT with-display:TERM with-display:HUP with-weston:TERM)
# sway is installed where the viewer speaks Wayland (FLTK 1.4).
command -v sway >/dev/null && cases+=(with-sway:TERM)
# with-wine.sh making a new prefix (Wine's first boot, tens of seconds).
cases+=(with-wine:TERM)
for case in "${cases[@]}"; do
  wrapper=${case%:*} signal=${case#*:}
  mark=$wrapper-$signal-$$
  log=$WORK/$wrapper-$signal.err
  # A temporary folder of its own, empty, looked at after. (In the system's
  # one: a socket's path, which Weston makes in it, has room for 107 bytes;
  # with-sway.sh, as root, runs sway as nobody, who must reach it.)
  tmp=$(mktemp -d)
  chmod 755 "$tmp"
  # The command is a shell with a child: the sleep ends only when the
  # command's whole group is stopped, not its first process alone.
  # (Started as a shell starts a job: its INT at the default.)
  # (Debian 13's Wine 10 crashes making a prefix with TMPDIR set: for
  # with-wine.sh, TMPDIR as it is, and the system's temporary folder looked
  # at for files that name this prefix.)
  tmpdir=$tmp own_tmp=(TMPDIR="$tmp")
  [ "$wrapper" != with-wine ] || { tmpdir=${TMPDIR:-/tmp} own_tmp=(); }
  touch "$WORK/start"
  set -m
  env STOP_TEST_MARK="$mark" "${own_tmp[@]}" VANDREL_WINEPREFIX="$WORK/prefix" \
    "$source/scripts/$wrapper.sh" sh -c 'sleep 600; echo unreachable' >/dev/null 2>"$log" </dev/null &
  top=$!
  set +m
  if [ "$wrapper" = with-wine ]; then
    # Stopped while Wine makes the prefix (a few seconds): a second after
    # its boot log is there (beside the prefix, or in the temporary folder),
    # which is waited for 60 s at most.
    for _ in $(seq 1200); do
      [ -n "$(boot_logs)" ] && break
      kill -0 "$top" 2>/dev/null || break
      sleep 0.05
    done
    sleep 1
  else
    for _ in $(seq 200); do
      [[ " $(marked "$mark") " == *" sleep "* ]] && break
      kill -0 "$top" 2>/dev/null || break
      sleep 0.1
    done
  fi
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
  # What it left in the temporary folder, and beside the prefix.
  files=$(temporary; boot_logs)
  rm -rf "${WORK:?}/prefix" "${tmp:?}"
  if [ "$rc" = "$want" ] && [ -z "$left" ] && [ "$killed" = 0 ] && [ -z "$files" ]; then
    echo "ok   - $wrapper, $signal: $before ended; exit $rc; no file left"
  else
    echo "FAIL - $wrapper, $signal: exit $rc (want $want); $killed groups killed; still running of $before: ${left:-nothing}; files left: ${files:-none}"
    sed 's/^/    /' "$log"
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
  top=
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
