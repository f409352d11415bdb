#!/usr/bin/env bash
# Makes Mesa's Windows OpenGL (its WGL frontend with the softpipe rasterizer
# and the zink driver over Vulkan: opengl32.dll and libgallium_wgl.dll) for
# i686 and x86_64, cross-built with
# MinGW-w64 from this release's own mesa source package, and caches the DLLs
# by the source's version and the build options.
#   scripts/mesa-dlls.sh [i686|x86_64]   prints the folder holding that
#                                         architecture's two DLLs (default i686)
#   scripts/mesa-dlls.sh clean            removes what it keeps in the cache
# Cache: ${VANDREL_MESA_CACHE:-${XDG_CACHE_HOME:-~/.cache}/vandrel-mesa}: the
# private apt lists and sources list, the downloaded source package and one
# folder of DLLs per version and options. The build tree is build/mesa/.
# The cache is looked at first, without the network: the network is used only
# to make DLLs not there, each step bounded in time.
# The system's apt configuration is left as it is: the source comes through a
# sources list of its own (deb-src lines for the host's mirror and release)
# and apt state under the cache. Progress goes to the error output.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${VANDREL_MESA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vandrel-mesa}
want=${1:-i686}
say() { echo "[mesa-dlls] $*" >&2; }
die() { say "$*"; exit 1; }

case $want in
  # Only what this script puts there: the cache may be a folder of the user's.
  clean) rm -rf "${cache:?}/apt" "${cache:?}/source" "${cache:?}/dlls" "${cache:?}/lock" "${cache:?}/status"; rmdir "$cache" 2>/dev/null || true; exit 0 ;;
  i686|x86_64) ;;
  *) die "usage: $0 [i686|x86_64|clean]" ;;
esac

# The build options. Softpipe: Debian has no LLVM for MinGW. Zink beside it
# (GL over Vulkan, taken with GALLIUM_DRIVER=zink): it loads vulkan-1.dll at
# run time, so it needs nothing more to build. Everything that is not the WGL
# frontend is off. Any change here is a new cache entry.
# No SSE2 code for 32-bit x86 (sse2=false): with it GCC uses aligned SSE
# loads on Mesa's 16-byte-aligned types, such as the matrices of its matrix
# stacks, which Mesa takes from calloc, and 32-bit Windows's heap gives only
# 8-byte alignment; half of the blocks then fault. Under zink that hit the
# program's first glLightfv(GL_POSITION) in most launches (docs/windows.md).
# (Mesa 24.1 renamed the swrast driver softpipe; the option's name follows.)
options_for() {  # options_for MESA_VERSION
  local driver=swrast
  case $1 in 24.0.*) ;; 2[4-9].*|[3-9][0-9].*) driver=softpipe ;; esac
  printf '%s\n' --buildtype=release -Db_ndebug=true \
    -Dplatforms=windows "-Dgallium-drivers=$driver,zink" -Dvulkan-drivers= -Dllvm=disabled -Dsse2=false \
    -Dglx=disabled -Degl=disabled -Dgles1=disabled -Dgles2=disabled -Dgbm=disabled \
    -Dshader-cache=disabled -Dzstd=disabled -Dvalgrind=disabled -Dlibunwind=disabled \
    -Dbuild-tests=false
}
cross_file() {  # cross_file TRIPLE CPU: meson's description of the MinGW target
  cat <<EOF
[binaries]
c = '$1-gcc-posix'
cpp = '$1-g++-posix'
ar = '$1-ar'
strip = '$1-strip'
windres = '$1-windres'
pkg-config = 'false'

[built-in options]
prefer_static = true
c_link_args = ['-static', '-static-libgcc']
cpp_link_args = ['-static', '-static-libgcc', '-static-libstdc++']

[host_machine]
system = 'windows'
cpu_family = '$2'
cpu = '$2'
endian = 'little'
EOF
}

# What stops here stops all it started: each long step (apt, meson, ninja,
# which stop their own children) runs as a child that a signal to this
# script is passed on to.
child=
step() {
  "$@" &
  child=$!
  local rc=0
  wait "$child" || rc=$?
  child=
  return $rc
}
stop() {
  [ -z "$child" ] || { kill -TERM "$child" 2>/dev/null || true; wait "$child" 2>/dev/null || true; }
  exit "$1"
}
trap 'stop 130' INT
trap 'stop 143' TERM
trap 'stop 129' HUP

# The release, and the host's mirrors for it, from the host's apt sources
# (one-line and deb822 forms): each 'deb' entry for the release, its updates
# or its security suite becomes a 'deb-src' one of the main component.
. /etc/os-release
release=${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}
host_sources() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v r="$release" '$1 == "deb" {
        i = 2; if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
        if ($(i+1) == r || $(i+1) == r "-updates" || $(i+1) == r "-security") print $i, $(i+1) }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v r="$release" 'function flush(  n, s, u, i, j) {
          if (types ~ /(^| )deb( |$)/ && enabled != "no") {
            n = split(suites, s, " "); split(uris, u, " ")
            for (i = 1; i <= n; i++)
              if (s[i] == r || s[i] == r "-updates" || s[i] == r "-security")
                for (j in u) print u[j], s[i]
          }
          types = uris = suites = ""; enabled = "yes" }
        BEGIN { enabled = "yes" }
        /^[ \t]*#/ { next }
        /^[ \t]*$/ { flush(); next }
        { key = tolower($1); sub(/^[^:]*:[ \t]*/, "")
          if (key == "types:") types = $0; else if (key == "uris:") uris = $0
          else if (key == "suites:") suites = $0; else if (key == "enabled:") enabled = tolower($0) }
        END { flush() }' "$f"
  done
}

case $want in
  i686) triple=i686-w64-mingw32 cpu=x86 ;;
  x86_64) triple=x86_64-w64-mingw32 cpu=x86_64 ;;
esac
aptdir=$cache/apt
# The newest mesa source the private lists offered when last read.
record=$aptdir/mesa-version
# dlls_for VERSION: the cache's folder of DLLs for that source version, keyed
# by it and a digest of the options, the cross file and the compiler's version.
dlls_for() {
  local upstream=${1#*:} key
  upstream=${upstream%-*}
  key=$( { options_for "$upstream"; cross_file "$triple" "$cpu"; "$triple-gcc-posix" --version | head -n 1; } |
    sha256sum | cut -c1-12)
  echo "${cache:?}/dlls/$1-$want-$key"
}
# from_cache: ends here with the cached DLLs of the version the lists last
# offered, unless the host's own Mesa is newer (a point release has come,
# which the lists are read again for).
from_cache() {
  [ -s "$record" ] || return 0
  local known host v
  known=$(cat "$record")
  for v in $(dpkg-query -W -f='${Version}\n' libosmesa6 2>/dev/null); do
    [ -z "${host:-}" ] || dpkg --compare-versions "$v" gt "$host" && host=$v
  done
  [ -z "${host:-}" ] || ! dpkg --compare-versions "$host" gt "$known" || return 0
  out=$(dlls_for "$known")
  if [ -f "$out/opengl32.dll" ] && [ -f "$out/libgallium_wgl.dll" ]; then
    say "mesa $known for $want, from the cache ($out)"
    echo "$out"
    exit 0
  fi
}
# doing WHAT: says it, and tells a run waiting for the lock.
doing() {
  say "$*"
  printf 'run %s (since %s): %s\n' $$ "$(date +%T)" "$*" >"$cache/status.new" && mv -f "$cache/status.new" "$cache/status"
}

# The cache first: no network, no lock.
mkdir -p "$cache"
from_cache

# One run at a time per cache (several clones on one machine share it): a
# second waits here, told what the first is doing, then finds the first one's
# DLLs; it gives up after VANDREL_MESA_LOCK_WAIT seconds (default an hour).
exec 9>"$cache/lock"
if ! flock -n 9; then
  limit=${VANDREL_MESA_LOCK_WAIT:-3600}
  waited=0 told=
  while :; do
    what=$(cat "$cache/status" 2>/dev/null) || what="another run holds it"
    [ "$what" = "$told" ] || say "waiting for $cache/lock (${waited}s so far, at most ${limit}s, VANDREL_MESA_LOCK_WAIT): $what"
    told=$what
    slice=$((limit - waited < 10 ? limit - waited : 10))
    step flock -w "$slice" 9 && break
    waited=$((waited + slice))
    [ "$waited" -lt "$limit" ] || die "gave up after ${limit}s waiting for $cache/lock: $what"
  done
fi
trap 'rm -f "${cache:?}/status"' EXIT
from_cache

mkdir -p "$aptdir/state/lists/partial" "$aptdir/cache/archives/partial" "$aptdir/parts" "$cache/source"
host_sources | sort -u | sed 's/^/deb-src [signed-by=\/usr\/share\/keyrings\/debian-archive-keyring.gpg] /; s/$/ main/' \
  >"$aptdir/sources.list.new"
[ -s "$aptdir/sources.list.new" ] || die "no 'deb' source for $release in the host's apt configuration"
mv "$aptdir/sources.list.new" "$aptdir/sources.list"
apt_private=(-o "Dir::Etc::sourcelist=$aptdir/sources.list" -o "Dir::Etc::sourceparts=$aptdir/parts"
             -o "Dir::State=$aptdir/state" -o "Dir::Cache=$aptdir/cache"
             -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")
# Each network step is bounded: apt gives up on a silent server or proxy
# after 30 s, and the whole step after VANDREL_MESA_NET_WAIT seconds (timeout
# in the foreground: in this script's process group, which a stop reaches).
net_wait=${VANDREL_MESA_NET_WAIT:-600}
apt_net=(-o Acquire::http::Timeout=30 -o Acquire::https::Timeout=30 -o Acquire::ftp::Timeout=30 -o Acquire::Retries=1)
mirrors=$(awk '{ print $3 }' "$aptdir/sources.list" | sort -u | tr '\n' ' ')

# The newest mesa source the release offers, from lists read again (a point
# release may have come); when that fails, the last ones read serve. apt ends
# with 0 on a mirror it could not reach, its Err and W lines saying so.
doing "reading the lists of mesa's source from ${mirrors}(at most ${net_wait}s, VANDREL_MESA_NET_WAIT; log: $aptdir/update.log)"
rc=0
step timeout --foreground -k 10 "$net_wait" apt-get "${apt_private[@]}" "${apt_net[@]}" -q update >"$aptdir/update.log" 2>&1 || rc=$?
case $rc in
  0) failed=$(grep -E '^(Err:|W: |E: )' "$aptdir/update.log" || true) ;;
  124 | 137) failed="no answer within ${net_wait}s" ;;
  *) failed=$(grep -E '^(Err:|W: |E: )' "$aptdir/update.log" || true); failed=${failed:-apt-get exited with $rc} ;;
esac
if [ -n "$failed" ]; then
  say "reading the lists of mesa's source failed (the last lists read are used):"
  head -n 5 <<<"$failed" | sed 's/^/  /' >&2
fi
version=
for v in $(apt-cache "${apt_private[@]}" showsrc mesa 2>/dev/null |
           awk '$1 == "Package:" { p = $2 } p == "mesa" && $1 == "Version:" { print $2 }'); do
  [ -z "$version" ] || dpkg --compare-versions "$v" gt "$version" && version=$v
done
[ -n "$version" ] || die "no mesa source package in $aptdir/sources.list (see $aptdir/update.log)"
upstream=${version#*:}; upstream=${upstream%-*}
[ -n "$failed" ] || { echo "$version" >"$record.new" && mv -f "$record.new" "$record"; }

out=$(dlls_for "$version")
if [ -f "$out/opengl32.dll" ] && [ -f "$out/libgallium_wgl.dll" ]; then
  say "mesa $version for $want, from the cache ($out)"
  echo "$out"
  exit 0
fi

for tool in meson ninja bison flex dpkg-source "$triple-gcc-posix" "$triple-g++-posix"; do
  command -v "$tool" >/dev/null || die "$tool is missing: run scripts/install-deps.sh"
done
# The system's Python, which has the packages installed for it (a Python of
# one's own earlier on PATH would be found by Mesa's build instead).
export PATH=/usr/bin:$PATH
python3 -c 'import mako, yaml' 2>/dev/null || die "python3-mako or python3-yaml is missing: run scripts/install-deps.sh"

# The source package, downloaded once per version, unpacked with its patches.
src=${cache:?}/source/mesa-$version
if [ ! -f "$src/.unpacked" ]; then
  doing "downloading the mesa $version source package (about 25 MB) from ${mirrors}(at most ${net_wait}s, VANDREL_MESA_NET_WAIT)"
  rm -rf "${src:?}" "${cache:?}/source/dl" && mkdir -p "$cache/source/dl"
  cd "$cache/source/dl"
  rc=0
  step timeout --foreground -k 10 "$net_wait" apt-get "${apt_private[@]}" "${apt_net[@]}" -q --download-only source "mesa=$version" >&2 || rc=$?
  case $rc in
    0) ;;
    124 | 137) die "downloading the mesa $version source package failed: no end within ${net_wait}s" ;;
    *) die "downloading the mesa $version source package failed (apt-get exited with $rc)" ;;
  esac
  cd "$root"
  doing "unpacking the mesa $version source package"
  dsc=$(ls "$cache/source/dl"/mesa_*.dsc)
  step dpkg-source --no-check -x "$dsc" "$src" >&2
  touch "$src/.unpacked"
  rm -rf "${cache:?}/source/dl"
fi

build=${root:?}/build/mesa/$want
rm -rf "${build:?}"
mkdir -p "$build"
cross_file "$triple" "$cpu" >"$build/cross.ini"
mapfile -t opts < <(options_for "$upstream")
doing "configuring mesa $version for $want"
step meson setup "$build/tree" "$src" --cross-file "$build/cross.ini" "${opts[@]}" >"$build/setup.log" 2>&1 ||
  { tail -n 30 "$build/setup.log" >&2; die "meson setup failed (log: $build/setup.log)"; }
doing "building mesa $version for $want (log: $build/build.log)"
t0=$(date +%s)
# At a lower priority: the build takes every processor for a minute, and
# test.sh runs its other families beside it, whose waits for a window or a
# frame are bounded (seen on a first run: a sanitized viewer whose window
# came too late).
step nice -n 10 ninja -C "$build/tree" ${VANDREL_MESA_JOBS:+-j "$VANDREL_MESA_JOBS"} \
    src/gallium/targets/libgl-gdi/opengl32.dll src/gallium/targets/wgl/libgallium_wgl.dll >"$build/build.log" 2>&1 ||
  { tail -n 30 "$build/build.log" >&2; die "the build failed (log: $build/build.log)"; }
say "built in $(( $(date +%s) - t0 )) s"
mkdir -p "$out.new"
for dll in src/gallium/targets/libgl-gdi/opengl32.dll src/gallium/targets/wgl/libgallium_wgl.dll; do
  "$triple-strip" -o "$out.new/$(basename "$dll")" "$build/tree/$dll"
done
rm -rf "${out:?}" && mv "$out.new" "$out"
echo "$out"
