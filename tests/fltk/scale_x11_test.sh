#!/usr/bin/env bash
# The native viewer on X11 at scales 1 and 2 (FLTK_SCALING_FACTOR, which FLTK
# 1.4 reads): the window is 400 x 400 units, so 400 or 800 pixels square;
# the frame is drawn at the OpenGL area's full pixel size, against a headless
# render of that size; the About window and its text grow with the scale.
# Expects VANDREL, RENDER_FRAME, TEXTURES and WORK, in a display of 2048 x 1536.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

run=${WORK:?}/textured
rm -rf "${run:?}" && mkdir -p "$run" && cp "$TEXTURES"/*.bmp "$run"/

about_size=()
for scale in 1 2; do
  export FLTK_SCALING_FACTOR=$scale
  px=$((400 * scale))
  echo "# FLTK_SCALING_FACTOR=$scale"
  check "the window opens" start_viewer "$run" || finish
  check "it is ${px}x$px pixels" test "$(size "$MAIN")" = "${px}x$px"
  read -r cw ch < <(size "$GL" | tr x ' ')
  echo "    OpenGL area ${cw}x$ch pixels"
  check "the OpenGL area is the window's full width ($px pixels)" test "$cw" = "$px"
  first_frame "$WORK/start$scale.png"
  total=$(pixels "$WORK/start$scale.png")
  diff=$(render_diff "start$scale" "$run")
  check "the frame is the headless render at ${cw}x$ch ($diff of $total pixels differ)" test $((diff * 200)) -lt "$total"
  key alt+h a
  about=$(window_id "About OpenGL")
  check "Alt+H, A opens About OpenGL" test -n "$about"
  about_size[scale]=$(size "$about")
  echo "    About window ${about_size[scale]}"
  # Its client area, at each scale.
  xdotool windowmove --sync "$about" 0 0 >/dev/null 2>&1
  sleep 0.5
  read -r ax ay < <(window_info "$about" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }')
  rm -f "$WORK/about$scale.png"
  import -window root -crop "${about_size[scale]}+$ax+$ay" +repage "$WORK/about$scale.png"
  if [ "$scale" = 2 ]; then
    read -r w1 h1 < <(tr x ' ' <<<"${about_size[1]}")
    check "About is twice its size at scale 1 (${about_size[1]})" test "${about_size[2]}" = "$((w1 * 2))x$((h1 * 2))"
    convert "$WORK/about2.png" -sample 50% -sample 200% "$WORK/about2-halved.png"
    n=$(differing "$WORK/about2.png" "$WORK/about2-halved.png")
    check "its text is drawn at the full pixel size, not enlarged ($n pixels differ)" test "$n" -gt 200
    not_enlarged About "$WORK/about2.png" "$WORK/about1.png"
  fi
  xdotool windowactivate --sync "$about" >/dev/null 2>&1
  xdotool key --delay 50 Return
  check "Enter closes it" gone "About OpenGL" 5
  key alt+f x
  wait_viewer
  check "File > Exit ends with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0
done

finish
