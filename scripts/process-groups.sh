# Sourced by the scripts that start other programs, so that INT, TERM or HUP
# to such a script stops, within a few seconds, everything it started.
#
# Bash runs a trap only once its foreground command has returned, so the
# programs run here in the background and are waited for: the trap then runs
# at once. Each runs in a process group of its own, stopped as a whole: CTest
# passes no signal on to its running tests, nor a shell to its children. A
# group that a program makes for its own children (this file's users among
# them) is that program's to stop, as it does on the TERM sent here.
#
#   stop_when_asked [CLEANUP]  installs the traps. At every end the groups
#                              still running are stopped, newest first, then
#                              the function CLEANUP runs; after a signal the
#                              script then ends by that same signal.
#   on_stop=FUNCTION           runs first when a signal came (scripts/run.sh
#                              asks its viewer to close there)
#   in_group VAR CMD [ARGS...] starts CMD in a group of its own; VAR gets its
#                              PID, which is the group's id
#   run CMD [ARGS...]          the same, waited for: returns CMD's status
#   stop_group PID             TERM to the group, KILL to what is left of it
#                              after a few seconds
#   rest_in_group SCRIPT [ARGS...]
#                              runs SCRIPT (this one) again in a group of its
#                              own, stopped as a whole, and ends as it does;
#                              in that run, it returns at once: the rest of
#                              the script runs in the group

groups_started=()
on_stop=
_stop_cleanup=
_stop_signal=
# Seconds a group has to end on TERM. A script started by one of these gets
# less, so that it has stopped its own groups before its parent's patience
# ends and the KILL would leave them running; at least 3 s, since a Wine
# program takes over a second to end on TERM.
_stop_wait=${VANDREL_STOP_WAIT:-10}
export VANDREL_STOP_WAIT=$((_stop_wait > 5 ? _stop_wait - 2 : 3))

in_group() {
  local -n _group_pid=$1
  shift
  # With job control on, bash gives a background job a process group of its
  # own (set in both processes, so it exists once $! is known) and leaves
  # its INT at the default. A terminal's input stays the shell's: a
  # background group that read it would be stopped.
  set -m
  if [ -t 0 ]; then "$@" </dev/null & else "$@" & fi
  _group_pid=$!
  set +m
  groups_started+=("$_group_pid:$BASHPID")
}

run() {
  local pid rc=0
  in_group pid "$@"
  wait "$pid" || rc=$?
  # Nothing of it left: forgotten, since its number may be given out again.
  kill -0 -- "-$pid" 2>/dev/null || _forget_group "$pid"
  return $rc
}

stop_group() {
  local pid=$1 i
  kill -TERM -- "-$pid" 2>/dev/null || return 0
  for ((i = 0; i < _stop_wait * 10; i++)); do
    kill -0 -- "-$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  echo "stopping: group $pid ($(cat "/proc/$pid/comm" 2>/dev/null || echo gone)) did not end on TERM within $_stop_wait s; killed" >&2
  kill -KILL -- "-$pid" 2>/dev/null || true
}

stop_when_asked() {
  _stop_cleanup=${1:-}
  trap _stop_finish EXIT
  trap '_stop_signal=INT; exit' INT
  trap '_stop_signal=TERM; exit' TERM
  trap '_stop_signal=HUP; exit' HUP
}

rest_in_group() {
  if [ "${VANDREL_GROUP_OF:-}" = "$PPID" ]; then
    unset VANDREL_GROUP_OF
    return 0
  fi
  stop_when_asked
  local rc=0
  # (The same script again: the same patience.)
  VANDREL_GROUP_OF=$BASHPID VANDREL_STOP_WAIT=$_stop_wait run bash "$@" || rc=$?
  exit $rc
}

_forget_group() {
  local kept=() entry
  for entry in "${groups_started[@]}"; do
    [ "${entry%%:*}" = "$1" ] || kept+=("$entry")
  done
  groups_started=("${kept[@]}")
}

# Whether the group is still this script's: its leader is alive (or not yet
# reaped) and this shell's child, or gone with its number not given to
# another process (a number stays taken while its group has members).
_group_ours() {
  local stat
  stat=$(cat "/proc/${1%%:*}/stat" 2>/dev/null) || return 0
  stat=${stat##*) }
  read -r _ stat _ <<<"$stat"
  [ "$stat" = "${1#*:}" ]
}

_stop_finish() {
  local rc=$? i
  trap '' INT TERM HUP
  set +e
  if [ -n "$_stop_signal" ] && [ -n "$on_stop" ]; then "$on_stop"; fi
  for ((i = ${#groups_started[@]} - 1; i >= 0; i--)); do
    _group_ours "${groups_started[$i]}" && stop_group "${groups_started[$i]%%:*}"
  done
  [ -z "$_stop_cleanup" ] || "$_stop_cleanup"
  if [ -n "$_stop_signal" ]; then
    trap - EXIT "$_stop_signal"
    kill -s "$_stop_signal" "$BASHPID"
  fi
  exit $rc
}
