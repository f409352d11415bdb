#!/usr/bin/env bash
# The Windows tests on the shipped i686 build (preset mingw) under 32-bit Wine,
# for machines whose kernel runs no 32-bit code: inside a Debian 12 i386
# system run by qemu-system-i386 (scripts/i386-system.sh, made once and
# cached). The Wine tests run in the guest, the e2e ones that need no Wine
# (the zip's package target, exe_check_test) here.
#   scripts/test-i686-emulated.sh [--built] [CTEST ARGS...]    e.g. -R viewer_e2e
# --built: scripts/test.sh has installed, built and run the host's part
# already; only the guest's run is left.
# The clone is shared read-only with the guest at its own path (9p); what the
# guest brings back lands where the tests put it on any machine: each test's
# output in build/mingw/Testing/Temporary/LastTest.log, the pictures a
# failing test keeps under build/mingw/tests/e2e/NAME; the guest's whole
# output in build/emulated/job.log. Exits with the tests' exit status, or
# non-zero when no test matches, the guest gives no status, or a result did
# not come back.
# VANDREL_I386_SMP: the guest's processors (default 2: Wine, its server, X and
# the test share them; about a quarter faster than 1 on 2 cores).
set -euo pipefail
# Builds use every processor (the presets name no number of jobs).
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
smp=${VANDREL_I386_SMP:-2}
built=0
[ "${1:-}" = --built ] && { built=1; shift; }
say() { printf '[i686-emulated] %s\n' "$*" >&2; }

# Each step runs in the background as a process group of its own (setsid:
# a background job's process is no group's leader, so setsid makes the group
# in it, without a fork), so that INT, TERM or HUP to this script stops the
# whole step at once (CTest passes no signal on to its tests): asked with
# TERM, killed 10 s on.
step=
run() {
  local rc=0
  setsid "$@" &
  step=$!
  wait "$step" || rc=$?
  step=
  return "$rc"
}
stop() {
  trap '' INT TERM HUP
  if [ -n "$step" ]; then
    kill -TERM -- -"$step" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 -- -"$step" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- -"$step" 2>/dev/null || true
  fi
  say "stopped (SIG$1)"
  exit $((128 + $2))
}
trap 'stop INT 2' INT
trap 'stop TERM 15' TERM
trap 'stop HUP 1' HUP

# The builds the guest uses: the product and its packages, and the native
# render_frame, for the i386 guest (the comparison pictures) and for this
# machine (the package's icon).
if [ $built = 0 ]; then
  run scripts/install-deps.sh emulated
  run cmake --preset native >/dev/null && run cmake --build --preset native --target render_frame >/dev/null
  run cmake --preset mingw >/dev/null && run cmake --build --preset mingw >/dev/null
fi
run cmake --preset i386 >/dev/null && run cmake --build --preset i386 --target render_frame >/dev/null

# An empty selection is an error, found here before the guest boots (the
# guest's CTest would say so too, after a minute and more).
selected=$( (ctest --preset mingw -L wine -N "$@" 2>/dev/null || true) | sed -n 's/^Total Tests: //p')
[ "${selected:-0}" -gt 0 ] || { say "error: no Wine test of the mingw preset matches: $*"; exit 8; }

if [ $built = 0 ]; then
  say "the e2e tests that need no Wine, here"
  # The zip whatever the filter: the guest's tests unpack it and do not make
  # it again, and a filter such as -R fault_e2e leaves package_zip out.
  run ctest --preset mingw -R '^package_zip$'
  # (Nothing of these may match the filter, which picks Wine tests.)
  run ctest --preset mingw -L e2e -LE wine -E '^package_zip$' --no-tests=ignore "$@"
fi

run scripts/i386-system.sh build

# The guest sees the clone read-only; what it brings back it writes to
# build/emulated/out, emptied first, so nothing of an earlier run can pass
# for this one's. Each step of the job is checked: a result that did not
# come back fails the run whatever the tests said.
job_dir=${root:?}/build/emulated
out=$job_dir/out
rm -rf "${out:?}" "${job_dir:?}/LastTest.log" "${job_dir:?}/job.log" "${job_dir:?}/ctest-args" build/mingw/Testing/Temporary/LastTest*.log
mkdir -p "$out"
# The guest's job, tests/emulated/guest_tests.sh, reads CTest's arguments
# from the clone.
: >"$job_dir/ctest-args"
[ $# = 0 ] || printf '%s\0' "$@" >"$job_dir/ctest-args"

say "booting the i386 system (qemu-system-i386, TCG, -smp $smp); the tests' output follows"
t=$(date +%s)
rc=0
run scripts/i386-boot.sh "$(scripts/i386-system.sh dir)" snapshot "$root" "$out" "$root/tests/emulated/guest_tests.sh" "$smp" || rc=$?
if [ -f "$out/status" ]; then
  read -r _ _ start end <"$out/status"
  say "exit status $rc; $(( $(date +%s) - t ))s in all, the job ${start}..${end}s of guest uptime"
fi
cp "$out/job.log" "$job_dir/job.log" 2>/dev/null || true
# What came back, to where the tests put it on any machine.
if [ -f "$out/mingw/Testing/Temporary/LastTest.log" ]; then
  cp -R "$out/mingw/." build/mingw/
  cp "$out/mingw/Testing/Temporary/LastTest.log" "$job_dir/LastTest.log"
else
  say "error: the guest brought back no CTest record"
  [ "$rc" != 0 ] || rc=1
fi
exit $rc
