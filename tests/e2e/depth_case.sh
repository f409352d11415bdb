#!/usr/bin/env bash
# One display depth on one OpenGL (depth_test.sh runs each in its own
# display): what the OpenGL gives for the program's descriptor, whether the
# program then draws, its window and menus, its About dialog, and File > Exit
# with code 0. VANDREL_DISPLAY_DEPTH: 16 or 8 (PseudoColor); VANDREL_OPENGL:
# builtin, mesa or zink (opengl.sh).
set -uo pipefail
. "$(dirname "$0")/lib.sh"
depth=${VANDREL_DISPLAY_DEPTH:?}
gl=${VANDREL_OPENGL:-builtin}

run=${WORK:?}/run
rm -rf "${run:?}" && mkdir -p "$run" && cp "$TEXTURES"/*.bmp "$run"/
opengl_ready "$run" || finish
start_inspector
visual=$(xdpyinfo | awk '/default visual id/ { v = $4 } $1 == "visual" && $2 == "id:" && $3 == v { getline; print $2; exit }')
echo "# a $depth-bit display ($visual visual), $gl OpenGL"
print_pixel_format "$run"

check "the window opens" start_viewer "$run" || finish
check "the window has its menu bar" test "$(ask menu Vandrel)" = "menu present"

# glu32's answers for the error lines that a dialog may show here.
glu_errors="no error|invalid enum|invalid value|invalid operation|stack overflow|stack underflow|out of memory"
if [ "$depth" = 8 ] && [ "$gl" = builtin ]; then
  # Wine finds no GL visual on a PseudoColor display: no format, so no
  # context, and nothing is drawn; the program still runs.
  echo "# no context"
  check "Wine's builtin gives no pixel format here ($PIXEL_FORMAT)" grep -q '^format none' <<<"$PIXEL_FORMAT"
else
  echo "# the frame"
  check "a pixel format is given ($PIXEL_FORMAT)" grep -q '^format [1-9]' <<<"$PIXEL_FORMAT"
  # No OpenGL here asks for a palette; one that did would make the program
  # build and realize one, and answer the palette-focus message with its
  # realization instead.
  check "it asks for no palette" grep -q 'palette 0$' <<<"$PIXEL_FORMAT"
  check "the program built none: it answers WM_QUERYNEWPALETTE with 0" \
    test "$(ask send 0x030F 0 Vandrel)" = "result 0"
  if [ "$depth" = 16 ] && [ "$gl" = zink ]; then
    # Zink presents through a Vulkan swap chain, which Wine makes on the X
    # window and lavapipe presents to X; on a 16-bit visual its frames
    # reach the screen black (docs/windows.md). The program draws and
    # presents all the same: the rest of this case holds.
    sleep 3
    shot "$WORK/start.png" Vandrel
    unlit() { [ -s "$1" ] && ! lit "$1"; }
    check "the window stays black: zink's presented frames do not reach a 16-bit screen" unlit "$WORK/start.png"
  elif [ "$depth" = 16 ]; then
    check "the textured frame of a native render (in high colour)" matches_native start "$run"
  else
    # GDI maps each pixel of the frame to a colour of the display's palette
    # on its way to the screen. The native render of the same frame, put on
    # the screen through GDI by the inspector, is mapped the same way.
    ask shown 60 Vandrel >/dev/null
    shot "$WORK/start.png" Vandrel
    check "the frame is drawn" lit "$WORK/start.png"
    read -r _ _ w h < <(client_geometry Vandrel)
    "$RENDER_FRAME" "$w" "$h" 0 0 "$WORK/native.ppm" "$run" &&
      convert "$WORK/native.ppm" -type TrueColor "BMP3:$WORK/native.bmp"
    ask picture "Z:$(tr / '\\' <<<"$WORK/native.bmp")" >/dev/null
    shot "$WORK/native-gdi.png" "inspector picture"
    diff=$(differing "$WORK/start.png" "$WORK/native-gdi.png")
    echo "    $diff of $((w * h)) pixels differ from the native render put on the screen through GDI"
    check "it is the native render through GDI's colour mapping (under 0.5% of pixels differ)" \
      test $((diff * 200)) -lt $((w * h))
  fi
  if [ "$gl" != zink ]; then
    key Right
    shot "$WORK/right.png" Vandrel
    check "Right turns the picture" test "$(differing "$WORK/start.png" "$WORK/right.png")" -gt 500
  fi
fi

echo "# About dialog"
key alt+h a
check "Alt+H, A opens About OpenGL" test "$(ask wait 20 About OpenGL)" = ok
controls=$(about_controls)
line() { echo "$controls" | awk -v id="$1" '$1 == "control" && $2 == id' | cut -d' ' -f9-; }
for id in 1001 1005 1007 1008 1009 1010 1011 1012; do echo "    $id: $(line $id)"; done
check "GLU's version line is filled in ($(line 1005))" test -n "$(line 1005)"
if [ "$depth" = 8 ] && [ "$gl" = builtin ]; then
  check "the OpenGL lines are empty: no context is current" test -z "$(line 1000)$(line 1001)$(line 1002)"
  # What glGetError answers with no context is the OpenGL's own: each line
  # read is one of GLU's error texts, up to the no-error line or six lines.
  errors=$(for id in 1007 1008 1009 1010 1011 1012; do line $id; done | sed '/^$/d')
  check "the error lines are GLU's texts, ending at 'no error' or after six" \
    bash -c '[ -n "$1" ] && ! grep -vxE "$2" <<<"$1" >/dev/null &&
      { [ "$(wc -l <<<"$1")" = 6 ] || [ "$(tail -n 1 <<<"$1")" = "no error" ]; }' _ "$errors" "$glu_errors"
else
  check "the renderer line names this test's OpenGL, $(renderer_label) ($(line 1001))" \
    the_renderer_is_expected "$(line 1001)"
  check "the first error line is GLU's text for no error" test "$(line 1007)" = "no error"
fi
xdotool key --delay 50 Return
check "Enter closes it" about_closed

echo "# File > Exit"
key alt+f x
wait_viewer
check "File > Exit ends with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0

finish
