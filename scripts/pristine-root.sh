#!/usr/bin/env bash
# A pristine Debian root, as a newly installed machine has it, to try the
# README's commands and the .deb on.
#   scripts/pristine-root.sh build [--rebuild]    make its image unless cached
#   scripts/pristine-root.sh run REPO 'COMMAND'   run COMMAND in a new root
#   scripts/pristine-root.sh can-run              exit 0 when both can run here,
#                                                 else say why and exit 1
# build: debootstrap's minbase with ca-certificates and git, from the host's
# Debian mirror, brought up to date from the release's updates and security
# sources, then its package lists removed (a new machine has none yet).
# run: unpacks a copy of the image into a new folder under $PRISTINE_TMPDIR
# (default /var/tmp: debootstrap and dpkg refuse a nodev /tmp), clones REPO's
# committed files to /src/project there and runs `bash -lc COMMAND` in it as
# root, in a chroot with a mount and a PID namespace of its own: what it
# mounts (/proc, /sys, /dev, tmpfs on /tmp and /dev/shm) the host never sees,
# and whatever it started ends with COMMAND, or when this script is asked to
# stop (INT, TERM, HUP). The folder is then deleted, once nothing is mounted
# under it. Exits with COMMAND's status, 128+N on signal N, 2 on its own error
# (a folder left since something is still mounted under it included).
# PRISTINE_SUITE: the release (default the host's; trixie for Debian 13).
# PRISTINE_ARCH: its architecture (default the host's). One this kernel cannot
#   run goes through qemu-user-static, registered with binfmt_misc inside the
#   root's own user namespace (Linux 6.7 on): the host's handlers and its
#   packages stay as they are.
# PRISTINE_LOCK_WAIT: seconds to wait for another run making the same image
#   (default 1200).
# Cache: $PRISTINE_CACHE, default ~/.cache/vandrel-pristine ($XDG_CACHE_HOME):
# one image per release and architecture, SUITE-ARCH.tar.zst (about 80 MB),
# with its package list beside it. Needs root, the mirror, and debootstrap,
# zstd and git (scripts/install-deps.sh test installs them).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

log() { printf '[pristine-root] %s\n' "$*" >&2; }
die() { log "error: $*"; exit 2; }
since() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0fs", b - a }'; }

host_suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
suite=${PRISTINE_SUITE:-$host_suite}
host_arch=$(dpkg --print-architecture)
arch=${PRISTINE_ARCH:-$host_arch}
case $suite in '' | *[!a-z]*) die "not a Debian release's name: '$suite' (PRISTINE_SUITE)" ;; esac
case $arch in '' | *[!a-z0-9]*) die "not a Debian architecture: '$arch' (PRISTINE_ARCH)" ;; esac
cache=${PRISTINE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vandrel-pristine}
tmpbase=${PRISTINE_TMPDIR:-/var/tmp}
image=$cache/$suite-$arch.tar.zst
tar_options=(--numeric-owner --xattrs --xattrs-include='*')
root_path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

# How the root's programs run: natively, as 32-bit ones (uname then says
# i686, as on such a machine), or through qemu, registered by this line.
personality=() emulate=
qemu_name() {
  case $1 in amd64) echo x86_64 ;; arm64) echo aarch64 ;; armel | armhf) echo arm ;; ppc64el) echo ppc64le ;; *) echo "$1" ;; esac
}
if [ "$arch" != "$host_arch" ]; then
  if [ "$host_arch:$arch" = amd64:i386 ] && "$here/can-run-32bit.sh"; then
    personality=(setarch linux32)
  else
    q=$(qemu_name "$arch")
    interpreter=$(command -v "qemu-$q-static") || die "qemu-$q-static missing (apt-get install qemu-user-static) to run $arch programs"
    # Magic and mask as Debian's qemu-user-static registers them; i386's,
    # which it ships none of for amd64, as qemu's own list gives them. F: the
    # kernel opens the emulator now, from the host, so the root needs no copy.
    if [ -f "/usr/lib/binfmt.d/qemu-$q.conf" ]; then
      IFS=: read -r _ _ type offset magic mask _ <"/usr/lib/binfmt.d/qemu-$q.conf"
    elif [ "$q" = i386 ]; then
      type=M offset= magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
      mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    else
      die "no binfmt_misc magic known for $arch (qemu-$q)"
    fi
    emulate=":pristine-$q:$type:$offset:$magic:$mask:$interpreter:F"
  fi
fi

# The one folder this run made (a temp root, or a maker's folder in the
# cache), the namespaces' first process and the command running in them.
work= root= ns_init= runner= step=

# Every exit: stop what runs in the root, and delete the folder only when
# nothing is mounted under it.
cleanup() {
  local rc=$?
  trap '' INT TERM HUP
  set +e
  stop_step
  stop_root
  if [ -n "$work" ]; then
    case $work in
      "$tmpbase"/vandrel-root.?????? | "$cache"/make.??????) ;;
      *) log "not deleting $work: not a folder of this script's"; exit "$rc" ;;
    esac
    if [ -n "$(mounts_under "$work")" ]; then
      # A root left behind is a failed run, whatever its command said.
      log "error: not deleting $work: still mounted under it:"
      mounts_under "$work" >&2
      [ "$rc" != 0 ] || rc=2
    else
      rm -rf --one-file-system "${work:?}"
    fi
  fi
  exit "$rc"
}
on_signal() { log "stopping (SIG$1)"; exit $((128 + $2)); }
trap cleanup EXIT
trap 'on_signal INT 2' INT
trap 'on_signal TERM 15' TERM
trap 'on_signal HUP 1' HUP

mounts_under() {
  findmnt -rn -o TARGET | awk -v w="$1" '$0 == w || index($0, w "/") == 1'
}

# Runs a step of this script's own in the background, so that a signal is
# acted on at once rather than when the step ends.
run_step() {
  local rc=0
  "$@" &
  step=$!
  wait "$step" || rc=$?
  step=
  return "$rc"
}
stop_step() {
  [ -n "$step" ] || return 0
  kill -TERM "$step" 2>/dev/null
  wait "$step" 2>/dev/null
  step=
}

# The namespaces' first process mounts what a system needs under the root,
# private to its mount namespace, and becomes COMMAND in the chroot. In a
# user namespace (another architecture) it first waits for its id map, then
# mounts a binfmt_misc of its own and registers the emulator there.
inner='set -e
root=$1 emulate=$2; shift 2
if [ -n "$emulate" ]; then
  until [ -n "$(cat /proc/self/uid_map)" ]; do sleep 0.05; done
  mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  printf "%s\n" "$emulate" >/proc/sys/fs/binfmt_misc/register
fi
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount -o remount,bind,ro "$root/sys"
mount --rbind /dev "$root/dev"
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/tmp"
exec "$@"'

# in_root CWD COMMAND...: runs COMMAND as root in the chroot, with a clean
# environment, and waits for it; returns its status.
in_root() {
  local cwd=$1 user=() own_ns rc=0
  shift
  [ -z "$emulate" ] || user=(--user)
  unshare "${user[@]}" --mount --propagation private --pid --fork bash -c "$inner" inner "$root" "$emulate" \
    "${personality[@]}" chroot "$root" /usr/bin/env -i --chdir="$cwd" HOME=/root USER=root LOGNAME=root \
    SHELL=/bin/bash TERM="${TERM:-dumb}" LANG=C.UTF-8 PATH="$root_path" DEBIAN_FRONTEND=noninteractive "$@" <&0 &
  runner=$!
  if [ -n "$emulate" ]; then
    # The host's ids one to one (root maps none through newuidmap).
    own_ns=$(readlink /proc/self/ns/user)
    while [ "$(readlink "/proc/$runner/ns/user" 2>/dev/null)" = "$own_ns" ]; do sleep 0.05; done
    echo '0 0 65536' >"/proc/$runner/uid_map"
    echo '0 0 65536' >"/proc/$runner/gid_map"
  fi
  until ns_init=$(cat "/proc/$runner/task/$runner/children" 2>/dev/null) && [ -n "$ns_init" ]; do
    kill -0 "$runner" 2>/dev/null || break
    sleep 0.05
  done
  ns_init=${ns_init%% *}
  wait "$runner" || rc=$?
  stop_root
  return "$rc"
}

# The processes of the root's PID namespace: only this run's.
in_namespace() {
  local ns=$1 p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/ns/pid" 2>/dev/null)" = "$ns" ] && echo "${p#/proc/}"
  done
  return 0
}

# Asks everything in the root to end, and ends its first process (and so,
# the kernel sees to it, the namespace's every process) a few seconds on.
stop_root() {
  [ -n "$runner" ] || return 0
  local ns pids i
  ns=$(readlink "/proc/$ns_init/ns/pid" 2>/dev/null) || ns=
  if [ -n "$ns" ] && [ -n "$ns_init" ]; then
    pids=$(in_namespace "$ns")
    if [ -n "$pids" ]; then
      # shellcheck disable=SC2086 # a list of numbers
      kill -TERM $pids 2>/dev/null || true
      for i in $(seq 50); do
        kill -0 "$runner" 2>/dev/null || break
        sleep 0.1
      done
      kill -KILL "$ns_init" 2>/dev/null || true
      for i in $(seq 100); do
        [ -n "$(in_namespace "$ns")" ] || break
        sleep 0.1
      done
      [ -z "$(in_namespace "$ns")" ] || log "warning: processes of the root still run: $(in_namespace "$ns" | tr '\n' ' ')"
    fi
  fi
  wait "$runner" 2>/dev/null || true
  runner= ns_init=
}

# Says why a root cannot be made or run here, or nothing when it can.
cmd_can_run() {
  # debootstrap and the chroot take a path as one word.
  case $cache$tmpbase in *[[:space:]]*) echo "the cache ($cache, PRISTINE_CACHE) and the temp folder ($tmpbase, PRISTINE_TMPDIR) must hold no space"; return 1 ;; esac
  [ "$(id -u)" = 0 ] || { echo "a pristine root's chroot, namespaces and mounts need root"; return 1; }
  # In a chroot the root's mounts could not be kept from the host's: "/" is
  # no mount there, and so cannot be made private.
  mountpoint -q / || { echo "this runs in a chroot, in which a pristine root's mounts could not be kept from the host's"; return 1; }
  unshare --mount --propagation private --pid --fork true 2>/dev/null ||
    { echo "this system may make no mount or PID namespace"; return 1; }
  [ -z "$emulate" ] ||
    unshare --user --map-root-user --mount sh -c 'mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc' 2>/dev/null ||
    { echo "this kernel ($(uname -r)) mounts no binfmt_misc in a user namespace (Linux 6.7 and later do), which a root of $arch needs here"; return 1; }
}
need_root() { local why; why=$(cmd_can_run) || die "$why"; }

# A lock on the cache, waited for at most PRISTINE_LOCK_WAIT seconds, and
# said when it is.
lock_cache() {
  local limit=${PRISTINE_LOCK_WAIT:-1200}
  exec 9>"$cache/.lock"
  flock -n 9 && return 0
  log "waiting for $cache/.lock, held by another run making an image (at most ${limit}s)"
  run_step flock -w "$limit" 9 || die "gave up after ${limit}s waiting for $cache/.lock (PRISTINE_LOCK_WAIT)"
}

# The host's Debian mirror, as apt sees it: the first plain suite's.
mirror() {
  apt-cache policy 2>/dev/null | awk '$3 ~ /^[a-z]+\/main$/ && $2 ~ /^https?:/ { print $2; exit }'
}

# The host's apt sources whose keys a new machine has too, renamed for the
# release; and the host's name servers.
configure_apt() {
  local f key ok n=0
  rm -f "$root/etc/apt/sources.list"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && grep -qE '^[[:space:]]*(deb|Types:)' "$f" || continue
    ok=1
    while read -r key; do
      [ -e "$root$key" ] || ok=0
    done < <(grep -oiE 'signed-by[=:][[:space:]]*/[^] ,[:space:]]+' "$f" | sed -E 's/^[^=:]*[=:][[:space:]]*//')
    [ "$ok" = 1 ] || continue
    install -m 644 "$f" "$root$f"
    [ "$suite" = "$host_suite" ] || sed -i "s/\\b$host_suite\\b/$suite/g" "$root$f"
    n=$((n + 1))
  done
  [ "$n" -gt 0 ] || die "no apt source of the host's that a new machine could use"
  rm -f "$root/etc/resolv.conf"
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
  grep -qsw "$(hostname)" "$root/etc/hosts" || printf '127.0.1.1\t%s\n' "$(hostname)" >>"$root/etc/hosts"
}

cmd_build() {
  need_root
  local rebuild=${1:-} m t0 t
  command -v debootstrap >/dev/null && command -v zstd >/dev/null ||
    die "debootstrap and zstd needed (scripts/install-deps.sh test installs them)"
  mkdir -p "$cache"
  lock_cache
  if [ -f "$image" ] && [ "$rebuild" != --rebuild ]; then log "cached: $image"; return 0; fi
  m=$(mirror)
  [ -n "$m" ] || die "no Debian mirror in the host's apt configuration"
  t0=$EPOCHREALTIME
  work=$(mktemp -d "$cache/make.XXXXXX")
  root=${work:?}/root
  local first=(debootstrap --variant=minbase --arch="$arch" --components=main --include=ca-certificates,git)
  if [ -z "$emulate" ]; then
    # (debootstrap mounts /proc and /sys in the root itself: in a namespace
    # of its own, so that those mounts go with it however it ends.)
    log "debootstrap $suite $arch from $m"
    run_step unshare --mount --propagation private "${personality[@]}" "${first[@]}" "$suite" "$root" "$m" >"$work/debootstrap.log" 2>&1 ||
      { tail -n 20 "$work/debootstrap.log" >&2; die "debootstrap failed"; }
  else
    log "debootstrap $suite $arch from $m, its second stage under qemu"
    run_step "${first[@]}" --foreign "$suite" "$root" "$m" >"$work/debootstrap.log" 2>&1 ||
      { tail -n 20 "$work/debootstrap.log" >&2; die "debootstrap's first stage failed"; }
    # As in a container: a user namespace may make no device node.
    in_root / /usr/bin/env container=lxc /debootstrap/debootstrap --second-stage >"$work/second.log" 2>&1 ||
      { tail -n 20 "$root/debootstrap/debootstrap.log" >&2; die "debootstrap's second stage failed"; }
  fi
  log "debootstrap: $(since "$t0")"
  t=$EPOCHREALTIME
  configure_apt
  in_root / bash -c 'apt-get update -q && apt-get -y -q dist-upgrade && apt-get clean' >"$work/upgrade.log" 2>&1 ||
    { tail -n 20 "$work/upgrade.log" >&2; die "bringing the root up to date failed"; }
  log "updates: $(since "$t")"
  # What the maker left: package lists, the host's name servers.
  rm -rf "${root:?}"/var/lib/apt/lists/* "${root:?}"/var/cache/apt/*.bin "${root:?}/etc/resolv.conf"
  printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >"$root/etc/hosts"
  echo debian >"$root/etc/hostname"
  dpkg-query --admindir="$root/var/lib/dpkg" -W -f '${Package}\t${Version}\n' >"$work/packages"
  run_step bash -c 'tar "${@:3}" --one-file-system -C "$1" -cf - . | zstd -T0 -q -3 >"$2"' pack \
    "$root" "$work/image" "${tar_options[@]}"
  mv "$work/packages" "$cache/$suite-$arch.packages"
  mv "$work/image" "$image"
  log "image $image ($(du -h "$image" | cut -f1), $(wc -l <"$cache/$suite-$arch.packages") packages) in $(since "$t0")"
}

cmd_run() {
  need_root
  [ $# -eq 2 ] || die "usage: run REPO 'COMMAND'"
  local repo=$1 command=$2 t rc=0
  git -c safe.directory='*' -C "$repo" rev-parse --git-dir >/dev/null 2>&1 || die "not a git checkout: $repo"
  command -v zstd >/dev/null || die "zstd needed (scripts/install-deps.sh test installs it)"
  [ -f "$image" ] || run_step "$BASH" "$0" build || die "no image of $suite $arch"
  mkdir -p "$tmpbase"
  work=$(mktemp -d "$tmpbase/vandrel-root.XXXXXX")
  root=${work:?}/root
  mkdir -m 755 "$root"
  t=$EPOCHREALTIME
  run_step bash -c 'zstd -dcq "$1" | tar "${@:3}" -xpf - -C "$2"' unpack "$image" "$root" "${tar_options[@]}"
  mkdir -p "$root/src"
  run_step git -c safe.directory='*' clone -q --no-hardlinks -- "$repo" "$root/src/project"
  configure_apt
  log "root at $root ($(since "$t")); running in /src/project: $command"
  t=$EPOCHREALTIME
  in_root /src/project bash -lc "$command" || rc=$?
  log "exit status $rc after $(since "$t")"
  exit "$rc"
}

case ${1:-} in
  build) shift; cmd_build "$@" ;;
  run) shift; cmd_run "$@" ;;
  can-run) cmd_can_run ;;
  *) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0" >&2; exit 2 ;;
esac
