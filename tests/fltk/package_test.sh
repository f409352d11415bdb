#!/usr/bin/env bash
# The .deb as a Linux user gets it (built from the tree under test): its files, its dependencies, and the
# viewer unpacked into an empty root, started from its share folder as the
# desktop entry starts it, showing the textured frame and ending with 0
# through File > Exit. Then `cmake --install` into a prefix gives the same
# files. Expects PACKAGE_DEB, BUILD_DIR, APP_ID (the entry's name) and FLTK_SERIES too.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

root=${WORK:?}/root
rm -rf "${root:?}" && mkdir -p "$root"
check "$(basename "$PACKAGE_DEB") unpacks into an empty root" dpkg-deb -x "$PACKAGE_DEB" "$root"
files() { (cd "$1" && find . -type f | sort | tr '\n' ' '); }
expected="./bin/vandrel ./share/applications/$APP_ID.desktop ./share/doc/vandrel/changelog.gz \
./share/doc/vandrel/copyright ./share/icons/hicolor/64x64/apps/vandrel.png ./share/man/man1/vandrel.1.gz \
./share/metainfo/$APP_ID.metainfo.xml \
./share/vandrel/grass.bmp ./share/vandrel/rock.bmp ./share/vandrel/sky.bmp ./share/vandrel/water.bmp "
# And lintian's overrides, where the build machine's release packs them
# (when, and what they say: debian_tools_test.sh).
if [ -f "$root/usr/share/lintian/overrides/vandrel" ]; then
  expected=$(tr ' ' '\n' <<<"$expected ./share/lintian/overrides/vandrel" | grep . | sort | tr '\n' ' ')
fi
echo "# content"
check "/usr/bin/vandrel, the entry, the icon, the manual page, the software-centre entry, copyright, changelog and the four pictures, nothing else (but lintian's overrides)" \
  test "$(files "$root/usr")" = "$expected"
check "nothing outside /usr" test "$(ls "$root")" = usr
for picture in sky water rock grass; do
  check "$picture.bmp is the project's picture" cmp -s "$root/usr/share/vandrel/$picture.bmp" "$TEXTURES/$picture.bmp"
done
entry=$root/usr/share/applications/$APP_ID.desktop
check "the entry starts /usr/bin/vandrel" grep -qx 'Exec=/usr/bin/vandrel' "$entry"
check "in the pictures' folder" grep -qx 'Path=/usr/share/vandrel' "$entry"
check "with the icon" grep -qx 'Icon=vandrel' "$entry"
icon=$root/usr/share/icons/hicolor/64x64/apps/vandrel.png
check "the icon is a 64 x 64 PNG" test "$(identify -format '%m %wx%h' "$icon")" = "PNG 64x64"
check "with a picture in it" lit "$icon"
depends=$(dpkg-deb -f "$PACKAGE_DEB" Depends)
echo "    Depends: $depends"
# FLTK's packages as this release names them (Debian 13's have a t64 suffix).
t64() { if dpkg-query -W -f '${Status}' "${1}t64" 2>/dev/null | grep -q 'ok installed'; then echo "${1}t64"; else echo "$1"; fi; }
# The FLTK release it was built with (FLTK_SERIES: 1.3 or 1.4).
for lib in libc6 "$(t64 "libfltk$FLTK_SERIES")" "$(t64 "libfltk-gl$FLTK_SERIES")" libglu1-mesa; do
  check "it depends on $lib" grep -qE "(^|[ ,])${lib//./\\.}( |,|$)" <<<"$depends"
done
check "and on the GLX OpenGL (libglx0 or libgl1)" grep -qE '\blib(glx0|gl1)\b' <<<"$depends"
check "and not on OSMesa" test -z "$(grep -i osmesa <<<"$depends")"
check "dpkg-deb -I shows the dependencies" grep -q "Depends: $depends" <(dpkg-deb -I "$PACKAGE_DEB")

echo "# the unpacked viewer, started as the entry starts it"
VANDREL=$root/usr/bin/vandrel
check "the window opens" start_viewer "$root/usr/share/vandrel" || finish
read -r w h < <(size "$GL" | tr x ' ')
first_frame "$WORK/start.png"
diff=$(render_diff start "$TEXTURES")
check "it shows the textured frame of the headless render ($diff pixels differ)" few_differ "$diff" "$((w * h))"
key alt+f x
wait_viewer
check "File > Exit ends it with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0

echo "# cmake --install into a prefix"
prefix=${WORK:?}/prefix
rm -rf "${prefix:?}"
check "cmake --install puts the files in a prefix" cmake --install "$BUILD_DIR" --prefix "$prefix"
check "the same files as the package" test "$(files "$prefix")" = "$expected"
check "its entry names that prefix" grep -qx "Path=$prefix/share/vandrel" "$prefix/share/applications/$APP_ID.desktop"

finish
