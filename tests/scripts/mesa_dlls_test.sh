#!/usr/bin/env bash
# scripts/mesa-dlls.sh and the network: with its DLLs in the cache it
# answers at once and connects nowhere, even behind a proxy that never
# answers; without them, behind that proxy, it gives up within its bound and
# says the lists' refresh failed; behind a proxy that refuses (apt then ends
# with 0, saying so only in its Err and W lines) it says so too; and a run
# waiting for another's lock is told what that run is doing. Each run in a
# cache of its own.
#   mesa_dlls_test.sh ROOT   Expects WORK, MESA_DLLS (the build's DLLs,
#                            from that script) and python3.
set -uo pipefail
root=$1
. "$root/tests/e2e/checks.sh"
script=$root/scripts/mesa-dlls.sh
case ${MESA_DLLS:-} in
  */dlls/*-i686-* | */dlls/*-x86_64-*) ;;
  *) echo "SKIPPED: no DLLs of scripts/mesa-dlls.sh in MESA_DLLS ('${MESA_DLLS:-}')"; exit 77 ;;
esac
name=$(basename "$MESA_DLLS")
arch=i686; [[ $name == *-x86_64-* ]] && arch=x86_64
version=${name%-"$arch"-*}

# A proxy that accepts every connection and never answers, for 60 s at most;
# it writes each connection's arrival to its log.
rm -rf "${WORK:?}/cache-"* && mkdir -p "$WORK"
python3 -c '
import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(64); s.settimeout(0.5)
print(s.getsockname()[1], flush=True)
held, end = [], time.time() + 60
while time.time() < end:
    try: held.append(s.accept()[0]); print("connection", flush=True)
    except socket.timeout: pass
' >"$WORK/proxy.log" &
proxy_pid=$!
trap 'kill "$proxy_pid" 2>/dev/null' EXIT
for _ in $(seq 50); do [ -s "$WORK/proxy.log" ] && break; sleep 0.1; done
port=$(head -n 1 "$WORK/proxy.log")
check "the silent proxy listens (port '$port')" test -n "$port" || report

# run NAME [VAR=VALUE...]: the script for ARCH with the cache $WORK/cache-NAME
# (or cache-$cache), behind the silent proxy; its output in $WORK/NAME.out and
# .err, its exit code in rc and its time in seconds in took.
run() {
  local t0=$SECONDS
  rc=0
  env VANDREL_MESA_CACHE="$WORK/cache-${cache:-$1}" http_proxy="http://127.0.0.1:$port" https_proxy="http://127.0.0.1:$port" \
    "${@:2}" timeout --foreground 120 "$script" "$arch" >"$WORK/$1.out" 2>"$WORK/$1.err" </dev/null || rc=$?
  took=$((SECONDS - t0))
  sed 's/^/    /' "$WORK/$1.err"
}

# The cached DLLs, as a run that made them leaves them: the version the
# lists offered, and the DLLs under its key; and another run holding the
# cache's lock all along.
mkdir -p "$WORK/cache-cached/apt" "$WORK/cache-cached/dlls/$name"
echo "$version" >"$WORK/cache-cached/apt/mesa-version"
ln -s "$MESA_DLLS"/*.dll "$WORK/cache-cached/dlls/$name/"
(exec 9>"$WORK/cache-cached/lock" && flock 9 && exec sleep 60) &
locker=$!
run cached
kill "$locker"
check "with its DLLs cached it answers with their folder at once, the lock held elsewhere (exit $rc, in ${took}s)" \
  test "$rc" = 0 -a "$(cat "$WORK/cached.out")" = "$WORK/cache-cached/dlls/$name" -a "$took" -le 5
check "and connects nowhere" test "$(grep -c '^connection' "$WORK/proxy.log")" = 0

run silent VANDREL_MESA_NET_WAIT=5
check "with nothing cached, the silent proxy stops it within its bound (exit $rc, in ${took}s)" \
  test "$rc" != 0 -a "$rc" != 124 -a "$took" -le 30
check "it says the refresh failed, with no answer" \
  grep -q "reading the lists of mesa's source failed" "$WORK/silent.err"
grep -q 'no answer within 5s' "$WORK/silent.err"
check "... within 5s" test $? = 0
check "the proxy was asked" test "$(grep -c '^connection' "$WORK/proxy.log")" -ge 1

# A port that refuses: apt ends with 0 and says so in its Err and W lines.
refused=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
run refused http_proxy="http://127.0.0.1:$refused" https_proxy="http://127.0.0.1:$refused"
check "behind a proxy that refuses, it says the refresh failed (exit $rc)" \
  grep -q "reading the lists of mesa's source failed" "$WORK/refused.err"
check "... naming what apt could not fetch" grep -q '^  \(Err:\|W: \)' "$WORK/refused.err"

# Another run holds the lock, reading the lists behind the silent proxy:
# the waiter is told what it is doing, and gives up after its own bound.
# (A process group of its own, stopped as a whole.)
set -m
cache=holding run holding VANDREL_MESA_NET_WAIT=20 &
holder=$!
set +m
for _ in $(seq 100); do [ -s "$WORK/cache-holding/status" ] && break; sleep 0.1; done
cache=holding run waiting VANDREL_MESA_LOCK_WAIT=3
kill -TERM -- -"$holder" 2>/dev/null
wait "$holder"
check "a run waiting for the lock is told what the other is doing" \
  grep -q "waiting for .*lock.*: run [0-9]* (since [0-9:]*): reading the lists of mesa's source" "$WORK/waiting.err"
check "and gives up after its bound (exit $rc, in ${took}s)" test "$rc" = 1 -a "$took" -le 10
rm -rf "${WORK:?}/cache-"*
report
