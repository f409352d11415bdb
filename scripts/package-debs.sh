#!/usr/bin/env bash
# Makes the native viewer's .deb for each architecture, amd64 natively and
# i386 and arm64 with Debian's cross compilers (presets native, i386, arm64),
# and judges each with Debian's tools (tests/fltk/debian_tools_test.sh:
# lintian with no error, warning or info, hardening-check, architecture and
# dependencies). The packages land in build/PRESET/vandrel_VERSION_ARCH.deb.
#   scripts/package-debs.sh [amd64|i386|arm64]...   (all three by default)
set -euo pipefail
# Builds use every processor (the presets name no number of jobs).
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh test

arches=("$@")
[ ${#arches[@]} -gt 0 ] || arches=(amd64 i386 arm64)
host=$(dpkg --print-architecture)
app_id=$(sed -n 's/^set(VANDREL_APP_ID \([^ )]*\))$/\1/p' cmake/PackagingDeb.cmake)
failed=()
made=()
for arch in "${arches[@]}"; do
  case $arch in
    "$host") preset=native ;;
    i386 | arm64) preset=$arch ;;
    *) echo "no preset for $arch" >&2; exit 2 ;;
  esac
  printf '\n=== %s (preset %s) ===\n' "$arch" "$preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target package
  deb=$(ls "$root"/build/"$preset"/vandrel_*_"$arch".deb)
  made+=("$deb")
  PACKAGE_DEB=$deb APP_ID=$app_id SOURCE=$root WORK=$root/build/$preset/debian-tools \
    bash tests/fltk/debian_tools_test.sh || failed+=("$arch")
done
printf '\n'
sha256sum "${made[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "Debian's tools refused: ${failed[*]}" >&2
  exit 1
fi
