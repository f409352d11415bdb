#!/usr/bin/env bash
# A Debian 12 i386 system for qemu-system-i386, made once from Debian's
# packages and cached outside the clone: a raw ext4 disk with 32-bit Wine (its
# prefix made once, inside), Xvfb, openbox, xdotool, Mesa, ImageMagick, CMake
# and MinGW-w64's i686 binutils and C compiler; the kernel and initrd beside it.
# Used where this machine's kernel runs no 32-bit code, so the i686 Windows
# program can still be run under 32-bit Wine (scripts/test-i686-emulated.sh).
#   scripts/i386-system.sh build [--rebuild]   make it unless cached
#   scripts/i386-system.sh dir | key           print the system's folder, or its key
#   scripts/i386-system.sh can-run             exit 0 when it is cached or can be made
#                                              here, else say why and exit 1
#   scripts/i386-system.sh clean [--all]       remove every system but this key's
#                                              (--all: every system and the downloads)
# A cache path that holds a space or a comma, which QEMU's options cannot
# take, is refused by build; clean and the rest take any. A build waiting
# for another run that makes or cleans it says so, and gives up after
# $VANDREL_I386_LOCK_WAIT seconds (default 7200); clean does not wait.
# INT, TERM or HUP stops a build at once, with all it started, and removes
# the maker's folder.
# It is booted by scripts/i386-boot.sh, which its first boot here uses too
# (to make the Wine prefix).
# Cache: $VANDREL_I386_CACHE, default ~/.cache/vandrel-i386 ($XDG_CACHE_HOME):
# one folder per key, a hash of everything that makes the system (packages,
# files put in it, the maker's own code), so changing any makes a new one; the
# two most recently used are kept. Each is a 6 GB sparse disk with about
# 2.7 GB used, with its kernel and initrd; the downloaded packages (about
# 420 MB, in debs/) are kept for the next one. Making it needs root, a kernel
# that mounts binfmt_misc in a user namespace (Linux 6.7 on), the network to
# the host's Debian mirror, debootstrap and qemu-user-static (the second stage
# runs under qemu-i386 in a private user namespace, with binfmt_misc mounted
# there only), then qemu-system-i386.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  linux-image-686 initramfs-tools kmod procps
  wine wine32 fonts-wine
  xvfb xauth openbox xdotool x11-utils
  libgl1 libglx-mesa0 libgl1-mesa-dri libosmesa6
  libxrender1 libxcursor1 libxi6 libxrandr2 libxinerama1 libxcomposite1 libxxf86vm1 libxfixes3
  imagemagick cmake perl file xz-utils cpio
  binutils-mingw-w64-i686 gcc-mingw-w64-i686
)

# The guest's init: mounts what a system needs, the host's folder named on
# the kernel's command line read-only, and a second, writable folder for
# what the job leaves (shared in QEMU's mapped mode: the guest's owners and
# modes are kept as attributes, so nothing it makes there is setuid or a
# device on the host). It runs the job, records the run's id and the job's
# exit status there and powers off. No service manager: nothing else runs.
# Should init itself end (it cannot start, say), the kernel panics, and
# panic=1 with QEMU's -no-reboot ends the machine.
guest_init='#!/bin/bash
mountpoint -q /proc || mount -t proc proc /proc
mountpoint -q /sys || mount -t sysfs sysfs /sys
mountpoint -q /dev || mount -t devtmpfs devtmpfs /dev
mkdir -p /dev/pts /dev/shm
mount -t devpts -o mode=620,ptmxmode=666 devpts /dev/pts
mount -t tmpfs tmpfs /dev/shm
mount -t tmpfs tmpfs /tmp
mount -t tmpfs tmpfs /run
mount -o remount,rw /
hostname vandrel-i386
ip link set lo up 2>/dev/null || ifconfig lo up 2>/dev/null
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 TERM=dumb
arg() { sed -n "s/.*vandrel\.$1=\([^ ]*\).*/\1/p" /proc/cmdline; }
job=$(arg job) share=$(arg share) run=$(arg run)
export VANDREL_OUT=/run/vandrel-out
modprobe 9pnet_virtio
mkdir -p "$share" "$VANDREL_OUT"
# cache=mmap: Wine maps programs from their files, which 9p only allows so.
if ! mount -t 9p -o ro,trans=virtio,version=9p2000.L,msize=262144,cache=mmap share "$share"; then
  echo "vandrel-i386: cannot mount the shared folder $share"
elif ! mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144 out "$VANDREL_OUT"; then
  echo "vandrel-i386: cannot mount the folder for results"
else
  echo "vandrel-i386: running $job (run $run)"
  start=$(cut -d" " -f1 /proc/uptime)
  "$job" </dev/null 2>&1 | tee "$VANDREL_OUT/job.log"
  rc=${PIPESTATUS[0]}
  echo "$run $rc $start $(cut -d" " -f1 /proc/uptime)" >"$VANDREL_OUT/status.new" &&
    mv "$VANDREL_OUT/status.new" "$VANDREL_OUT/status"
  sync
  umount "$VANDREL_OUT" "$share"
fi
sync
mount -o remount,ro / 2>/dev/null
echo o >/proc/sysrq-trigger
sleep 60
'
# dpkg in the new system: a disk made once, and thrown away whole if making
# it fails, needs no fsync per file; manuals and package docs are never read.
dpkg_options='force-unsafe-io
path-exclude=/usr/share/doc/*
path-exclude=/usr/share/man/*
path-exclude=/usr/share/info/*
'
# The Wine prefix, made once by a first boot and kept in the image.
prefix=/var/lib/vandrel/wineprefix
prefix_job='#!/bin/bash
set -e
export WINEARCH=win32 WINEPREFIX='$prefix' WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$(dirname "$WINEPREFIX")"
start=$(cut -d" " -f1 /proc/uptime)
Xvfb :5 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
export DISPLAY=:5
wine wineboot -i
# As scripts/with-wine.sh sets it: a crash ends with a backtrace, no dialog.
wine reg add "HKCU\\Software\\Wine\\WineDbg" /v ShowCrashDialog /t REG_DWORD /d 0 /f
wineserver -w
kill $!
echo "wineboot -i: $(awk -v s=$start "{ printf \"%.0f\", \$1 - s }" /proc/uptime)s of guest time"
test -f "$WINEPREFIX/system.reg"
'
# The disk is found by the initrd with only these modules (MODULES=most
# takes over ten minutes to pack under emulation).
initrd_modules='virtio_pci
virtio_blk
ext4
'

# What the system is made from, named once here: the maker below uses them,
# and the key covers them.
suite=bookworm variant=minbase components=main disk_size=6G
hostname=vandrel-i386
fstab='/dev/vda / ext4 rw 0 1
'
# Systems kept, the most recently used first: two let two branches that make
# different systems take turns without remaking one each time.
keep=2

cache=${VANDREL_I386_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vandrel-i386}
work=

log() { printf '[i386-system] %s\n' "$*" >&2; }
die() { log "error: $*"; exit 2; }
since() { echo $(( $(date +%s) - $1 ))s; }

# The host's Debian mirror, as apt sees it: the first plain suite's (not
# -updates or -security), whatever the host's own release is.
mirror() {
  apt-cache policy 2>/dev/null | awk '$3 ~ /^[a-z]+\/main$/ && $2 ~ /^https?:/ { print $2; exit }'
}

# The second stage of debootstrap, and whatever else runs inside the new root,
# under qemu-i386: a user namespace with the host's ids mapped one to one
# (written from here: newuidmap allows root no such range), a private mount
# namespace with binfmt_misc of its own (the host's handlers stay as they
# are), and a PID namespace for the root's /proc.
in_root() {
  local pid ns rc=0
  unshare --user --mount --pid --fork --propagation private bash -c '
    set -e
    until [ -n "$(cat /proc/self/uid_map)" ]; do sleep 0.1; done
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
    printf ":qemu-i386:M::%s:%s:%s:F\n" \
      "\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00" \
      "\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff" \
      "$(command -v qemu-i386-static)" >/proc/sys/fs/binfmt_misc/register
    mount -t proc proc "$1/proc"
    root=$1; shift
    exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
      DEBIAN_FRONTEND=noninteractive "$@"' in_root "$@" &
  pid=$!
  ns=$(readlink /proc/self/ns/user)
  while [ "$(readlink /proc/$pid/ns/user 2>/dev/null)" = "$ns" ]; do sleep 0.05; done
  echo '0 0 65536' >/proc/$pid/uid_map
  echo '0 0 65536' >/proc/$pid/gid_map
  wait $pid || rc=$?
  return $rc
}

# Makes the system in the folder $1/out from the packages downloaded to
# $cache/debs, working in $1.
make_system() {
  local w=${1:?} m=$2 rootfs=${1:?}/root t
  log "debootstrap, first stage: Debian 12 i386 with ${#packages[@]} packages from $m (downloads kept in $cache/debs)"
  t=$(date +%s)
  mkdir -p "$cache/debs"
  debootstrap --foreign --arch=i386 --variant="$variant" --components="$components" --cache-dir="$cache/debs" \
    --include="$(IFS=,; echo "${packages[*]}")" "$suite" "$rootfs" "$m" >"$w/first.log" 2>&1 ||
    { tail -n 20 "$w/first.log" >&2; die "first stage failed"; }
  log "first stage: $(since "$t")"
  # Written before the second stage, so that the kernel's own initrd is
  # already made with the short module list.
  mkdir -p "$rootfs/etc/initramfs-tools/conf.d" "$rootfs/usr/share/initramfs-tools/modules.d"
  echo MODULES=list >"$rootfs/etc/initramfs-tools/conf.d/vandrel"
  printf '%s' "$initrd_modules" >"$rootfs/usr/share/initramfs-tools/modules.d/vandrel.conf"
  mkdir -p "$rootfs/etc/dpkg/dpkg.cfg.d"
  printf '%s' "$dpkg_options" >"$rootfs/etc/dpkg/dpkg.cfg.d/vandrel"
  t=$(date +%s)
  # (As in a container: debootstrap then makes no device node in a namespace
  # that may not.)
  in_root "$rootfs" /usr/bin/env container=lxc /debootstrap/debootstrap --second-stage >"$w/second.log" 2>&1 ||
    { tail -n 30 "$w/second.log" >&2; tail -n 30 "$rootfs/debootstrap/debootstrap.log" >&2; die "second stage failed"; }
  log "second stage (under qemu-i386): $(since "$t")"
  printf '%s' "$guest_init" >"$rootfs/usr/local/sbin/vandrel-init"
  chmod 755 "$rootfs/usr/local/sbin/vandrel-init"
  printf '%s' "$fstab" >"$rootfs/etc/fstab"
  echo "$hostname" >"$rootfs/etc/hostname"
  rm -rf "${rootfs:?}"/var/cache/apt/archives/*.deb "${rootfs:?}"/var/lib/apt/lists/*
  mkdir -p "$w/out"
  # Readable by anyone who may boot it: the kernel is 0600 in the system.
  install -m 644 "$(readlink -f "$rootfs/vmlinuz")" "$w/out/vmlinuz"
  install -m 644 "$(readlink -f "$rootfs/initrd.img")" "$w/out/initrd.img"
  t=$(date +%s)
  mke2fs -q -t ext4 -L vandrel -d "$rootfs" "$w/out/disk.img" "$disk_size"
  log "disk image (mke2fs -d): $(since "$t")"
  rm -rf --one-file-system "${rootfs:?}"

  # The Wine prefix, made once by booting the new system: the guest runs a
  # job from a folder shared with it.
  mkdir -p "$w/job" "$w/job-out"
  printf '%s' "$prefix_job" >"$w/job/wineboot"
  chmod 755 "$w/job/wineboot"
  t=$(date +%s)
  VANDREL_I386_TIMEOUT=${VANDREL_I386_PREFIX_TIMEOUT:-1800} \
    boot_system "$w/out" write "$w/job" "$w/job-out" "$w/job/wineboot" ||
    { cat "$w/job-out/job.log" >&2 || true; die "wineboot in the guest failed"; }
  log "first boot with wineboot: $(since "$t") ($(grep -h 'wineboot -i:' "$w/job-out/job.log"))"
  printf '%s\n' "${packages[@]}" >"$w/out/packages"
}

# The key: a hash of everything that decides what the system holds, the
# maker's own code included (as bash prints it, so a comment changes
# nothing); not of how a made system is booted.
key() {
  { printf '%s\n' "${packages[@]}"
    printf '%s\n' "$guest_init" "$initrd_modules" "$dpkg_options" "$prefix_job" "$prefix" \
      "$suite" "$variant" "$components" "$disk_size" "$hostname" "$fstab"
    declare -f make_system in_root
  } | sha256sum | cut -c1-12
}
dir=${cache:?}/$suite-i386-$(key)

# The maker's first boot, by the booter.
boot_system() { "$root/scripts/i386-boot.sh" "$@"; }

# Takes the cache's lock: at once when free, else after saying so, waiting
# at most VANDREL_I386_LOCK_WAIT seconds (making a system takes a quarter of
# an hour, an hour and more on two busy processors).
lock_cache() {
  local limit=${VANDREL_I386_LOCK_WAIT:-7200}
  exec 9>"$cache/.lock"
  flock -n 9 && return 0
  log "waiting for $cache/.lock: another run is making or cleaning a system (at most ${limit}s, VANDREL_I386_LOCK_WAIT)"
  in_group flock -w "$limit" 9 || die "gave up after ${limit}s waiting for $cache/.lock"
}

# A long step of the build (waiting for the lock, making the system) runs
# in the background as a process group of its own, so that INT, TERM or HUP
# to this script stops all of it at once (asked with TERM, killed 10 s on),
# before the maker's folder is removed.
step=
in_group() {
  local rc=0
  set -m
  "$@" &
  step=$!
  set +m
  wait "$step" || rc=$?
  step=
  return "$rc"
}
stop_step() {
  [ -n "$step" ] || return 0
  kill -TERM -- -"$step" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 -- -"$step" 2>/dev/null || break; sleep 0.1; done
  kill -KILL -- -"$step" 2>/dev/null || true
  wait "$step" 2>/dev/null || true
  step=
}

# Makes the system unless cached, under the cache's lock.
cmd_build() {
  local rebuild=${1:-} t0 m
  trap 'stop_step; [ -z "$work" ] || rm -rf --one-file-system "$work"' EXIT
  trap 'log "stopped (SIGINT)"; exit 130' INT
  trap 'log "stopped (SIGTERM)"; exit 143' TERM
  trap 'log "stopped (SIGHUP)"; exit 129' HUP
  if [ -f "$dir/disk.img" ] && [ "$rebuild" != --rebuild ]; then touch "$dir"; log "cached: $dir"; return 0; fi
  local why; why=$(cmd_can_make) || die "$why"
  m=$(mirror); [ -n "$m" ] || die "no Debian mirror in the host's apt configuration"
  mkdir -p "$cache"
  lock_cache
  # Another run may have made it while this one waited for the lock.
  if [ -f "$dir/disk.img" ] && [ "$rebuild" != --rebuild ]; then touch "$dir"; log "cached: $dir"; return 0; fi
  # Holding the lock, any folder of a maker is a dead maker's.
  remove_leftovers
  t0=$(date +%s)
  work=$(mktemp -d "$cache/make.XXXXXX")
  in_group make_system "$work" "$m"
  sync -f "$work/out/disk.img"
  rm -rf --one-file-system "${dir:?}"
  mv "$work/out" "$dir"
  sync -f "$cache"
  prune "$keep"
  log "system ready at $dir ($(du -sh --apparent-size "$dir/disk.img" | cut -f1) disk, $(du -sh "$dir/disk.img" | cut -f1) used); made in $(since "$t0")"
}

remove_leftovers() {
  local d
  for d in "$cache"/make.??????; do
    [ -d "$d" ] || continue
    log "removing a dead maker's leftovers: $d ($(du -sh "$d" | cut -f1))"
    rm -rf --one-file-system "${d:?}"
  done
}

# Keeps the $1 most recently used systems, this key's always among them:
# of the cache's folders, only those named as this script names a system.
prune() {
  local n=0 d
  while IFS= read -r -d '' d; do
    d=${cache:?}/${d#* }
    [ "$d" = "$dir" ] && continue
    n=$((n + 1))
    [ "$n" -lt "$1" ] && continue
    log "removing an older system: $d ($(du -sh "$d" | cut -f1))"
    rm -rf --one-file-system "${d:?}"
  done < <(find "$cache" -mindepth 1 -maxdepth 1 -type d -regex '.*/[a-z]+-i386-[0-9a-f]+' -printf '%T@ %f\0' |
    sort -z -rn)
}

# Says why this machine cannot make the system, or nothing when it can.
cmd_can_make() {
  local tool
  case $cache in *[[:space:],]*) echo "the cache's path holds a space or a comma, which QEMU's options cannot take: $cache (VANDREL_I386_CACHE)"; return 1 ;; esac
  [ "$(id -u)" = 0 ] || { echo "making the emulated i386 system needs root (its second stage maps 65536 user ids), and none is cached in $cache (VANDREL_I386_CACHE)"; return 1; }
  for tool in debootstrap qemu-i386-static mke2fs qemu-system-i386; do
    command -v $tool >/dev/null ||
      { echo "$tool missing (apt-get install debootstrap qemu-user-static e2fsprogs qemu-system-x86)"; return 1; }
  done
  unshare --user true 2>/dev/null ||
    { echo "this system may make no user namespace (a chroot, say), which making the emulated i386 system needs"; return 1; }
  # Linux 6.7 and later mount binfmt_misc inside a user namespace; before,
  # the second stage would fail after the whole download.
  unshare --user --map-root-user --mount sh -c 'mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc' 2>/dev/null ||
    { echo "this kernel ($(uname -r)) mounts no binfmt_misc in a user namespace (Linux 6.7 and later do), which making the emulated i386 system needs"; return 1; }
}

# Says why the family cannot run here, or nothing when it can: the system
# cached and readable, or makeable.
cmd_can_run() {
  [ -r "$dir/disk.img" ] && [ -r "$dir/vmlinuz" ] && return 0
  cmd_can_make
}

# Removes what this script made in the cache, and nothing else there.
cmd_clean() {
  mkdir -p "$cache"
  exec 9>"$cache/.lock"
  flock -n 9 || die "the system is being made or cleaned (lock $cache/.lock held)"
  remove_leftovers
  if [ "${1:-}" = --all ]; then
    log "removing every system and the downloaded packages ($(du -sh "$cache" | cut -f1))"
    prune 1
    rm -rf --one-file-system "${dir:?}" "${cache:?}/debs"
  else
    prune 1
  fi
  log "left: $(du -sh "$cache" | cut -f1) in $cache"
}

case ${1:-} in
  build) shift; cmd_build "$@" ;;
  dir) echo "$dir" ;;
  key) key ;;
  can-run) cmd_can_run ;;
  clean) shift; cmd_clean "$@" ;;
  *) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0" >&2; exit 2 ;;
esac
