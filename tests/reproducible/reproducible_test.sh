#!/usr/bin/env bash
# Copies the sources (without build trees and Git data) to two folders of
# different names and depths, builds in each, from nothing, the native
# programs, the 32-bit Windows program (the product) and its packages, and
# compares the SHA-256 of each pair.
# Expects: SOURCE (the source tree), WORK (a scratch folder), VERSION.
set -uo pipefail

rm -rf "${WORK:?}" && mkdir -p "$WORK"
trees=("$WORK/one/vandrel" "$WORK/second build place/deeper/src")
failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok   - $1"; else echo "FAIL - $1"; failures=$((failures + 1)); fi
}

build() {  # build TREE: the native programs, the product and its packages, in TREE/build-*
  local tree=$1
  mkdir -p "$tree"
  tar -C "$SOURCE" --exclude=./build --exclude=./.git -cf - . | tar -C "$tree" -xf -
  cmake -S "$tree" -B "$tree/build-native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANDREL_TESTS=OFF >/dev/null \
    && cmake --build "$tree/build-native" -j2 --target render_frame texgen >/dev/null \
    && cmake -S "$tree" -B "$tree/build-windows" -DCMAKE_TOOLCHAIN_FILE="$tree/cmake/mingw-i686.cmake" \
             -DCMAKE_BUILD_TYPE=Release -DVANDREL_TESTS=OFF -DVANDREL_NATIVE_TOOLS="$tree/build-native/tools" >/dev/null \
    && cmake --build "$tree/build-windows" -j2 --target package >/dev/null
}

for tree in "${trees[@]}"; do
  echo "# building in $tree"
  check "the build succeeds" build "$tree"
done

echo "# the two builds"
for program in build-windows/win32/Vandrel.exe build-native/tools/render_frame/render_frame \
               build-native/tools/texgen/texgen build-windows/Vandrel-$VERSION-win32.zip \
               build-windows/Vandrel-$VERSION-win32.exe build-windows/SHA256SUMS; do
  one=$(sha256sum <"${trees[0]}/$program" | cut -d' ' -f1)
  two=$(sha256sum <"${trees[1]}/$program" | cut -d' ' -f1)
  echo "    $one  $program (first)"
  echo "    $two  $program (second)"
  check "$(basename "$program") is the same from both builds" test -n "$one" -a "$one" = "$two"
done
check "Vandrel.exe is the 32-bit product" \
  bash -c 'file "$0" | grep -qE "PE32 executable .*\(GUI\),? Intel (80386|i386)"' "${trees[0]}/build-windows/win32/Vandrel.exe"

if [ $failures -eq 0 ]; then
  rm -rf "${WORK:?}"
  echo "all checks passed"
  exit 0
fi
echo "$failures checks failed (builds kept in $WORK)"
exit 1
