#!/usr/bin/env bash
# Takes a picture of the running viewer for the README: the window under Wine
# in a private display, after a few turns of the arrow keys.
#   scripts/screenshot.sh [OUT.png]   (default docs/screenshot.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/docs/screenshot.png}")
scripts_dir=$root/scripts
build=build/$("$scripts_dir/windows-preset.sh")
mkdir -p "$(dirname "$out")" "$root/run"
cp "$root"/textures/*.bmp "$root/run/"
export VANDREL_EXE=$root/$build/win32/Vandrel.exe INSPECTOR_EXE=$root/$build/tools/inspector/inspector.exe
export WORK=$root/build/screenshot OUT=$out RUN_DIR=$root/run
"$scripts_dir/with-wine.sh" bash -c '
  . "'"$root"'/tests/e2e/lib.sh"
  start_inspector
  start_viewer "$RUN_DIR"
  # Posted key-downs: 25 degrees left, then 30 degrees up.
  for _ in 1 2 3 4 5; do ask key 0x25 Vandrel >/dev/null; done
  for _ in 1 2 3 4 5 6; do ask key 0x26 Vandrel >/dev/null; done
  sleep 1
  read -r l t r b < <(ask rect Vandrel | awk "\$1 == \"window\" { print \$2, \$3, \$4, \$5 }")
  import -window root -crop "$((r - l))x$((b - t))+$l+$t" +repage "$OUT"
  ask close Vandrel >/dev/null
  wait_viewer
  stop_inspector
  echo "screenshot: $OUT"'
