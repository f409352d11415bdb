#!/usr/bin/env bash
# What the build and ctest run through OSMesa outside the display wrappers
# (an OSMesa test, render_frame, and the icon's step with it) keeps Mesa's
# shader cache in the build's folder (beside the program; the icon's beside
# the icon),
# whatever the caller's HOME and XDG_CACHE_HOME: run with both at empty
# folders, they stay empty; run with no XDG_CACHE_HOME, the home the user
# database names (where Mesa goes then, not to HOME) gets nothing: its .cache
# is covered by an empty folder in a mount namespace of its own, and looked
# at after.
#   shader_cache_test.sh ROOT PROBE RENDER_FRAME [EMULATOR]   Expects WORK.
set -uo pipefail
root=$1

if [ "${1:-}" = --steps ]; then
  # --steps ROOT PROBE RENDER_FRAME EMULATOR OUT: the OSMesa steps.
  root=$2 probe=$3 render_frame=$4 emulator=$5 out=$6
  IFS=';' read -r -a runner <<<"$emulator"
  "${runner[@]}" "$probe" >"$out/probe.out" 2>&1 || { echo "    $probe failed:"; sed 's/^/    /' "$out/probe.out"; exit 1; }
  "${runner[@]}" "$render_frame" 64 64 10 -15 "$out/frame.ppm" "$root/textures" >"$out/frame.out" 2>&1 ||
    { echo "    render_frame failed:"; sed 's/^/    /' "$out/frame.out"; exit 1; }
  cmake "-DEMULATOR=$emulator" "-DRENDER_FRAME=$render_frame" "-DTEXTURES=$root/textures" -DCONVERT=convert \
    "-DOUTPUT=$out/icon.png" -DSIZES=16 -P "$root/cmake/VandrelIcon.cmake" >"$out/icon.out" 2>&1 ||
    { echo "    the icon's step failed:"; sed 's/^/    /' "$out/icon.out"; exit 1; }
  exit 0
fi
. "$root/tests/e2e/checks.sh"
steps=(bash "$0" --steps "$1" "$2" "$3" "${4:-}")
# holds DIR: Mesa wrote its cache in DIR (one file per entry and an index up
# to Mesa 23.0, one database from 23.1 on).
holds() { [ -n "$(find "$1" -type f 2>/dev/null | head -n 1)" ]; }
# (The caller's own choice of folder is not the case here.)
unset MESA_SHADER_CACHE_DIR

# empty_after DESCRIPTION DIR: DIR holds nothing.
empty_after() {
  local left
  left=$(find "$2" -mindepth 1 2>&1)
  [ -z "$left" ] || sed 's/^/    left: /' <<<"$left" | head -n 10
  check "$1 stays empty" test -z "$left"
}

rm -rf "${WORK:?}/caller" && mkdir -p "$WORK/caller/home" "$WORK/caller/cache" "$WORK/caller/out"
HOME=$WORK/caller/home XDG_CACHE_HOME=$WORK/caller/cache "${steps[@]}" "$WORK/caller/out"
check "an OSMesa test, render_frame and the icon's step, with HOME and XDG_CACHE_HOME set, run" test $? = 0
empty_after "HOME" "$WORK/caller/home"
empty_after "XDG_CACHE_HOME" "$WORK/caller/cache"
check "the test's shader cache is beside it" holds "$(dirname "$2")/mesa-shader-cache"
check "render_frame's beside it" holds "$(dirname "$3")/mesa-shader-cache"
check "the icon's is beside the icon" holds "$WORK/caller/out/mesa-shader-cache"

# Without XDG_CACHE_HOME: the real home's .cache, as Mesa finds it.
real=$(getent passwd "$(id -u)" | cut -d: -f6)
rm -rf "${WORK:?}/real" && mkdir -p "$WORK/real/home" "$WORK/real/cache" "$WORK/real/out"
if [ "$(id -u)" = 0 ]; then ns=(unshare --mount --propagation private); else
  ns=(unshare --user --map-current-user --mount --propagation private); fi
if [ ! -d "$real/.cache" ]; then
  env -u XDG_CACHE_HOME HOME="$WORK/real/home" "${steps[@]}" "$WORK/real/out"
  check "the same, with no XDG_CACHE_HOME, run" test $? = 0
  check "the real home, $real, still has no .cache" test ! -e "$real/.cache"
elif "${ns[@]}" true 2>/dev/null; then
  env -u XDG_CACHE_HOME HOME="$WORK/real/home" "${ns[@]}" \
    sh -c 'mount --bind "$0" "$1" || exit 99; shift; exec "$@"' "$WORK/real/cache" "$real/.cache" "${steps[@]}" "$WORK/real/out"
  rc=$?
  check "the same, with no XDG_CACHE_HOME and $real/.cache covered, run (exit $rc)" test $rc = 0
  empty_after "the real home's .cache, $real/.cache (covered)," "$WORK/real/cache"
  empty_after "HOME" "$WORK/real/home"
else
  echo "note: the real home's cache is not looked at: no mount namespace of its own here ($("${ns[@]}" true 2>&1 | head -n 1))"
fi
rm -rf "${WORK:?}/caller" "${WORK:?}/real"
report
