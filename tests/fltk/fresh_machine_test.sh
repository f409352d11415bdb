#!/usr/bin/env bash
# The .deb on a pristine Debian, as a user installs it: in a fresh root of
# ../shared/tools/fresh-machine.sh (beside the project), of the host's own
# release and architecture unless FM_SUITE and FM_ARCH name others,
# installed_test.sh installs it with apt-get, runs the desktop entry, and
# purges it. Skipped (exit 77) where that cannot run: no fresh-machine.sh, or
# not root. Expects PACKAGE_DEB, SOURCE, RENDER_FRAME, TEXTURES and WORK.
set -euo pipefail
skip() { echo "SKIPPED: $*"; exit 77; }
tool=$SOURCE/../shared/tools/fresh-machine.sh
[ -f "$tool" ] || skip "no fresh-machine.sh at $tool: a pristine Debian root cannot be made here"
[ "$(id -u)" = 0 ] || skip "fresh-machine.sh needs root (chroot and mounts), and this runs as $(id -un)"

# What goes into the root: the package, the test and the helpers it uses,
# and the frame the installed viewer must show (rendered here: the root has
# no headless renderer), as a git checkout since fresh-machine.sh clones it.
stage=$WORK/stage
rm -rf "$WORK" && mkdir -p "$stage/scripts" "$stage/tests/fltk" "$stage/tests/e2e"
here=$(dirname "$0")
cp "$PACKAGE_DEB" "$stage/"
cp "$SOURCE/scripts/with-display.sh" "$SOURCE/scripts/private-home.sh" "$stage/scripts/"
cp "$here/installed_test.sh" "$here/lib.sh" "$stage/tests/fltk/"
cp "$here/../e2e/checks.sh" "$here/../e2e/pictures.sh" "$here/../e2e/windows.sh" "$stage/tests/e2e/"
# The OpenGL area at the window's first size: 400 wide, 400 less the 25-pixel menu bar.
"$RENDER_FRAME" 400 375 0 0 "$WORK/frame.ppm" "$TEXTURES"
convert "$WORK/frame.ppm" "$stage/frame.png"
git -C "$stage" init -q
git -C "$stage" add -A
git -C "$stage" -c user.name=test -c user.email=test@localhost commit -qm stage

# Roots go in /var/tmp: debootstrap refuses a file system mounted nodev, as
# /tmp often is (a tmpfs; in a fresh-machine root itself, always).
export FM_TMPDIR=${FM_TMPDIR:-/var/tmp}
bash "$tool" run "$stage" 'bash tests/fltk/installed_test.sh'
