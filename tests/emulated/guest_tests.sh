#!/bin/bash
# Runs in the emulated i386 system, booted by scripts/test-i686-emulated.sh,
# in the clone shared read-only at the same path as on the host: the mingw
# preset's Wine tests under 32-bit Wine, CTest's arguments read from
# build/emulated/ctest-args (NUL-separated), and what they leave back to
# $VANDREL_OUT/mingw. Exits with CTest's exit status.
set -euo pipefail
trap 'echo "job: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
cd "$(dirname "$0")/../.."
args=()
mapfile -d '' -t args <build/emulated/ctest-args
# The guest's own native tools: render_frame built for i386.
mount --bind build/i386/tools build/native/tools
export VANDREL_WINEARCH=win32 VANDREL_WINEPREFIX=/var/lib/vandrel/wineprefix
# The wrappers' private home is the guest's own: the clone's build/ is
# read-only here, and the guest's disk is thrown away after the boot.
export VANDREL_PRIVATE_HOME=$HOME
# The build tree on the guest's own disk at the same path: the tests write
# there, and programs mapped from 9p by Wine get pages of zeros past the
# first (a GoogleTest program faults at start), the same bytes copied run.
# (The host's Wine prefixes stay there: the tests' own are made below.)
mkdir -p /var/tmp/mingw
tar -C build/mingw --exclude=./wine-slots --exclude='./tests/e2e/wineprefix-*' -cf - . | tar -C /var/tmp/mingw -xf -
mount --bind /var/tmp/mingw build/mingw
# The e2e tests run side by side, one per processor, each in the prefix of
# its CTest slot (tests/e2e/wine_slot.sh), and the depth test in one of its
# own: copies of the image's prefix (wineboot takes well over a minute
# here), made before any Wine runs in it.
slots=$(nproc)
printf '{ "version": { "major": 1, "minor": 0 }, "local": [ { "wine": [ %s ] } ] }\n' \
  "$(seq 0 $((slots - 1)) | sed 's/.*/{ "id": "&", "slots": 1 }/' | paste -sd, -)" >build/mingw/wine-slots.json
for prefix in $(seq -f build/mingw/wine-slots/%g 0 $((slots - 1))) build/mingw/tests/e2e/wineprefix-depths; do
  mkdir -p "$(dirname "$prefix")"
  cp -a "$VANDREL_WINEPREFIX" "$prefix"
done
rc=0
scripts/with-wine.sh ctest --preset mingw -j "$slots" -L wine -FS package_zip "${args[@]}" || rc=$?
umount build/mingw build/native/tools
# Back to the host: CTest's record, and each test's folder with the pictures
# a failing test keeps (Wine prefixes aside: the depth test keeps one of
# 600 MB, which took minutes over 9p).
mkdir -p "$VANDREL_OUT/mingw"
cp -R /var/tmp/mingw/Testing "$VANDREL_OUT/mingw/"
cd /var/tmp/mingw
find tests \( -path '*/prefix' -o -name 'wineprefix-*' \) -prune -o -newer /var/lib/vandrel -type f -print | cpio -pdm --quiet "$VANDREL_OUT/mingw"
exit $rc
