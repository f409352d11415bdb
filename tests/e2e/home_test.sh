#!/usr/bin/env bash
# The wrappers that start programs in a display of their own give them a home
# under build/: run from an empty home and empty XDG folders of the caller's
# (configuration, data, state, cache, runtime), each wrapper, and what it
# starts (the window manager, Weston and Xwayland, sway, Wine making a prefix,
# Mesa's shader cache), leave all of them empty, and the command inside sees
# build/home.
#   home_test.sh ROOT   Expects RENDER_FRAME, TEXTURES and WORK.
set -uo pipefail
root=$1
. "$(dirname "$0")/checks.sh"

wrappers=(with-display.sh with-weston.sh with-wine.sh)
# sway is installed where the viewer speaks Wayland (FLTK 1.4).
command -v sway >/dev/null && wrappers+=(with-sway.sh)
for wrapper in "${wrappers[@]}"; do
  home=${WORK:?}/home-$wrapper xdg=${WORK:?}/xdg-$wrapper
  rm -rf "${home:?}" "${xdg:?}" "${WORK:?}/prefix" && mkdir -p "$home" "$xdg"/{config,data,state,cache} && mkdir -m 700 "$xdg/runtime"
  # Wine makes a prefix of its own here, as on its first run, when it writes
  # its menu entries and desktop files. The command draws a frame with Mesa,
  # which keeps its shader cache in XDG_CACHE_HOME.
  : >"$WORK/inside"
  rm -f "$WORK/frame.ppm"
  env -u VANDREL_PRIVATE_HOME XDG_CONFIG_HOME="$xdg/config" XDG_DATA_HOME="$xdg/data" XDG_STATE_HOME="$xdg/state" \
    XDG_CACHE_HOME="$xdg/cache" XDG_RUNTIME_DIR="$xdg/runtime" HOME="$home" VANDREL_WINEPREFIX="$WORK/prefix" \
    "$root/scripts/$wrapper" bash -c 'echo "$HOME" >"$0" && "$1" 64 64 0 0 "$2" "$3"' "$WORK/inside" "$RENDER_FRAME" "$WORK/frame.ppm" "$TEXTURES" \
    >"$WORK/$wrapper.out" 2>&1
  inside=$(cat "$WORK/inside")
  check "$wrapper: the command inside has build/home for its home (got '$inside')" test "$inside" = "$root/build/home" ||
    sed 's/^/    /' "$WORK/$wrapper.out"
  check "$wrapper: the command inside draws its frame" test -s "$WORK/frame.ppm"
  left=$(find "$home" -mindepth 1)
  [ -z "$left" ] || sed 's/^/    left: /' <<<"$left" | head -n 20
  check "$wrapper: the home it was started from stays empty" test -z "$left"
  left=$(find "$xdg" -mindepth 2)
  [ -z "$left" ] || sed 's/^/    left: /' <<<"$left" | head -n 20
  check "$wrapper: the XDG folders it was started with stay empty" test -z "$left"
done
rm -rf "${WORK:?}/prefix" "${WORK:?}/frame.ppm"
report
