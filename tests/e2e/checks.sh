# The checks and the viewer's end that every end-to-end test shares, for the
# Windows product under Wine and the native viewer alike. Expects WORK (a
# scratch folder); the test's own start_viewer sets VIEWER_PID.

: "${WORK:?names the scratch folder of the test}"
mkdir -p "$WORK"
failures=0
# check DESCRIPTION COMMAND...: counts a failure and returns 1 on it, so that
# `check ... || finish` ends a test whose later steps stand on this one.
check() {
  if "${@:2}"; then echo "ok   - $1"; return 0; fi
  echo "FAIL - $1"
  failures=$((failures + 1))
  return 1
}
# report: the closing line, and the exit code of the test.
report() {
  if [ $failures -eq 0 ]; then echo "all checks passed"; exit 0; fi
  echo "$failures checks failed"; exit 1
}

# count_lines ERE FILE: how many lines of FILE match ERE; "no FILE" when
# FILE is missing or empty (the step that writes it failed), which no check
# takes for a number. count_since BEFORE AFTER: AFTER - BEFORE, two such
# counts; else what they were.
count_lines() {
  if [ -s "$2" ]; then grep -cE -- "$1" "$2"; else echo "no $2"; fi
}
count_since() {
  case "$1$2" in '' | *[!0-9]*) echo "not counted: $1, $2" ;; *) echo $(($2 - $1)) ;; esac
}

# alive PID: the process runs; one that has ended but is not yet waited for
# counts as ended. Read from /proc, since a pristine system has no ps.
alive() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  case ${stat:0:1} in '' | Z | X) return 1 ;; esac
}

# wait_viewer: waits (at most 30 s) for the viewer to end; its exit code goes
# to VIEWER_RC ("running" when it did not end, and it is then stopped). Not
# for a subshell: only the shell that started the viewer can wait for it.
wait_viewer() {
  for _ in $(seq 300); do
    kill -0 "$VIEWER_PID" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$VIEWER_PID" 2>/dev/null; then
    VIEWER_RC=running
    kill "$VIEWER_PID"
  else
    VIEWER_RC=0
    wait "$VIEWER_PID" || VIEWER_RC=$?
  fi
  VIEWER_PID=
}
