#!/usr/bin/env bash
# The .deb (built from a clean clone) as Debian's own tools judge it: lintian
# with no error, warning or info, its architecture and the dependencies
# dpkg-shlibdeps found, the program hardened as Debian's own (hardening-check)
# and without a .comment section, the software-centre entry valid for AppStream
# (as packed, and with a screenshot address), the desktop entry valid, and the
# manual page rendering without a warning. Expects PACKAGE_DEB, APP_ID, SOURCE
# (the source folder) and WORK.
set -uo pipefail
. "$(dirname "$0")/../e2e/checks.sh"

mkdir -p "$WORK"
# lintian: every tag at error, warning or info level fails. Overrides would
# live in usr/share/lintian/overrides/vandrel, each with its reason; there are
# none.
echo "# lintian $(lintian --version | awk '{ print $2 }')"
lintian --fail-on error,warning,info --display-info "$PACKAGE_DEB" >"$WORK/lintian.txt" 2>"$WORK/lintian.err"
rc=$?
sed 's/^/    /' "$WORK/lintian.txt"
check "lintian runs to its end (exit $rc)" test "$rc" = 0 -o "$rc" = 2
check "lintian reports no error, warning or info (exit $rc)" test "$rc" = 0
check "and prints no E:, W: or I: line" test -z "$(grep -E '^[EWI]: ' "$WORK/lintian.txt")"
check "it is not told to keep quiet about anything" \
  test -z "$(dpkg-deb -c "$PACKAGE_DEB" | grep lintian/overrides)"

root=$WORK/root
rm -rf "$root" && mkdir -p "$root" && dpkg-deb -x "$PACKAGE_DEB" "$root"
metainfo=$root/usr/share/metainfo/$APP_ID.metainfo.xml
entry=$root/usr/share/applications/$APP_ID.desktop

echo "# architecture and dependencies"
# The architecture the file is named for (vandrel_VERSION_ARCH.deb).
arch=$(basename "$PACKAGE_DEB" .deb | sed 's/.*_//')
dpkg-deb --info "$PACKAGE_DEB" | grep -E '^ (Package|Version|Architecture|Depends):' | sed 's/^ /    /'
field() { dpkg-deb --field "$PACKAGE_DEB" "$1"; }
check "Architecture: $arch" test "$(field Architecture)" = "$arch"
case $arch in amd64) machine='X86-64' ;; i386) machine='Intel 80386' ;; arm64) machine='AArch64' ;; *) machine='?' ;; esac
program=$root/usr/bin/vandrel
check "the program is built for it ($machine)" bash -c 'LC_ALL=C readelf -h "$0" | grep -q "Machine: *.*$1"' "$program" "$machine"
# FLTK's packages as this release names them: Debian 13 gave the libraries
# whose interface holds a time_t a t64 suffix (its 64-bit time_t move), so a
# package built there names libfltk1.3t64, and one built on Debian 12 the old
# name (which the t64 package provides).
t64() { if dpkg-query -W -f '${Status}' "${1}t64:$arch" 2>/dev/null | grep -q 'ok installed'; then echo "${1}t64"; else echo "$1"; fi; }
libs="libc6 $(t64 libfltk1.3) $(t64 libfltk-gl1.3) libglx0 libglu1-mesa"
check "Depends names the libraries it links ($libs)" \
  bash -c 'for p in $1; do grep -qE "(^|[ ,])${p//./\\.}( |,|$)" <<<"$0" || exit 1; done' "$(field Depends)" "$libs"

echo "# hardening"
hardening-check "$program" >"$WORK/hardening.txt" 2>/dev/null
sed 's/^/    /' "$WORK/hardening.txt"
for line in "Position Independent Executable" "Stack protected" "Fortify Source functions" "Read-only relocations" \
            "Immediate binding"; do
  check "$line: yes" grep -q "^ $line: yes" "$WORK/hardening.txt"
done
check "no .comment section" bash -c '! LC_ALL=C readelf -S -W "$0" | grep -q " \.comment "' "$program"

echo "# software-centre entry"
validate() {  # validate FILE: appstreamcli's verdict, shown
  appstreamcli validate --no-net "$1" >"$WORK/appstream.txt" 2>&1
  local rc=$?
  sed 's/^/    /' "$WORK/appstream.txt"
  return $rc
}
check "appstreamcli validate --no-net passes the packed entry" validate "$metainfo"
check "its id is the desktop entry's" grep -q "<id>$APP_ID</id>" "$metainfo"
check "and it launches that entry" grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$metainfo"
# Where a publisher names the screenshot's address, the entry lists it.
cmake -DTEMPLATE="$SOURCE/packaging/vandrel.metainfo.xml.in" -DOUTPUT="$WORK/with-screenshot.xml" -DAPP_ID="$APP_ID" \
  -DSCREENSHOT_URL='https://vandrel.example/docs/screenshot.png?a=1&b=2' -P "$SOURCE/cmake/VandrelMetainfo.cmake"
check "with a screenshot address it passes too" validate "$WORK/with-screenshot.xml"
check "and lists that address" grep -q '<image>https://vandrel.example/docs/screenshot.png?a=1&amp;b=2</image>' "$WORK/with-screenshot.xml"

echo "# desktop entry"
check "desktop-file-validate is silent on it" test -z "$(desktop-file-validate "$entry" 2>&1)"

echo "# manual page"
page=$root/usr/share/man/man1/vandrel.1.gz
LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" >/dev/null 2>"$WORK/man.txt"
sed 's/^/    /' "$WORK/man.txt"
check "it renders without a warning (as lintian renders it)" test ! -s "$WORK/man.txt"
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | col -b >"$WORK/man-page.txt"
check "it names the folder the package puts the pictures in" \
  test -f "$root/usr/share/vandrel/sky.bmp" -a -n "$(grep -F /usr/share/vandrel "$WORK/man-page.txt")"

report
