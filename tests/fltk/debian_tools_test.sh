#!/usr/bin/env bash
# The .deb (built from a clean clone) as Debian's own tools judge it: lintian
# with no error, warning or info, its architecture and the dependencies
# dpkg-shlibdeps found, the program hardened as Debian's own (hardening-check)
# and without a .comment section, the software-centre entry valid for AppStream
# (as packed, and with a screenshot address), the desktop entry valid, and the
# manual page rendering without a warning. The one thing set aside, where the
# tools ask for it, is the project's missing web site (packaging/
# lintian-overrides). Expects PACKAGE_DEB, APP_ID, SOURCE (the source folder),
# FLTK_SERIES and WORK.
set -uo pipefail
. "$(dirname "$0")/../e2e/checks.sh"

mkdir -p "$WORK"
# lintian: every tag at error, warning or info level fails, an override
# that is not used included.
echo "# lintian $(lintian --version | awk '{ print $2 }')"
lintian --fail-on error,warning,info --display-info --show-overrides "$PACKAGE_DEB" >"$WORK/lintian.txt" 2>"$WORK/lintian.err"
rc=$?
sed 's/^/    /' "$WORK/lintian.txt"
check "lintian runs to its end (exit $rc)" test "$rc" = 0 -o "$rc" = 2
check "lintian reports no error, warning or info (exit $rc)" test "$rc" = 0
check "and prints no E:, W: or I: line" test -z "$(grep -E '^[EWI]: ' "$WORK/lintian.txt")"
# It is told to keep quiet about one thing only, with its reason: the failed
# AppStream check, where this lintian makes that check (Debian 13's), since
# AppStream asks for a web site the project lacks; appstreamcli's full word
# on the entry is below. Elsewhere it is told nothing.
overrides=$(dpkg-deb --fsys-tarfile "$PACKAGE_DEB" | tar -xOf - ./usr/share/lintian/overrides/vandrel 2>/dev/null)
tag=appstream-metadata-validation-failed
if lintian-explain-tags "$tag" >/dev/null 2>&1; then
  check "it overrides $tag, and nothing else" test "$(grep -v '^#' <<<"$overrides")" = "vandrel: $tag"
  check "with its reason, the missing web site" grep -q '^#.*url-homepage-missing' <<<"$overrides"
  check "and lintian used that override" grep -qx "O: vandrel: $tag .*" "$WORK/lintian.txt"
else
  check "it overrides nothing (this lintian knows no $tag)" test -z "$overrides"
fi

root=${WORK:?}/root
rm -rf "${root:?}" && mkdir -p "$root" && dpkg-deb -x "$PACKAGE_DEB" "$root"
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
# FLTK_SERIES: the FLTK release it was built with (1.3, or 1.4 where the
# release has it).
libs="libc6 $(t64 "libfltk$FLTK_SERIES") $(t64 "libfltk-gl$FLTK_SERIES") libglx0 libglu1-mesa"
check "Depends names the libraries it links ($libs)" \
  bash -c 'for p in $1; do grep -qE "(^|[ ,])${p//./\\.}( |,|$)" <<<"$0" || exit 1; done' "$(field Depends)" "$libs"

echo "# hardening"
hardening-check "$program" >"$WORK/hardening.txt" 2>/dev/null
sed 's/^/    /' "$WORK/hardening.txt"
for line in "Position Independent Executable" "Stack protected" "Fortify Source functions" "Read-only relocations" \
            "Immediate binding"; do
  check "$line: yes" grep -q "^ $line: yes" "$WORK/hardening.txt"
done
# Debian 13's hardening-check asks three more things. Stack-clash probes go
# only into frames larger than a page, which the viewer has none of: it is
# "unknown" then, and never "no". The control-flow marks (x86's IBT and
# SHSTK, arm64's BTI and PAC) stay in a program only where every object it
# is linked from has them, the C library's start files included: where this
# architecture's start files have them, so must the program.
if grep -q "^ Stack clash protection:" "$WORK/hardening.txt"; then
  check "Stack clash protection: yes, or unknown for want of a large frame" \
    grep -qE "^ Stack clash protection: (yes|unknown, no -fstack-clash-protection instructions found)" "$WORK/hardening.txt"
fi
# (The start files of this architecture's compiler, a cross one's included.)
start_files=$("$(dpkg-architecture -a"$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null)-gcc" -print-file-name=Scrt1.o 2>/dev/null)
marks=$(LC_ALL=C readelf -n "$start_files" 2>/dev/null | sed -n 's/^ *Properties: *//p')
echo "    $start_files: ${marks:-no control-flow marks}"
case $arch in
  amd64 | i386) cfi_line="Control flow integrity" cfi_marks="IBT, SHSTK" ;;
  arm64) cfi_line="Branch Protection" cfi_marks="BTI, PAC" ;;
  *) cfi_line='' ;;
esac
if [ -n "$cfi_line" ] && grep -q "$cfi_marks" <<<"$marks"; then
  check "$cfi_line: yes (this architecture's start files have $cfi_marks)" grep -q "^ $cfi_line: yes" "$WORK/hardening.txt"
fi
check "no .comment section" bash -c '! LC_ALL=C readelf -S -W "$0" | grep -q " \.comment "' "$program"

echo "# software-centre entry"
# AppStream 1.0 (Debian 13), whose form the entry is written in, passes it
# with no error, warning or info (--strict), two facts the project lacks
# aside: a web site (url-homepage-missing) and a domain of its own, its id
# being under the reserved .example (cid-maybe-not-rdns). Older ones do not
# know 1.0's <developer> and say so as an info: there it must pass.
appstream_version=$(appstreamcli --version | awk '{ print $NF }')
echo "    AppStream $appstream_version"
strict=()
if dpkg --compare-versions "$appstream_version" ge 1.0; then
  strict=(--strict --override=url-homepage-missing=pedantic,cid-maybe-not-rdns=pedantic)
fi
validate() {  # validate FILE: appstreamcli's verdict, shown
  appstreamcli validate --no-net "${strict[@]}" "$1" >"$WORK/appstream.txt" 2>&1
  local rc=$?
  sed 's/^/    /' "$WORK/appstream.txt"
  return $rc
}
check "appstreamcli validate --no-net ${strict[*]} passes the packed entry" validate "$metainfo"
check "its developer is named in AppStream 1.0's form" \
  bash -c 'grep -q "<developer id=\"[a-z.]*\">" "$0" && grep -q "<name>The Vandrel authors</name>" "$0" && ! grep -q developer_name "$0"' "$metainfo"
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
