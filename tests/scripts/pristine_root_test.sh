#!/usr/bin/env bash
# scripts/pristine-root.sh leaves no root behind, and says so when it must:
# a run whose command ends 0 ends 0 with its folder deleted and nothing of it
# mounted on the host (its mounts are its own namespace's); and a run whose
# root cannot be deleted, since something is mounted under it from the host
# while its command runs, ends non-zero, naming the folder and the mount,
# though its command ended 0. Skipped (exit 77), with the reason, where no
# such root can run (not root, say).
#   tests/scripts/pristine_root_test.sh SOURCE_DIR   Expects WORK.
set -uo pipefail
source=$1
. "$source/tests/e2e/checks.sh"
why=$("$source/scripts/pristine-root.sh" can-run) || { echo "SKIPPED: $why"; exit 77; }

roots=$WORK/roots
# What a run left under this test's folder: unmounted, then deleted.
clear_roots() {
  local m
  findmnt -rn -o TARGET | awk -v w="$roots/" 'index($0, w) == 1' | sort -r | while read -r m; do
    umount -R -l "$m" 2>/dev/null
  done
  rm -rf --one-file-system "${roots:?}"
}
clear_roots
mkdir -p "$roots" "$WORK/stage"
git -C "$WORK/stage" init -q
: >"$WORK/stage/empty"
git -C "$WORK/stage" add -A
git -C "$WORK/stage" -c user.name=test -c user.email=test@localhost commit -qm stage
export PRISTINE_TMPDIR=$roots

echo "# a command that ends 0"
rc=0
"$source/scripts/pristine-root.sh" run "$WORK/stage" 'test -e /src/project/empty && mountpoint -q /proc' 2>"$WORK/plain.err" || rc=$?
sed 's/^/    /' "$WORK/plain.err"
check "it ends 0 (got $rc)" test "$rc" = 0
check "nothing of its root is mounted on the host" test -z "$(findmnt -rn -o TARGET | grep -F "$roots/")"
check "its folder is deleted" test -z "$(ls -A "$roots")"
clear_roots && mkdir -p "$roots"

echo "# a root that cannot be deleted"
# The command ends 0 once the host has mounted a tmpfs under its root.
rc=0
"$source/scripts/pristine-root.sh" run "$WORK/stage" \
  'for i in $(seq 600); do [ -e /src/project/go ] && exit 0; sleep 0.1; done; echo never told to end; exit 1' \
  2>"$WORK/held.err" &
run_pid=$!
root=
for _ in $(seq 1200); do
  root=$(sed -n 's/^\[pristine-root\] root at \(.*\) ([0-9]*s); running in .*/\1/p' "$WORK/held.err")
  [ -n "$root" ] && break
  kill -0 "$run_pid" 2>/dev/null || break
  sleep 0.1
done
check "the root is made" test -n "$root" -a -d "$root/mnt" || { kill "$run_pid"; wait "$run_pid"; clear_roots; report; }
mount -t tmpfs -o size=1m held "$root/mnt"
touch "$root/src/project/go"
for _ in $(seq 300); do
  kill -0 "$run_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$run_pid" 2>/dev/null && kill "$run_pid"
wait "$run_pid" || rc=$?
sed 's/^/    /' "$WORK/held.err"
check "its command ended 0" grep -q '^\[pristine-root\] exit status 0 ' "$WORK/held.err"
check "the run ends non-zero (got $rc)" test "$rc" != 0
check "it names the folder it could not delete, and why" \
  grep -qF "[pristine-root] error: not deleting ${root%/root}: still mounted under it:" "$WORK/held.err"
check "and the mount" grep -qx "$root/mnt" "$WORK/held.err"
clear_roots
rm -rf "${WORK:?}/stage"
report
