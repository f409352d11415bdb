#!/usr/bin/env bash
# The .deb on a pristine Debian, as a user installs it: in a new root of
# scripts/pristine-root.sh, of the host's own release and architecture unless
# PRISTINE_SUITE and PRISTINE_ARCH name others, installed_test.sh installs it
# with apt-get, runs the desktop entry, and purges it. Skipped (exit 77),
# with the reason, where no such root can run (not root, say). Expects
# PACKAGE_DEB, SOURCE, RENDER_FRAME, TEXTURES and WORK.
set -euo pipefail
why=$("$SOURCE/scripts/pristine-root.sh" can-run) || { echo "SKIPPED: $why"; exit 77; }

# What goes into the root: the package, the test and the helpers it uses,
# and the frames the installed viewer must show (rendered here: the root has
# no headless renderer), as a git checkout since pristine-root.sh clones it.
stage=$WORK/stage
rm -rf "${WORK:?}" && mkdir -p "$stage/scripts" "$stage/tests/fltk" "$stage/tests/e2e"
here=$(dirname "$0")
cp "$PACKAGE_DEB" "$stage/"
cp "$SOURCE/scripts/with-display.sh" "$SOURCE/scripts/private-home.sh" "$SOURCE/scripts/process-groups.sh" "$stage/scripts/"
cp "$here/installed_test.sh" "$here/lib.sh" "$stage/tests/fltk/"
cp "$here/../e2e/checks.sh" "$here/../e2e/pictures.sh" "$here/../e2e/windows.sh" "$stage/tests/e2e/"
# The OpenGL area at the window's first size: 400 wide, 400 less the 25-pixel menu bar.
# And after one Right, 5 degrees on.
"$RENDER_FRAME" 400 375 0 0 "$WORK/frame.ppm" "$TEXTURES"
convert "$WORK/frame.ppm" "$stage/frame.png"
"$RENDER_FRAME" 400 375 0 5 "$WORK/frame-right.ppm" "$TEXTURES"
convert "$WORK/frame-right.ppm" "$stage/frame-right.png"
git -C "$stage" init -q
git -C "$stage" add -A
git -C "$stage" -c user.name=test -c user.email=test@localhost commit -qm stage

# exec: a signal to this test reaches the script that stops the root.
exec "$SOURCE/scripts/pristine-root.sh" run "$stage" 'bash tests/fltk/installed_test.sh'
