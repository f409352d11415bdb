#!/usr/bin/env bash
# The Debian source package (debian/) through Debian's own machinery, each
# step in a clean chroot made for the run from a cached mmdebstrap tarball,
# never on the host:
#   scripts/debian-source.sh source               the .orig tarball and the .dsc
#   scripts/debian-source.sh chroot SUITE         its chroot tarball, unless cached
#   scripts/debian-source.sh build SUITE [ARCH]   sbuild, which runs lintian -EvIL
#                                                 +pedantic in the chroot (ARCH
#                                                 other than amd64: a cross-build)
#   scripts/debian-source.sh judge SUITE [ARCH]   lintian's verdict, blhc on the log
#   scripts/debian-source.sh autopkgtest SUITE    debian/tests on the built .debs
#   scripts/debian-source.sh piuparts SUITE       install, remove, purge
#   scripts/debian-source.sh reprotest SUITE      a second build, varied, compared
#   scripts/debian-source.sh fresh SUITE ARCH     a build's .deb in a pristine root
#   scripts/debian-source.sh all [SUITE...]       all of these (bookworm and trixie)
#   scripts/debian-source.sh can-run              exit 0 where it can run, else say why
# source packs the tree as it stands (committed or not, as git lists it,
# ignored files left out), its time the last commit's. Each later step uses
# what the one before it left in $DEBIAN_SOURCE_OUT (default
# build/debian-source): src/ for the source, SUITE-ARCH/ for a build.
# Cache: $VANDREL_SBUILD_CACHE, default ~/.cache/vandrel-sbuild
# ($XDG_CACHE_HOME): SUITE-ARCH.tar.zst per release (about 150 MB), made by
# mmdebstrap from the host's Debian mirror. Needs root (or a user's subuid
# ranges), user namespaces, and what `scripts/install-deps.sh test` installs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
. "$here/process-groups.sh"

log() { printf '[debian-source] %s\n' "$*" >&2; }
die() { log "error: $*"; exit 2; }

cache=${VANDREL_SBUILD_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vandrel-sbuild}
out=${DEBIAN_SOURCE_OUT:-$root/build/debian-source}
host_arch=$(dpkg --print-architecture)
# Seconds for a network step (an archive's chroot, a build's dependencies).
# timeout runs in the foreground, in the step's own process group, so that
# stopping that group (INT, TERM, HUP) stops timeout and its command too.
net_limit=${DEBIAN_SOURCE_NET_LIMIT:-900}
# Folders this run made, deleted at its end.
made=()
cleanup() {
  local d
  for d in "${made[@]}"; do rm -rf --one-file-system "${d:?}"; done
  return 0
}
stop_when_asked cleanup

version=$(cd "$root" && dpkg-parsechangelog -S Version)
upstream=${version%-*}
source_name=$(cd "$root" && dpkg-parsechangelog -S Source)

# The ids a user namespace maps root's to: the user's ranges in /etc/subuid
# and /etc/subgid, or, for root with none, a range of the script's own, seen
# only by sbuild, autopkgtest and newuidmap in a mount namespace of their own
# (the host's files stay as they are).
with_ids() {
  local user
  user=$(id -un)
  if grep -q "^$user:" /etc/subuid 2>/dev/null && grep -q "^$user:" /etc/subgid 2>/dev/null; then
    "$@"
    return
  fi
  [ "$(id -u)" = 0 ] || die "no range for $user in /etc/subuid and /etc/subgid, which sbuild's unshare mode needs"
  mkdir -p "$cache"
  printf 'root:100000:65536\n' >"$cache/subid"
  unshare --mount --propagation private bash -c \
    'mount --bind "$1" /etc/subuid && mount --bind "$1" /etc/subgid && shift && exec "$@"' ids "$cache/subid" "$@"
}

# Says why this cannot run here, or nothing when it can.
cmd_can_run() {
  local tool
  for tool in sbuild mmdebstrap autopkgtest piuparts blhc lintian diffoscope dpkg-source newuidmap; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh test installs it)"; return 1; }
  done
  if [ "$(id -u)" != 0 ] && ! grep -q "^$(id -un):" /etc/subuid 2>/dev/null; then
    echo "not root, and no subuid range for $(id -un): sbuild's unshare mode needs one of them"
    return 1
  fi
  mountpoint -q / || { echo "this runs in a chroot, in which no chroot of sbuild's could be kept apart"; return 1; }
  with_ids unshare --map-auto --map-root-user true 2>/dev/null ||
    { echo "this system may make no user namespace with a range of ids (sbuild's unshare mode)"; return 1; }
}

# The .orig tarball of the tree (debian/ left out), the Debian part beside it,
# and the .dsc, in $out/src.
cmd_source() {
  local src=$out/src stage files epoch
  rm -rf "${src:?}" && mkdir -p "$src"
  stage=$src/stage
  mkdir -p "$stage/$source_name-$upstream"
  files=$stage/files
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do
      if [ -e "$f" ] || [ -L "$f" ]; then printf '%s\0' "$f"; fi
    done) >"$files"
  epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}
  (cd "$root" && tar --null -T "$files" -cf -) | tar -xf - -C "$stage/$source_name-$upstream"
  # The same bytes wherever and whenever it is packed: names sorted, owners
  # and times fixed, xz on one thread.
  tar -C "$stage" --exclude="$source_name-$upstream/debian" --sort=name --mtime="@$epoch" --owner=0 --group=0 \
    --numeric-owner --pax-option=exthdr.name=%d/PaxHeaders/%f,delete=atime,delete=ctime \
    -cf - "$source_name-$upstream" | xz -T1 -6 >"$src/${source_name}_$upstream.orig.tar.xz"
  (cd "$src" && dpkg-source -b "stage/$source_name-$upstream" >"$src/dpkg-source.log" 2>&1) ||
    { cat "$src/dpkg-source.log" >&2; die "dpkg-source -b failed"; }
  rm -rf "${stage:?}"
  log "source: $(cd "$src" && ls ./*.dsc)"
}

# The chroot of SUITE for ARCH, a buildd one as Debian's build daemons use,
# from the host's mirror with the release's updates and security sources.
mirror() {
  apt-cache policy 2>/dev/null | awk '$3 ~ /^[a-z]+\/main$/ && $2 ~ /^https?:/ && $2 !~ /security/ { print $2; exit }'
}
cmd_chroot() {
  local suite=${1:?suite} arch=${2:-$host_arch} tarball m new
  case $suite in '' | *[!a-z]*) die "not a release's name: $suite" ;; esac
  tarball=$cache/$suite-$arch.tar.zst
  mkdir -p "$cache"
  exec 9>"$cache/.lock"
  run flock -w "$net_limit" 9 || die "gave up waiting for $cache/.lock"
  if [ -f "$tarball" ]; then log "cached: $tarball"; exec 9>&-; return; fi
  m=$(mirror)
  [ -n "$m" ] || die "no Debian mirror in the host's apt sources"
  log "making $tarball from $m"
  # (Named as the tarball is: mmdebstrap takes the format from the name.)
  new=${tarball%.tar.zst}.new.tar.zst
  made=("$new")
  run timeout --foreground -k 30 "$net_limit" mmdebstrap --variant=buildd --arch="$arch" --skip=output/mknod "$suite" "$new" \
    "deb $m $suite main" "deb $m $suite-updates main" "deb ${m%/debian}/debian-security $suite-security main" ||
    { rm -f "$new"; die "mmdebstrap failed (or took over ${net_limit}s)"; }
  mv "$new" "$tarball"
  made=()
  exec 9>&-
}

# The build of the .dsc in $out/src for SUITE, for ARCH (amd64: natively);
# its .debs, .changes and log in $out/SUITE-ARCH.
#   DEBIAN_SOURCE_BUILD_PATH: the build's folder in the chroot, and
#   DEBIAN_SOURCE_JOBS: its parallel jobs, with every locale installed
#   (reprotest varies them); DEBIAN_SOURCE_PROFILES: build profiles (e.g.
#   nocheck); DEBIAN_SOURCE_RESULT: another folder for the result.
cmd_build() {
  local suite=${1:?suite} arch=${2:-$host_arch} dest dsc opts=() rc=0
  cmd_chroot "$suite"
  dest=${DEBIAN_SOURCE_RESULT:-$out/$suite-$arch}
  rm -rf "${dest:?}" && mkdir -p "$dest"
  dsc=$(ls "$out"/src/*.dsc)
  # The chroot is SUITE's; the .changes names the changelog's distribution.
  opts=(--chroot-mode=unshare --chroot="$cache/$suite-$host_arch.tar.zst" --dist="$(cd "$root" && dpkg-parsechangelog -S Distribution)" --build-dir="$dest"
        --arch-any --no-arch-all --no-run-piuparts --no-run-autopkgtest --nolog
        --run-lintian --lintian-opts=-EvIL --lintian-opts=+pedantic --lintian-opts=--show-overrides --bd-uninstallable-explainer=apt)
  [ "$arch" = "$host_arch" ] && opts+=(--source) || opts+=(--host="$arch" --no-source)
  [ -z "${DEBIAN_SOURCE_BUILD_PATH:-}" ] || opts+=(--build-path="$DEBIAN_SOURCE_BUILD_PATH")
  [ -z "${DEBIAN_SOURCE_PROFILES:-}" ] || opts+=(--profiles="$DEBIAN_SOURCE_PROFILES")
  [ -z "${DEBIAN_SOURCE_JOBS:-}" ] || opts+=(--jobs="$DEBIAN_SOURCE_JOBS" --add-depends=locales-all)
  # FLTK: Build-Depends names 1.4 first, which Debian 13 and later build
  # with. A release without it (Debian 12) is built as Debian builds
  # backports, with the alternatives resolved, so it takes FLTK 1.3.
  case $suite in bookworm) opts+=(--resolve-alternatives) ;; esac
  log "sbuild $suite $arch"
  run with_ids timeout --foreground -k 30 "$net_limit" sbuild "${opts[@]}" "$dsc" >"$dest/build.log" 2>&1 || rc=$?
  [ "$rc" = 0 ] || { tail -n 40 "$dest/build.log" >&2; log "sbuild failed ($rc): $dest/build.log"; return 1; }
}

# The build's judges: lintian -EvIL +pedantic, as sbuild ran it in the
# chroot on the .changes (no tag at all but those overridden, each with its
# reason), and blhc on the build's log (every compiler and linker call with
# the hardening flags).
cmd_judge() {
  local suite=${1:?suite} arch=${2:-$host_arch} dest lintian fail=0
  dest=$out/$suite-$arch
  [ -f "$dest/build.log" ] || die "no build log in $dest: run build first"
  lintian=$(sed -n '/^Running lintian\.\.\.$/,/^+---/p' "$dest/build.log" | grep -E "^[A-Z]: $source_name[ :]" || true)
  printf '%s\n' "$lintian" >"$dest/lintian.txt"
  # lintian cannot be told to keep quiet about an override it did not use:
  # the one for Debian 12's lintian (newer-standards-version, as it knows
  # Standards-Version 4.6.2 at most) is unused on later releases. That note
  # alone is set aside there, and nowhere else.
  case $suite in
    bookworm) cp "$dest/lintian.txt" "$dest/lintian-judged.txt" ;;
    *) grep -vE "^I: $source_name source: unused-override newer-standards-version " "$dest/lintian.txt" >"$dest/lintian-judged.txt" ;;
  esac
  echo "lintian (sbuild's run in the $suite chroot):"
  sed 's/^/    /' "$dest/lintian.txt"
  if ! grep -q '^Running lintian\.\.\.$' "$dest/build.log"; then
    echo "lintian did not run"; fail=1
  elif grep -qE '^[EWIPX]: ' "$dest/lintian-judged.txt"; then
    echo "lintian: tags neither fixed nor overridden"; fail=1
  fi
  echo "blhc:"
  blhc --buildd "$dest/build.log" >"$dest/blhc.txt" 2>&1 || fail=1
  sed 's/^/    /' "$dest/blhc.txt"
  return "$fail"
}

cmd_autopkgtest() {
  local suite=${1:?suite} dest rc=0
  dest=$out/$suite-$host_arch
  cmd_chroot "$suite"
  rm -rf "${dest:?}/autopkgtest"
  log "autopkgtest $suite"
  # -U: apt-get update (the chroot tarball holds no package lists) and
  # upgrade first, as Debian's CI runs it.
  run with_ids timeout --foreground -k 30 "$net_limit" autopkgtest -U --output-dir="$dest/autopkgtest" --summary-file="$dest/autopkgtest.summary" \
    "$dest"/*.changes -- unshare --release "$suite" --arch "$host_arch" --tarball "$cache/$suite-$host_arch.tar.zst" \
    >"$dest/autopkgtest.log" 2>&1 || rc=$?
  [ "$rc" = 0 ] || { tail -n 40 "$dest/autopkgtest.log" >&2; log "autopkgtest failed ($rc)"; return 1; }
}

# piuparts: the .deb installed, removed and purged in a minimal chroot made
# for the run from SUITE's minbase tarball (piuparts reads gzip only), with
# nothing left behind. In mount and PID namespaces of its own, so none of
# the chroot's mounts shows on the host and all it started ends with it.
# Set aside: /var/cache/debconf/tmp.ci/, debconf's own temporary folder,
# which the dependencies' installation leaves in Debian 13's chroot (the
# package itself has no debconf templates), and Debian 12's piuparts does
# not know to ignore.
cmd_piuparts() {
  local suite=${1:?suite} dest base m rc=0
  dest=$out/$suite-$host_arch
  base=$cache/piuparts-$suite-$host_arch.tar.gz
  m=$(mirror)
  mkdir -p "$cache"
  exec 9>"$cache/.lock"
  run flock -w "$net_limit" 9 || die "gave up waiting for $cache/.lock"
  if [ ! -f "$base" ]; then
    log "making $base"
    made=("${base%.tar.gz}.new.tar.gz")
    run timeout --foreground -k 30 "$net_limit" mmdebstrap --variant=minbase --skip=output/mknod "$suite" "${base%.tar.gz}.new.tar.gz" \
      "deb $m $suite main" "deb $m $suite-updates main" "deb ${m%/debian}/debian-security $suite-security main" ||
      { rm -f "${base%.tar.gz}.new.tar.gz"; die "mmdebstrap failed (or took over ${net_limit}s)"; }
    mv "${base%.tar.gz}.new.tar.gz" "$base"
    made=()
  fi
  exec 9>&-
  rm -rf "${dest:?}/piuparts-tmp" && mkdir -p "$dest/piuparts-tmp"
  log "piuparts $suite"
  run timeout --foreground -k 30 "$net_limit" unshare --mount --propagation private --pid --fork \
    piuparts --basetgz="$base" --distribution="$suite" --mirror="$m main" --tmpdir="$dest/piuparts-tmp" \
    --warn-on-debsums-errors --ignore=/var/cache/debconf/tmp.ci/ \
    "$dest"/"$source_name"_"$version"_"$host_arch".deb >"$dest/piuparts.log" 2>&1 || rc=$?
  rm -rf "${dest:?}/piuparts-tmp"
  tail -n 3 "$dest/piuparts.log" | sed 's/^/    /'
  [ "$rc" = 0 ] || { log "piuparts failed ($rc): $dest/piuparts.log"; return 1; }
}

# A second build, as reprotest varies one: another build path (longer, and
# deeper), other jobs, locale, language and time zone, a later time, and
# the source packed again in another folder; the two builds' .debs (the
# debug symbols' included) compared byte for byte, diffoscope saying where
# they differ.
cmd_reprotest() {
  local suite=${1:?suite} dest varied conf f rc=0
  dest=$out/$suite-$host_arch
  varied=$out/$suite-$host_arch-varied
  [ -f "$dest/build.log" ] || die "no first build in $dest: run build first"
  rm -rf "${varied:?}" && mkdir -p "$varied"
  conf=$varied/sbuild.conf
  cat >"$conf" <<'CONF'
$build_environment = { 'LANG' => 'fr_CH.UTF-8', 'LC_ALL' => 'fr_CH.UTF-8', 'LANGUAGE' => 'fr_CH:fr', 'TZ' => 'XYZ-14' };
CONF
  # The source again, in another folder: the same bytes too.
  DEBIAN_SOURCE_OUT=$varied/out "$here/debian-source.sh" source
  for f in "$out"/src/*.dsc "$out"/src/*.tar.xz; do
    cmp -s "$f" "$varied/out/src/$(basename "$f")" || { log "the source package differs when made again: $(basename "$f")"; rc=1; }
  done
  SBUILD_CONFIG=$conf DEBIAN_SOURCE_RESULT=$varied/build DEBIAN_SOURCE_JOBS=4 \
    DEBIAN_SOURCE_BUILD_PATH=/build/reprotest-varied/a/much/longer/path "$here/debian-source.sh" build "$suite" || return 1
  for f in "$dest"/*.deb; do
    if cmp -s "$f" "$varied/build/$(basename "$f")"; then
      echo "    the same bytes: $(basename "$f")"
    else
      echo "    differs: $(basename "$f") (diffoscope: $varied/$(basename "$f").diffoscope.txt)"
      # (diffoscope ends with 1 where it finds a difference.)
      diffoscope --text "$varied/$(basename "$f").diffoscope.txt" "$f" "$varied/build/$(basename "$f")" >/dev/null 2>&1 || true
      head -n 40 "$varied/$(basename "$f").diffoscope.txt" | sed 's/^/      /'
      rc=1
    fi
  done
  return "$rc"
}

# A build's .deb installed by apt, run and purged in a pristine root of its
# release and architecture (another architecture's under qemu), as
# scripts/fresh-debs.sh does for CPack's: tests/fltk/fresh_machine_test.sh,
# against frames the native preset's render_frame draws.
cmd_fresh() {
  local suite=${1:?suite} arch=${2:-$host_arch} deb
  deb=$out/$suite-$arch/${source_name}_${version}_$arch.deb
  [ -f "$deb" ] || die "no $deb: run build first"
  (cd "$root" && cmake --preset native >/dev/null && cmake --build --preset native --target render_frame >/dev/null) ||
    die "could not build render_frame (preset native)"
  log "$(basename "$deb") in a pristine Debian $suite $arch root"
  PRISTINE_SUITE=$suite PRISTINE_ARCH=$arch PACKAGE_DEB=$deb SOURCE=$root TEXTURES=$root/textures \
    RENDER_FRAME=$root/build/native/tools/render_frame/render_frame WORK=$out/$suite-$arch/fresh \
    run bash "$root/tests/fltk/fresh_machine_test.sh" >"$out/$suite-$arch/fresh.log" 2>&1 ||
    { tail -n 30 "$out/$suite-$arch/fresh.log" >&2; log "failed in the pristine root: $out/$suite-$arch/fresh.log"; return 1; }
  tail -n 2 "$out/$suite-$arch/fresh.log" | sed 's/^/    /'
}

# The whole chain for each release (bookworm and trixie by default), with a
# cross-build for arm64 and i386 on the first, each then run in a pristine
# root of its architecture.
cmd_all() {
  local suites=("$@") suite arch failed=()
  [ ${#suites[@]} -gt 0 ] || suites=(bookworm trixie)
  cmd_source
  for suite in "${suites[@]}"; do
    cmd_build "$suite" || { failed+=("build $suite"); continue; }
    cmd_judge "$suite" || failed+=("judge $suite")
    cmd_autopkgtest "$suite" || failed+=("autopkgtest $suite")
    cmd_piuparts "$suite" || failed+=("piuparts $suite")
    cmd_reprotest "$suite" || failed+=("reprotest $suite")
  done
  for arch in arm64 i386; do
    cmd_build "${suites[0]}" "$arch" || { failed+=("build ${suites[0]} $arch"); continue; }
    cmd_judge "${suites[0]}" "$arch" || failed+=("judge ${suites[0]} $arch")
    cmd_fresh "${suites[0]}" "$arch" || failed+=("pristine root ${suites[0]} $arch")
  done
  if [ ${#failed[@]} -gt 0 ]; then
    log "failed: ${failed[*]}"
    return 1
  fi
  log "all passed: ${suites[*]}, and ${suites[0]} cross-built for arm64 and i386"
}

cmd=${1:?usage: debian-source.sh source|chroot|build|judge|autopkgtest|piuparts|reprotest|fresh|all|can-run}
# (On one line, so that bash has read it all before it runs: the file may
# change meanwhile.)
"cmd_${cmd//-/_}" "${@:2}"; exit
