#!/usr/bin/env bash
# Where the viewer reads its pictures: started in a folder holding none of the
# four, it moves to its data folder; a folder holding any of them is kept, so
# a user's own pictures win. VANDREL is the viewer built with DATA_FOLDER as
# its data folder; each case starts it, checks the folder it runs in and its
# picture against a headless render of that folder, and ends it with File > Exit.
set -uo pipefail
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../e2e/bmp_writer.sh"

rm -rf "${DATA_FOLDER:?}" && mkdir -p "$DATA_FOLDER" && cp "$TEXTURES"/*.bmp "$DATA_FOLDER"/

# run_case NAME DIR EXPECTED: the viewer started in DIR runs in EXPECTED and
# shows what a headless render of EXPECTED shows.
run_case() {
  echo "# $1"
  if ! check "$1: the window opens" start_viewer "$2"; then return; fi
  local cwd w h diff
  cwd=$(readlink "/proc/$VIEWER_PID/cwd")
  check "$1: it runs in $3 (runs in $cwd)" test "$cwd" = "$(realpath "$3")"
  shot "$WORK/$1.png"
  read -r w h < <(size "$GL" | tr x ' ')
  diff=$(render_diff "$1" "$3")
  check "$1: it shows the headless render of that folder ($diff pixels differ)" few_differ "$diff" "$((w * h))"
  key alt+f x
  wait_viewer
  check "$1: File > Exit ends with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0
}

empty=${WORK:?}/empty
rm -rf "${empty:?}" && mkdir -p "$empty"
run_case "no pictures: the data folder" "$empty" "$DATA_FOLDER"

# One picture of the user's own (a plain grey one) is enough to keep the
# folder: the others are then missing there, as they would be anywhere.
for name in sky water grass rock; do
  case_dir=${WORK:?}/only-$name
  rm -rf "${case_dir:?}" && mkdir -p "$case_dir"
  good_bmp "$case_dir/$name.bmp"
  run_case "only $name.bmp: kept" "$case_dir" "$case_dir"
done

case_dir=${WORK:?}/folder-named-sky
rm -rf "${case_dir:?}" && mkdir -p "$case_dir/sky.bmp"
run_case "a folder named sky.bmp: kept" "$case_dir" "$case_dir"

rm -rf "${DATA_FOLDER:?}"
run_case "no pictures and no data folder: stays" "$empty" "$empty"

finish
