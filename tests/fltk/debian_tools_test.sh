#!/usr/bin/env bash
# The .deb (built from a clean clone) as Debian's own tools judge it: lintian
# with no error and no warning, the software-centre entry valid for AppStream
# (as packed, and with a screenshot address), the desktop entry valid, and the
# manual page rendering without a warning. Expects PACKAGE_DEB, APP_ID, SOURCE
# (the source folder) and WORK.
set -uo pipefail
. "$(dirname "$0")/../e2e/checks.sh"

# lintian: every tag at error or warning level fails. Overrides would live in
# usr/share/lintian/overrides/vandrel, each with its reason; there are none.
echo "# lintian $(lintian --version | awk '{ print $2 }')"
lintian --fail-on error,warning --display-info "$PACKAGE_DEB" >"$WORK/lintian.txt" 2>"$WORK/lintian.err"
rc=$?
sed 's/^/    /' "$WORK/lintian.txt"
check "lintian runs to its end (exit $rc)" test "$rc" = 0 -o "$rc" = 2
check "lintian reports no error and no warning (exit $rc)" test "$rc" = 0
check "and prints no E: or W: line" test -z "$(grep -E '^[EW]: ' "$WORK/lintian.txt")"
check "it is not told to keep quiet about anything" \
  test -z "$(dpkg-deb -c "$PACKAGE_DEB" | grep lintian/overrides)"

root=$WORK/root
rm -rf "$root" && mkdir -p "$root" && dpkg-deb -x "$PACKAGE_DEB" "$root"
metainfo=$root/usr/share/metainfo/$APP_ID.metainfo.xml
entry=$root/usr/share/applications/$APP_ID.desktop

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
