#!/usr/bin/env bash
# The Debian source package (debian/) through Debian's own machinery, for the
# host's release, by scripts/debian-source.sh (each step in a chroot of its
# own, made from a cached tarball):
#   debian_source_test.sh build        the source package and sbuild's build
#   debian_source_test.sh judge        lintian -EvIL +pedantic and blhc on it
#   debian_source_test.sh autopkgtest  debian/tests on its .debs
#   debian_source_test.sh piuparts     its .deb installed, removed and purged clean
#   debian_source_test.sh same         its .deb and CPack's (PACKAGE_DEB) hold the
#                                      same files, with the same dependencies
#                                      (versions included: both builds take the
#                                      same flags)
# Skipped (exit 77), with the reason, where no such chroot can be made.
# Expects SOURCE, WORK (the script's output folder) and, for same, PACKAGE_DEB.
set -uo pipefail
. "$(dirname "$0")/../e2e/checks.sh"
script=$SOURCE/scripts/debian-source.sh
why=$("$script" can-run) || { echo "SKIPPED: $why"; exit 77; }
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
arch=$(dpkg --print-architecture)
export DEBIAN_SOURCE_OUT=$WORK
built=$WORK/$suite-$arch
# The Debian package's own .deb (not its debug symbols').
deb() { ls "$built"/vandrel_*_"$arch".deb 2>/dev/null; }

case ${1:?mode} in
  build)
    mkdir -p "$WORK"
    check "the source package is made (.orig tarball, .dsc)" "$script" source
    check "sbuild builds it in a $suite chroot" "$script" build "$suite"
    grep -E '^(Build-Time|Lintian|Status):' "$built/build.log" | sed 's/^/    /'
    check "into vandrel's .deb" test -n "$(deb)"
    # What the build's own test run did (the ones needing no display, then
    # the viewer's in a private display).
    grep -E 'tests passed|Test +#[0-9]+: fltk_' "$built/build.log" | sed 's/^/    /'
    check "with the project's tests passing in dh_auto_test" \
      test "$(grep -c '^100% tests passed, 0 tests failed' "$built/build.log")" = 2
    ;;
  judge)
    check "lintian -EvIL +pedantic finds nothing not overridden, and blhc nothing" "$script" judge "$suite"
    check "lintian used the overrides, each given with its reason" grep -q '^O: ' "$built/lintian.txt"
    ;;
  autopkgtest)
    check "autopkgtest runs debian/tests on the .debs in a $suite testbed" "$script" autopkgtest "$suite"
    sed 's/^/    /' "$built/autopkgtest.summary" 2>/dev/null
    check "installed-viewer passes" grep -qE '^installed-viewer +PASS' "$built/autopkgtest.summary"
    log=$built/autopkgtest/installed-viewer-stdout
    check "having seen the frame, the turn, About and the exit code" \
      test "$(grep -cE '^ok .*(shows the textured frame|Right turns it|"no error"|File > Exit ends it with exit code 0)' "$log")" = 6
    ;;
  piuparts)
    check "piuparts installs, removes and purges the .deb in a minimal $suite chroot" "$script" piuparts "$suite"
    check "with every one of its tests passed and nothing left behind" grep -q 'INFO: PASS: All tests\.$' "$built/piuparts.log"
    ;;
  same)
    check "sbuild's .deb is there" test -n "$(deb)"
    names() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $6 }' | sort; }
    # The Debian package adds its own changelog, and its lintian overrides
    # (its first upload closes no bug) on every release.
    extra="./usr/share/doc/vandrel/changelog.Debian.gz ./usr/share/lintian/overrides/vandrel"
    cpack=$(names "$PACKAGE_DEB")
    debian=$(names "$(deb)" | grep -vxF -f <(tr ' ' '\n' <<<"$extra"))
    diff <(echo "$cpack" | grep -vx ./usr/share/lintian/overrides/vandrel) <(echo "$debian") | sed 's/^/    /'
    check "the same files, but the Debian package's changelog and lintian overrides ($(wc -l <<<"$cpack") in CPack's)" \
      test "$(echo "$cpack" | grep -vx ./usr/share/lintian/overrides/vandrel)" = "$debian"
    check "and the Debian package's changelog is there" grep -qx ./usr/share/doc/vandrel/changelog.Debian.gz <(names "$(deb)")
    rm -rf "${WORK:?}/same" && mkdir -p "$WORK/same/cpack" "$WORK/same/debian"
    dpkg-deb -x "$PACKAGE_DEB" "$WORK/same/cpack" && dpkg-deb -x "$(deb)" "$WORK/same/debian"
    # The same bytes but the program (built with other flags and paths).
    while read -r f; do
      case $f in ./usr/bin/vandrel | ./usr/share/lintian/overrides/vandrel) continue ;; esac
      check "$f: the same bytes" cmp -s "$WORK/same/cpack/$f" "$WORK/same/debian/$f"
    done <<<"$debian"
    # CPack's overrides, where it packs them, are among the Debian package's.
    if [ -f "$WORK/same/cpack/usr/share/lintian/overrides/vandrel" ]; then
      check "CPack's lintian overrides are among the Debian package's" \
        bash -c 'grep -v "^#" "$0" | grep . | grep -vxF -f "$1" | grep -q . && exit 1 || exit 0' \
        "$WORK/same/cpack/usr/share/lintian/overrides/vandrel" "$WORK/same/debian/usr/share/lintian/overrides/vandrel"
    fi
    field() { dpkg-deb -f "$1" "$2"; }
    for f in Depends Recommends; do
      echo "    $f: CPack: $(field "$PACKAGE_DEB" "$f")"
      echo "    $f: Debian: $(field "$(deb)" "$f")"
    done
    for f in Depends Recommends Package Architecture Section Maintainer Description; do
      check "$f: the same" test "$(field "$PACKAGE_DEB" "$f")" = "$(field "$(deb)" "$f")"
    done
    check "the same upstream version (${version:=$(field "$(deb)" Version)})" \
      test "$(field "$PACKAGE_DEB" Version)" = "${version%-*}"
    ;;
  *) echo "unknown mode $1" >&2; exit 2 ;;
esac
report
