#!/usr/bin/env bash
# The wrappers that start programs in a display of their own give them a home
# under build/: run from an empty home, each wrapper, and what it starts (the
# window manager, Weston and Xwayland, Wine making a prefix), leave that
# home empty, and the command inside sees build/home.
#   home_test.sh ROOT   Expects WORK.
set -uo pipefail
root=$1
. "$(dirname "$0")/checks.sh"

wrappers=(with-display.sh with-weston.sh with-wine.sh)
# sway is installed where the viewer speaks Wayland (FLTK 1.4).
command -v sway >/dev/null && wrappers+=(with-sway.sh)
for wrapper in "${wrappers[@]}"; do
  home=${WORK:?}/home-$wrapper
  rm -rf "${home:?}" "${WORK:?}/prefix" && mkdir -p "$home"
  # Wine makes a prefix of its own here, as on its first run, when it writes
  # its menu entries and desktop files.
  : >"$WORK/inside"
  env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME -u VANDREL_PRIVATE_HOME \
    HOME="$home" VANDREL_WINEPREFIX="$WORK/prefix" "$root/scripts/$wrapper" bash -c 'echo "$HOME" >"$0"' "$WORK/inside" >"$WORK/$wrapper.out" 2>&1
  inside=$(cat "$WORK/inside")
  check "$wrapper: the command inside has build/home for its home (got '$inside')" test "$inside" = "$root/build/home" ||
    sed 's/^/    /' "$WORK/$wrapper.out"
  left=$(find "$home" -mindepth 1)
  [ -z "$left" ] || sed 's/^/    left: /' <<<"$left" | head -n 20
  check "$wrapper: the home it was started from stays empty" test -z "$left"
done
rm -rf "${WORK:?}/prefix"
report
