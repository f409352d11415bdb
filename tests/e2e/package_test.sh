#!/usr/bin/env bash
# The zip as a user takes it: unpacked into an empty folder, it holds the
# program, its four pictures, the README and the licence; the program is the
# build's, stripped, and asks nothing of Windows or the processor beyond its
# floor (exe_check.sh); taken out of the zip it shows the textured frame and
# exits with code 0 through File > Exit, on the test's OpenGL (opengl.sh).
set -uo pipefail
. "$(dirname "$0")/lib.sh"

unpack_zip

echo "# content of $(basename "$PACKAGE_ZIP")"
check "one folder named after the zip" test "$(ls "$unpacked")" = "$(basename "$folder")"
check "Vandrel.exe, README.txt, LICENSE.txt and the four pictures, nothing else" \
  test "$(ls "$folder" | sort | tr '\n' ' ')" = "LICENSE.txt README.txt Vandrel.exe grass.bmp rock.bmp sky.bmp water.bmp "
check "LICENSE.txt is the project's licence" cmp -s "$folder/LICENSE.txt" "$TEXTURES/../LICENSE"
for picture in sky water rock grass; do
  check "$picture.bmp is the project's picture" cmp -s "$folder/$picture.bmp" "$TEXTURES/$picture.bmp"
done

echo "# the zip's Vandrel.exe, read against the build's"
bash "$(dirname "$0")/exe_check.sh" "$folder/Vandrel.exe" "$VANDREL_EXE" | sed 's/^/    /'
check "it is the build's program stripped, asking nothing beyond its Windows and processor" test "${PIPESTATUS[0]}" = 0

echo "# the program from the zip"
VANDREL_EXE=$folder/Vandrel.exe
opengl_ready "$folder" || finish
start_inspector
print_pixel_format "$folder"
check "the window opens" start_viewer "$folder" || finish
check "it shows the textured frame of a native render" matches_native start "$folder"
renderer=$(about_renderer)
check "About's renderer line names this test's OpenGL, $(renderer_label) ($renderer)" the_renderer_is_expected "$renderer"
key alt+f x
wait_viewer
check "File > Exit ends it with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0

finish
