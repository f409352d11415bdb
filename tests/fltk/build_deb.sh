#!/usr/bin/env bash
# Builds the .deb as a packager would: from a clean clone of the source's
# committed HEAD, nothing taken from the working tree's builds. Where the
# source is not a git checkout, its own build tree's package target is used.
#   build_deb.sh SOURCE_DIR BUILD_DIR OUT_DIR   (the package lands in OUT_DIR/build)
set -euo pipefail
source_dir=$1 build_dir=$2 out=$3
rm -rf "$out" && mkdir -p "$out"
if git -C "$source_dir" rev-parse --verify -q HEAD >/dev/null; then
  echo "clean clone of $(git -C "$source_dir" rev-parse --short HEAD)"
  git clone -q --no-hardlinks "$source_dir" "$out/source"
  # Under /usr, as Debian's packages are: the viewer has its data folder compiled in.
  cmake -S "$out/source" -B "$out/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DVANDREL_TESTS=OFF >/dev/null
  cmake --build "$out/build" -j2 --target package
else
  echo "not a git checkout: packaging the build tree"
  cmake --build "$build_dir" --target package
  ln -s "$build_dir" "$out/build"
fi
