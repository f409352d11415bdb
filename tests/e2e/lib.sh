# Shared steps of the end-to-end tests: the viewer under Wine in the display
# that scripts/with-wine.sh made, looked at through the inspector and X.
# Expects: VANDREL_EXE, INSPECTOR_EXE, TEXTURES, RENDER_FRAME, WORK (a scratch folder).

. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
. "$(dirname "${BASH_SOURCE[0]}")/pictures.sh"
. "$(dirname "${BASH_SOURCE[0]}")/opengl.sh"
. "$(dirname "${BASH_SOURCE[0]}")/windows.sh"
finish() {
  stop_inspector
  report
}

start_inspector() {
  coproc INSPECTOR { "$VANDREL_WINE" "$INSPECTOR_EXE" 2>/dev/null; }
  # Plain descriptors, since subshells do not see a coprocess's own.
  exec 7>&"${INSPECTOR[1]}" 8<&"${INSPECTOR[0]}"
}
stop_inspector() {
  if [ -n "${INSPECTOR_PID:-}" ]; then
    echo quit >&7 2>/dev/null || true
    wait "$INSPECTOR_PID" 2>/dev/null || true
  fi
}
# ask COMMAND: prints the inspector's answer lines (without the closing ".").
# It waits longer than the inspector's longest wait (60 s): an answer given
# after it stopped reading would be read as the next command's, and every
# answer after it would be off by one.
ask() {
  echo "$*" >&7
  local line
  while IFS= read -r -t 90 line <&8; do
    line=${line%$'\r'}
    [ "$line" = . ] && return 0
    printf '%s\n' "$line"
  done
  return 1
}

# start_viewer DIR: runs Vandrel.exe with DIR as its working directory.
start_viewer() {
  (cd "$1" && exec "$VANDREL_WINE" "$VANDREL_EXE" >/dev/null 2>&1) &
  VIEWER_PID=$!
  [ "$(ask wait 60 Vandrel)" = ok ] && return 0
  # A viewer without its window is of no use to the test's later steps, nor
  # to the next case, which would find its window if it came late.
  kill "$VIEWER_PID" 2>/dev/null
  return 1
}
# The client area's screen rectangle as "X Y W H".
client_geometry() {
  ask rect "$1" | awk '$1 == "client" { print $2, $3, $4 - $2, $5 - $3 }'
}
# shot FILE TITLE: the window's client area from the X screen, as PNG, once
# it has stopped changing: a loaded machine may still be drawing the frames
# of the last keys.
shot() {
  sleep "${SETTLE:-0.7}"
  local x y w h
  read -r x y w h < <(client_geometry "$2")
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$1"
  for _ in $(seq 30); do
    sleep 0.2
    import -window root -crop "${w}x${h}+${x}+${y}" +repage "$1.next.png"
    if [ "$(differing "$1" "$1.next.png")" = 0 ]; then
      rm -f "$1.next.png"
      return 0
    fi
    mv "$1.next.png" "$1"
  done
}
# matches_native NAME DIR [ANGLE_X ANGLE_Y]: shoots the viewer's client area
# to $WORK/NAME.png and compares it with a native headless render of the same
# frame (DIR's pictures, the angles given or 0 0, the same size); true when
# under 0.5% of the pixels differ by more than 8%. The count is printed.
matches_native() {
  local x y w h diff
  # The native render is never blank: wait for the viewer's first frame, which
  # a slow (emulated) machine shows well after the window.
  [ "$(ask shown 60 Vandrel)" = ok ] || echo "    $1: no frame drawn within 60 s"
  shot "$WORK/$1.png" Vandrel
  read -r x y w h < <(client_geometry Vandrel)
  # (The driver named for the Windows program's Mesa is none of OSMesa's.)
  env -u GALLIUM_DRIVER "$RENDER_FRAME" "$w" "$h" "${3:-0}" "${4:-0}" "$WORK/$1-native.ppm" "$2" &&
    convert "$WORK/$1-native.ppm" "$WORK/$1-native.png" || return 1
  diff=$(differing "$WORK/$1.png" "$WORK/$1-native.png")
  echo "    $1: $diff of $((w * h)) pixels differ from the native render by more than 8%"
  few_differ "$diff" "$((w * h))"
}

key() {  # key KEYSYM...: real X key presses to the viewer's window
  send_keys "$(window_id Vandrel 5)" "$@"
}

# about_closed [SECONDS]: waits (default 20 s) until no window has the
# caption "About OpenGL".
about_closed() {
  for _ in $(seq $(( ${1:-20} * 10 ))); do
    [ "$(ask count About OpenGL)" = "count 0" ] && return 0
    sleep 0.1
  done
  return 1
}

# about_controls: the About dialog's controls, once it is shown. The window
# can be found while its controls are still being made and filled in, and a
# read then mixes old and new; a modal dialog is shown only after that. Up to
# 60 s, which an emulated machine may need.
about_controls() {
  local controls
  for _ in $(seq 600); do
    controls=$(ask controls About OpenGL)
    echo "$controls" | grep -qx 'visible 1' && break
    sleep 0.1
  done
  printf '%s\n' "$controls"
}

# unpack_zip: PACKAGE_ZIP unpacked, as a user does, into an empty
# $WORK/unpacked; sets unpacked, and folder to the zip's folder in it.
unpack_zip() {
  unpacked=${WORK:?}/unpacked
  rm -rf "${unpacked:?}" && mkdir -p "$unpacked"
  (cd "$unpacked" && cmake -E tar xf "$PACKAGE_ZIP")
  folder=$unpacked/$(basename "$PACKAGE_ZIP" .zip)
}
# standin_beside_build_program: the build's program and the four pictures
# in a new $WORK/run (folder), with the test-only GLU32 stand-in
# (FAULT_GLU32) beside it.
standin_beside_build_program() {
  folder=${WORK:?}/run
  rm -rf "${folder:?}" && mkdir -p "$folder"
  cp "$VANDREL_EXE" "$TEXTURES"/*.bmp "$folder"/
  cp "$FAULT_GLU32" "$folder/glu32.dll"
}
# standin_beside_zip_program: the zip unpacked, its program read against the
# build's (the same code, stripped), and the test-only GLU32 stand-in
# (FAULT_GLU32) put beside it, where the program loads it from.
standin_beside_zip_program() {
  unpack_zip
  echo "# the zip's Vandrel.exe, read against the build's"
  bash "$(dirname "${BASH_SOURCE[0]}")/exe_check.sh" "$folder/Vandrel.exe" "$VANDREL_EXE" | sed 's/^/    /'
  check "it is the build's program stripped, as the zip ships it" test "${PIPESTATUS[0]}" = 0
  cp "$FAULT_GLU32" "$folder/glu32.dll"
}
