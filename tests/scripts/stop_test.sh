#!/usr/bin/env bash
# The display wrappers stopped: INT, TERM or HUP to the wrapper alone, while
# its command runs, ends within a few seconds everything it started (the
# server, the window manager or compositor, the command and what that
# started) and the wrapper ends by the same signal, leaving nothing in the
# temporary folder; with-wine.sh too, stopped while it makes its prefix.
#   tests/scripts/stop_test.sh SOURCE_DIR   Expects WORK.
set -uo pipefail
source=$1
failures=0
rm -rf "${WORK:?}" && mkdir -p "$WORK"

# Everything a case starts carries its own mark in its environment.
marked() {
  local p
  for p in /proc/[0-9]*; do
    if { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qx "STOP_TEST_MARK=$1"; then
      cat "$p/comm" 2>/dev/null
    fi
  done | sort | tr '\n' ' '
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
    for p in /proc/[0-9]*; do
      { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qx "STOP_TEST_MARK=$mark" && kill -KILL "${p#/proc/}" 2>/dev/null
    done
  fi
done
[ $failures -eq 0 ] && echo "all checks passed" || { echo "$failures checks failed"; exit 1; }
