#!/usr/bin/env bash
# The emulated i386 system's boots end, and say why, whatever the guest does;
# the clone is out of the guest's reach; nothing old passes for a run's
# result. Boots the cached system (scripts/i386-system.sh build first) by
# scripts/i386-boot.sh:
#   - a job that exits 3: the command exits 3 with the job's output; the job
#     cannot write to the shared clone; a setuid file and a device node it
#     makes in its folder for results are neither on the host;
#   - a job that never ends: stopped at the time limit, with the reason;
#   - an init that fails (init=/bin/false): the kernel's panic powers off,
#     and the command says so, in bounded time;
#   - a folder for results that is not empty: refused before booting;
#   - a boot asked to stop (TERM, HUP) while its job runs: qemu ends within
#     seconds, and the command with the signal's status;
#   - scripts/test-i686-emulated.sh with a filter that matches no test, and
#     with a guest that brings nothing back over an earlier run's record:
#     both fail, and the earlier record is gone.
#   system_test.sh SOURCE_DIR
set -uo pipefail
src=$(cd "$1" && pwd)
boot_sh=$src/scripts/i386-boot.sh
system=$(bash "$src/scripts/i386-system.sh" dir)
work=${src:?}/build/emulated/system-test
rm -rf "${work:?}" && mkdir -p "$work/share"
failed=0 n=0
check() { # name, then a command that must succeed
  local name=$1; shift
  n=$((n + 1))
  if "$@"; then echo "ok - $name"; else echo "FAIL - $name"; failed=$((failed + 1)); fi
}
# boot NAME JOB-TEXT [ENV...]: runs the job; its exit status in $rc, the
# command's output in $work/NAME.out, its seconds in $secs.
boot() {
  local name=$1 text=$2; shift 2
  printf '%s\n' "$text" >"$work/share/$name"
  chmod 755 "$work/share/$name"
  rm -rf "${work:?}/out-$name" && mkdir "$work/out-$name"
  local t=$(date +%s)
  rc=0
  env "$@" bash "$boot_sh" "$system" snapshot "$work/share" "$work/out-$name" "$work/share/$name" 1 \
    >"$work/$name.out" 2>&1 || rc=$?
  secs=$(( $(date +%s) - t ))
  echo "# $name: exit status $rc after ${secs}s; $(grep -a '^\[i386-boot\]' "$work/$name.out" | tail -n 1)"
}

boot reach '#!/bin/bash
echo "job: hello from $(uname -m)"
# (As root it may try to mount the share writable again first.)
mount -o remount,rw "'"$work"'/share" 2>/dev/null && echo "job: remounted the clone writable"
touch "'"$work"'/share/written-by-guest" 2>/dev/null && echo "job: wrote to the clone"
cp /bin/true "$VANDREL_OUT/setuid-true" && chmod 4755 "$VANDREL_OUT/setuid-true" && ls -l "$VANDREL_OUT/setuid-true"
mknod "$VANDREL_OUT/null" c 1 3 && ls -l "$VANDREL_OUT/null"
exit 3'
out=$work/out-reach
check "a job's exit status is the command's (3)" test "$rc" = 3
check "the job's output is in its log" grep -q 'job: hello from i686' "$out/job.log"
check "the job cannot write to the shared clone" \
  bash -c '! grep -q "job: wrote to the clone" "$0/job.log" && [ ! -e "$1/share/written-by-guest" ]' "$out" "$work"
check "the guest sees the setuid file it made as setuid" grep -q '^-rwsr-xr-x' "$out/job.log"
check "the setuid file is not setuid on the host" bash -c '[ -f "$0" ] && [ ! -u "$0" ] && [ ! -g "$0" ]' "$out/setuid-true"
check "the guest sees its device node" grep -q '^crw' "$out/job.log"
check "the device node is no device on the host" bash -c '[ -e "$0" ] && [ ! -c "$0" ] && [ ! -b "$0" ]' "$out/null"

boot hang '#!/bin/bash
echo "job: waiting for ever"
sleep 100000' VANDREL_I386_TIMEOUT=60
check "a job that never ends: stopped, with the reason" \
  bash -c '[ "$0" = 2 ] && grep -q "did not power off within 60s" "$1"' "$rc" "$work/hang.out"
check "a job that never ends: the command ends by the limit (${secs}s)" test "$secs" -lt 120

boot init '#!/bin/bash
echo "job: must not run"' VANDREL_I386_APPEND=init=/bin/false VANDREL_I386_TIMEOUT=300
check "a failing init: the command fails, saying the kernel panicked" \
  bash -c '[ "$0" = 2 ] && grep -q "without the job.s exit status: .*Kernel panic" "$1"' "$rc" "$work/init.out"
check "a failing init: the machine powers off on its own (${secs}s, limit 300s)" \
  bash -c '[ "$0" -lt 200 ] && ! grep -q "did not power off" "$1"' "$secs" "$work/init.out"

mkdir -p "$work/out-full" && echo old >"$work/out-full/status"
printf '#!/bin/bash\nexit 0\n' >"$work/share/full" && chmod 755 "$work/share/full"
rc=0; bash "$boot_sh" "$system" snapshot "$work/share" "$work/out-full" "$work/share/full" >"$work/full.out" 2>&1 || rc=$?
check "a folder for results that is not empty is refused" \
  bash -c '[ "$0" = 2 ] && grep -q "must be an empty folder" "$1" && [ ! -e "$2/console.log" ]' "$rc" "$work/full.out" "$work/out-full"

printf '#!/bin/bash\necho "job: running"\nsleep 100000\n' >"$work/share/stop" && chmod 755 "$work/share/stop"
# (env --default-signal: a signal a caller ignored, as nohup does HUP, could
# not be caught by the booter; a booter that does not stop is stopped after
# 60 s.)
for sig in TERM HUP; do
  rm -rf "${work:?}/out-$sig" && mkdir "$work/out-$sig"
  env --default-signal=INT,HUP bash "$boot_sh" "$system" snapshot "$work/share" "$work/out-$sig" "$work/share/stop" 1 \
    >"$work/stop-$sig.out" 2>&1 &
  pid=$!
  for _ in $(seq 600); do grep -qs 'job: running' "$work/out-$sig/job.log" && break; sleep 0.5; done
  qemu=$(pgrep -P "$pid" '^qemu-system')
  t=$EPOCHREALTIME
  kill -"$sig" "$pid"
  for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" "$qemu" 2>/dev/null
  rc=0; wait "$pid" || rc=$?
  secs=$(awk -v a="$t" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
  want=$(( 128 + $(kill -l "$sig") ))
  check "SIG$sig while the job runs: qemu ($qemu) ends, the command exits $want (got $rc, ${secs}s)" \
    bash -c '[ -n "$0" ] && ! kill -0 "$0" 2>/dev/null && [ "$1" = "$2" ] && [ "${3%.*}" -lt 15 ]' "$qemu" "$rc" "$want" "$secs"
done

emulated=$src/scripts/test-i686-emulated.sh
rc=0; t=$(date +%s)
bash "$emulated" --built -R no_such_test_typo >"$work/typo.out" 2>&1 || rc=$?
check "a filter that matches no test fails, before booting ($(( $(date +%s) - t ))s)" \
  bash -c '[ "$0" != 0 ] && grep -q "no Wine test of the mingw preset matches" "$1" && ! grep -q "booting the i386 system" "$1"' "$rc" "$work/typo.out"

record=$src/build/mingw/Testing/Temporary/LastTest.log
mkdir -p "$(dirname "$record")"
echo "an earlier run's record" >"$record"
echo "an earlier run's record" >"$src/build/emulated/LastTest.log"
rc=0
VANDREL_I386_APPEND=init=/bin/false VANDREL_I386_TIMEOUT=300 \
  bash "$emulated" --built -R '^startup_test$' >"$work/stale.out" 2>&1 || rc=$?
check "a guest that brings nothing back fails the run, over an earlier record" test "$rc" != 0
check "no earlier record is left as this run's" \
  bash -c '[ ! -e "$0" ] && [ ! -e "$1" ]' "$record" "$src/build/emulated/LastTest.log"

echo "$((n - failed)) passed, $failed failed"
[ "$failed" = 0 ]
