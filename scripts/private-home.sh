# Sourced by the scripts that start programs in a display of their own
# (with-display.sh, with-wine.sh, with-weston.sh): those programs keep their
# settings, logs, menu entries and caches in build/home, not in the user's
# home (openbox's log, Wine's menu entries and desktop files, Mesa's shader
# cache, FLTK's settings). The caches the README names stay where they are.
if [ -z "${VANDREL_PRIVATE_HOME:-}" ]; then
  # Named before HOME moves, for whatever runs inside that makes or reads them.
  export VANDREL_I386_CACHE=${VANDREL_I386_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vandrel-i386}
  export VANDREL_MESA_CACHE=${VANDREL_MESA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vandrel-mesa}
  export PRISTINE_CACHE=${PRISTINE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vandrel-pristine}
  VANDREL_PRIVATE_HOME=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/home
  export VANDREL_PRIVATE_HOME HOME=$VANDREL_PRIVATE_HOME
  export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share \
    XDG_STATE_HOME=$HOME/.local/state XDG_CACHE_HOME=$HOME/.cache
  mkdir -p "$HOME"
fi
