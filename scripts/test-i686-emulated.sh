#!/usr/bin/env bash
# The Windows tests on the shipped i686 build (preset mingw) under 32-bit Wine,
# for machines whose kernel runs no 32-bit code: inside a Debian 12 i386
# system run by qemu-system-i386 (scripts/i386-system.sh, made once and
# cached). The Wine tests run in the guest, the e2e ones that need no Wine
# (the zip's package target, exe_check_test) here.
#   scripts/test-i686-emulated.sh [--built] [CTEST ARGS...]    e.g. -R viewer_e2e
# --built: scripts/test.sh has installed, built and run the host's part
# already; only the guest's run is left.
# The clone is shared with the guest at its own path (9p), so the tests
# write where they do on any machine: each test's output in
# build/mingw/Testing/Temporary/LastTest.log, the pictures a failing test
# keeps under build/mingw/tests/e2e/NAME; the guest's whole output in
# build/emulated/job.log. Exits with the tests' exit status.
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

if [ $built = 0 ]; then
  say "the e2e tests that need no Wine, here"
  # The zip whatever the filter: the guest's tests unpack it and do not make
  # it again, and a filter such as -R fault_e2e leaves package_zip out.
  ctest --preset mingw -R '^package_zip$'
  ctest --preset mingw -L e2e -LE wine -E '^package_zip$' "$@"
fi

t=$(date +%s)
scripts/i386-system.sh build
made=$(( $(date +%s) - t ))

job_dir=$root/build/emulated
mkdir -p "$job_dir"
cat >"$job_dir/job" <<EOF
#!/bin/bash
# Runs in the guest, in this clone shared at the same path.
cd '$root'
# The guest's own native tools: render_frame built for i386.
mount --bind build/i386/tools build/native/tools
export VANDREL_WINEARCH=win32 VANDREL_WINEPREFIX=/var/lib/vandrel/wineprefix
# The build tree on the guest's own disk at the same path: programs mapped
# from 9p by Wine get pages of zeros past the first (a GoogleTest program
# faults at start), the same bytes copied run.
mkdir -p /var/tmp/mingw && cp -a build/mingw/. /var/tmp/mingw/ && mount --bind /var/tmp/mingw build/mingw
scripts/with-wine.sh ctest --preset mingw -L wine -FS package_zip $(printf '%q ' "$@")
rc=\$?
umount build/mingw build/native/tools
# Back to the host: CTest's record, and each test's folder with the pictures
# a failing test keeps (Wine prefixes aside).
cp -a /var/tmp/mingw/Testing/. build/mingw/Testing/
(cd /var/tmp/mingw && find tests -path '*/prefix' -prune -o -newer /var/lib/vandrel -type f -print | cpio -pdm --quiet '$root/build/mingw' 2>/dev/null)
exit \$rc
EOF
chmod 755 "$job_dir/job"

say "booting the i386 system (qemu-system-i386, TCG, -smp $smp); the tests' output follows"
t=$(date +%s)
rc=0
scripts/i386-system.sh boot snapshot "$root" "$job_dir/job" "$smp" || rc=$?
read -r _ start end <"$job_dir/job.status" || true
say "exit status $rc; $(( $(date +%s) - t ))s in all (image: ${made}s), the job ${start:-?}..${end:-?}s of guest uptime"
cp -f build/mingw/Testing/Temporary/LastTest.log "$job_dir/LastTest.log" 2>/dev/null || true
exit $rc
