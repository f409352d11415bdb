#!/usr/bin/env bash
# The viewer as a user meets it: its window and menus, the picture against a
# headless render of the same frame, the arrow keys, the About dialog, and
# both ways out with exit code 0.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

run=${WORK:?}/textured
rm -rf "${run:?}" && mkdir -p "$run" && cp "$TEXTURES"/*.bmp "$run"/
opengl_ready "$run" || finish
start_inspector
print_pixel_format "$run"

echo "# window and menu"
check "the window opens" start_viewer "$run" || finish
check "outer rectangle is (50, 50, 450, 450)" test "$(ask rect Vandrel | grep ^window)" = "window 50 50 450 450"
check "the window has its menu bar" test "$(ask menu Vandrel)" = "menu present"
exe_path="Z:$(tr / '\\\\' <<<"$VANDREL_EXE")"
menu=$(ask menutemplate 101 "$exe_path")
echo "$menu" | sed 's/^/    /'
check "menu 101: File > Exit (40001), Help > About (40002), flags as built" test "$(echo "$menu" | tr '\n' '|')" = "menu version=0 headersize=0|item flags=0x0010 &File|  item flags=0x0080 id=40001 E&xit|item flags=0x0090 &Help|  item flags=0x0080 id=40002 &About|"
read -r _ _ cw ch < <(client_geometry Vandrel)
echo "    client area ${cw}x${ch}"

echo "# the picture"
check "the window shows the same frame as the native render (under 0.5% of pixels differ)" matches_native start "$run"
check "the picture is not blank" lit "$WORK/start.png"

echo "# arrow keys"
key Right
shot "$WORK/right.png" Vandrel
check "Right turns the picture" test "$(differing "$WORK/start.png" "$WORK/right.png")" -gt 500
key $(printf 'Right %.0s' $(seq 71))
shot "$WORK/turned.png" Vandrel
check "72 presses of Right come back to the first picture" test "$(differing "$WORK/start.png" "$WORK/turned.png")" -eq 0
key Up Down
shot "$WORK/updown.png" Vandrel
check "Up then Down comes back too" test "$(differing "$WORK/start.png" "$WORK/updown.png")" -eq 0
key a
check "the window still answers" ask ping Vandrel

echo "# About dialog"
ask template 102 "$exe_path" > "$WORK/about_template.txt"
check "dialog 102 as built: style, size, font and the 22 controls in order" diff -u "$(dirname "$0")/about_template.txt" "$WORK/about_template.txt"
key alt+h a
check "Alt+H, A opens About OpenGL" test "$(ask wait 20 About OpenGL)" = ok
controls=$(about_controls)
echo "$controls" | sed 's/^/    /'
renderer=$(echo "$controls" | awk '$1 == "control" && $2 == 1001' | cut -d' ' -f9-)
check "renderer line names this test's OpenGL, $(renderer_label) ($renderer)" the_renderer_is_expected "$renderer"
vendor=$(echo "$controls" | awk '$1 == "control" && $2 == 1000' | cut -d' ' -f9-)
check "vendor line shows the vendor of this test's Mesa, $(expected_vendor) ($vendor)" grep -qE "$(expected_vendor)" <<<"$vendor"
version=$(echo "$controls" | awk '$1 == "control" && $2 == 1002' | cut -d' ' -f9-)
check "version line reads OpenGL $(expected_version) ($version)" \
  bash -c '[[ $1 == "$2"[\ .]* ]]' _ "$version" "$(expected_version)"
check "first error line is GLU's text for no error" test "$(echo "$controls" | awk '$1 == "control" && $2 == 1007' | cut -d' ' -f9-)" = "no error"
check "22 controls" test "$(echo "$controls" | grep -c '^control')" -eq 22
ask move 600 300 About OpenGL >/dev/null
shot "$WORK/uncovered.png" Vandrel
check "the main window repaints while the dialog is open" test "$(differing "$WORK/start.png" "$WORK/uncovered.png")" -eq 0
xdotool key --delay 50 Escape
sleep 0.5
check "Esc leaves the dialog open" test "$(ask wait 0 About OpenGL)" = ok
xdotool key --delay 50 Return
sleep 0.5
check "Enter closes it" test "$(ask wait 0 About OpenGL)" = timeout
key alt+h a
check "Alt+H, A opens it again" test "$(ask wait 20 About OpenGL)" = ok
xdotool key --delay 50 space
check "Space closes it: the dialog manager gave OK the keyboard focus" about_closed 5

echo "# File > Exit"
key alt+f x
wait_viewer
check "File > Exit ends with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0

echo "# close request"
check "the window opens again" start_viewer "$run"
ask close Vandrel >/dev/null
wait_viewer
check "a close request ends with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0

echo "# a picture missing"
rm "$run/water.bmp"
check "the window opens without water.bmp" start_viewer "$run"
ask shown 60 Vandrel >/dev/null
shot "$WORK/missing.png" Vandrel
check "and draws" lit "$WORK/missing.png"
key alt+f x
wait_viewer
check "and exits with code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0

finish
