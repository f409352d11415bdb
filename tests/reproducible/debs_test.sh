#!/usr/bin/env bash
# The native viewer's .debs rebuilt elsewhere: copies the sources (without
# build trees and Git data) to two folders of different names and depths,
# makes each architecture's .deb in each from nothing, as its preset does
# (tests left out), and compares the two by SHA-256. Their file times are the
# source's last commit's, as in a build from the Git checkout, so they are
# also the packages the presets make from that commit.
#   SOURCE=... WORK=... debs_test.sh [amd64|i386|arm64]...   (all three by default)
set -uo pipefail

arches=("$@")
[ ${#arches[@]} -gt 0 ] || arches=(amd64 i386 arm64)
host=$(dpkg --print-architecture)
rm -rf "${WORK:?}" && mkdir -p "$WORK"
# The copies carry no Git data: the commit's time is handed to them.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && date=$(git -C "$SOURCE" log -1 --format=%ct 2>/dev/null); then
  export SOURCE_DATE_EPOCH=$date
fi
trees=("$WORK/one/vandrel" "$WORK/second build place/deeper/src")
failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok   - $1"; else echo "FAIL - $1"; failures=$((failures + 1)); fi
}

build() {  # build TREE ARCH: that architecture's .deb in TREE/build-ARCH
  local tree=$1 arch=$2 toolchain=()
  [ "$arch" = "$host" ] || toolchain=(-DCMAKE_TOOLCHAIN_FILE="$tree/cmake/linux-$arch.cmake")
  cmake -S "$tree" -B "$tree/build-$arch" "${toolchain[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_INSTALL_PREFIX=/usr -DVANDREL_TESTS=OFF >/dev/null \
    && cmake --build "$tree/build-$arch" -j2 --target package >/dev/null
}

for tree in "${trees[@]}"; do
  mkdir -p "$tree"
  tar -C "$SOURCE" --exclude=./build --exclude=./.git -cf - . | tar -C "$tree" -xf -
  for arch in "${arches[@]}"; do
    echo "# building the $arch .deb in $tree"
    check "the build succeeds" build "$tree" "$arch"
  done
done

echo "# the two builds"
for arch in "${arches[@]}"; do
  deb=vandrel_$(sed -n 's/^project(Vandrel VERSION \([0-9.]*\) .*/\1/p' "$SOURCE/CMakeLists.txt")_$arch.deb
  one=$(sha256sum <"${trees[0]}/build-$arch/$deb" | cut -d' ' -f1)
  two=$(sha256sum <"${trees[1]}/build-$arch/$deb" | cut -d' ' -f1)
  echo "    $one  $deb (first)"
  echo "    $two  $deb (second)"
  check "$deb is the same from both builds" test -n "$one" -a "$one" = "$two"
done

if [ $failures -eq 0 ]; then
  rm -rf "${WORK:?}"
  echo "all checks passed"
  exit 0
fi
echo "$failures checks failed (builds kept in $WORK)"
exit 1
