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
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
smp=${VANDREL_I386_SMP:-2}
built=0
[ "${1:-}" = --built ] && { built=1; shift; }
say() { printf '[i686-emulated] %s\n' "$*" >&2; }

# The builds the guest uses: the product and its packages, and the native
# render_frame, for the i386 guest (the comparison pictures) and for this
# machine (the package's icon).
if [ $built = 0 ]; then
  scripts/install-deps.sh emulated
  cmake --preset native >/dev/null && cmake --build --preset native --target render_frame >/dev/null
  cmake --preset mingw >/dev/null && cmake --build --preset mingw >/dev/null
fi
cmake --preset i386 >/dev/null && cmake --build --preset i386 --target render_frame >/dev/null

# An empty selection is an error, found here before the guest boots (the
# guest's CTest would say so too, after a minute and more).
selected=$( (ctest --preset mingw -L wine -N "$@" 2>/dev/null || true) | sed -n 's/^Total Tests: //p')
[ "${selected:-0}" -gt 0 ] || { say "error: no Wine test of the mingw preset matches: $*"; exit 8; }

if [ $built = 0 ]; then
  say "the e2e tests that need no Wine, here"
  # The zip whatever the filter: the guest's tests unpack it and do not make
  # it again, and a filter such as -R fault_e2e leaves package_zip out.
  ctest --preset mingw -R '^package_zip$'
  # (Nothing of these may match the filter, which picks Wine tests.)
  ctest --preset mingw -L e2e -LE wine -E '^package_zip$' --no-tests=ignore "$@"
fi

scripts/i386-system.sh build

# The guest sees the clone read-only; what it brings back it writes to
# build/emulated/out, emptied first, so nothing of an earlier run can pass
# for this one's. Each step of the job is checked: a result that did not
# come back fails the run whatever the tests said.
job_dir=$root/build/emulated
out=$job_dir/out
rm -rf "$out" "$job_dir/LastTest.log" "$job_dir/job.log" build/mingw/Testing/Temporary/LastTest*.log
mkdir -p "$out"
cat >"$job_dir/job" <<EOF
#!/bin/bash
# Runs in the guest, in this clone shared read-only at the same path.
set -euo pipefail
trap 'echo "job: failed at line \$LINENO: \$BASH_COMMAND" >&2' ERR
cd '$root'
# The guest's own native tools: render_frame built for i386.
mount --bind build/i386/tools build/native/tools
export VANDREL_WINEARCH=win32 VANDREL_WINEPREFIX=/var/lib/vandrel/wineprefix
# The build tree on the guest's own disk at the same path: the tests write
# there, and programs mapped from 9p by Wine get pages of zeros past the
# first (a GoogleTest program faults at start), the same bytes copied run.
mkdir -p /var/tmp/mingw
cp -a build/mingw/. /var/tmp/mingw/
mount --bind /var/tmp/mingw build/mingw
rc=0
scripts/with-wine.sh ctest --preset mingw -L wine -FS package_zip $(printf '%q ' "$@") || rc=\$?
umount build/mingw build/native/tools
# Back to the host: CTest's record, and each test's folder with the pictures
# a failing test keeps (Wine prefixes aside).
mkdir -p "\$VANDREL_OUT/mingw"
cp -R /var/tmp/mingw/Testing "\$VANDREL_OUT/mingw/"
cd /var/tmp/mingw
find tests -path '*/prefix' -prune -o -newer /var/lib/vandrel -type f -print | cpio -pdm --quiet "\$VANDREL_OUT/mingw"
exit \$rc
EOF
chmod 755 "$job_dir/job"

say "booting the i386 system (qemu-system-i386, TCG, -smp $smp); the tests' output follows"
t=$(date +%s)
rc=0
scripts/i386-system.sh boot snapshot "$root" "$out" "$job_dir/job" "$smp" || rc=$?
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
