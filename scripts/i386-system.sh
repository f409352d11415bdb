#!/usr/bin/env bash
# A Debian 12 i386 system for qemu-system-i386, made once from Debian's
# packages and cached outside the clone: a raw ext4 disk with 32-bit Wine (its
# prefix made once, inside), Xvfb, openbox, xdotool, Mesa, ImageMagick, CMake
# and MinGW-w64's i686 binutils and C compiler; the kernel and initrd beside it.
# Used where this machine's kernel runs no 32-bit code, so the i686 Windows
# program can still be run under 32-bit Wine (scripts/test-i686-emulated.sh).
#   scripts/i386-system.sh build [--rebuild]   make it unless cached
#   scripts/i386-system.sh dir                 print the cached system's folder
#   scripts/i386-system.sh boot snapshot|write SHARE JOB [SMP]
#       boot it (snapshot leaves the cached disk as it is; write changes it),
#       with the host's folder SHARE at the same path in the guest (9p); the
#       guest runs the executable JOB, a path inside SHARE, with its output
#       in JOB.log and "EXIT START END" (guest seconds) in JOB.status, then
#       powers off. Exits with JOB's exit status.
# Cache: $VANDREL_I386_CACHE, default ~/.cache/vandrel-i386 ($XDG_CACHE_HOME),
# one folder per key; the key is a hash of the package list and of the files
# this script puts in the system, so changing either makes a new one. Making
# it needs root, the network to the host's Debian mirror, debootstrap and
# qemu-user-static (the second stage runs under qemu-i386 in a private user
# namespace, with binfmt_misc mounted there only), then qemu-system-i386.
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

# The guest's init: mounts what a system needs and the shared folder named on
# the kernel's command line, runs the job there, records its exit status
# beside it and powers off. No service manager: nothing else runs.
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
job=$(sed -n "s/.*vandrel\.job=\([^ ]*\).*/\1/p" /proc/cmdline)
share=$(sed -n "s/.*vandrel\.share=\([^ ]*\).*/\1/p" /proc/cmdline)
modprobe 9pnet_virtio
mkdir -p "$share"
# cache=mmap: Wine maps programs from their files, which 9p only allows so.
if mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144,cache=mmap share "$share"; then
  echo "vandrel-i386: running $job"
  start=$(cut -d" " -f1 /proc/uptime)
  "$job" </dev/null 2>&1 | tee "$job.log"
  rc=${PIPESTATUS[0]}
  echo "$rc $start $(cut -d" " -f1 /proc/uptime)" >"$job.status"
  umount "$share"
else
  echo "vandrel-i386: cannot mount the shared folder $share"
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

cache=${VANDREL_I386_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vandrel-i386}
key=$(printf '%s\n' "${packages[@]}" "$guest_init" "$initrd_modules" "$dpkg_options" "$prefix_job" | sha256sum | cut -c1-12)
dir=$cache/bookworm-i386-$key
work=

log() { printf '[i386-system] %s\n' "$*" >&2; }
die() { log "error: $*"; exit 2; }
since() { echo $(( $(date +%s) - $1 ))s; }

# The host's Debian mirror, as apt sees it.
mirror() {
  apt-cache policy 2>/dev/null | awk '$3 == "bookworm/main" && $2 ~ /^https?:/ { print $2; exit }'
}

# The qemu-system-i386 command line (TCG: there is no KVM where this is
# needed). QEMU 7.2's TCG mishandles SMAP/SMEP on the iret back to a Windows
# program, which then oopses: both are turned off.
boot_cmd() {
  local mode=$1 share=$2 job=$3 smp=${4:-1} drive accel=tcg
  drive="file=$dir/disk.img,if=virtio,format=raw,cache=unsafe"
  [ "$mode" = snapshot ] && drive+=",snapshot=on"
  [ "$smp" -gt 1 ] && accel=tcg,thread=multi
  qemu=(qemu-system-i386 -machine pc -accel "$accel" -cpu max,-smap,-smep -smp "$smp" -m 2047
    -nographic -no-reboot -nic none -kernel "$dir/vmlinuz" -initrd "$dir/initrd.img"
    -drive "$drive"
    -virtfs "local,path=$share,mount_tag=share,security_model=passthrough,id=share"
    -append "root=/dev/vda rw console=ttyS0 quiet loglevel=3 init=/usr/local/sbin/vandrel-init vandrel.share=$share vandrel.job=$job")
}

cmd_boot() {
  [ $# -ge 3 ] || die "usage: boot snapshot|write SHARE JOB [SMP]"
  case $2$3 in *[[:space:],]*) die "the shared folder and the job's path must hold no space or comma" ;; esac
  case $3 in "$2"/*) ;; *) die "the job $3 is not inside the shared folder $2" ;; esac
  [ -f "$dir/disk.img" ] || die "no system at $dir: run scripts/i386-system.sh build"
  command -v qemu-system-i386 >/dev/null || die "qemu-system-i386 missing: apt-get install qemu-system-x86"
  boot_cmd "$@"
  rm -f "$3.status" "$3.log"
  "${qemu[@]}" </dev/null
  [ -f "$3.status" ] || die "the guest ended without the job's exit status"
  return "$(cut -d' ' -f1 "$3.status")"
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

cmd_build() {
  [ "$(id -u)" = 0 ] || die "must run as root"
  if [ -f "$dir/disk.img" ] && [ "${1:-}" != --rebuild ]; then log "cached: $dir"; return 0; fi
  local t0 t rootfs m
  for tool in debootstrap qemu-i386-static mke2fs qemu-system-i386; do
    command -v $tool >/dev/null || die "$tool missing (apt-get install debootstrap qemu-user-static e2fsprogs qemu-system-x86)"
  done
  m=$(mirror); [ -n "$m" ] || die "no bookworm mirror in the host's apt configuration"
  mkdir -p "$cache"
  exec 9>"$cache/.lock"; flock 9
  # Another run may have made it while this one waited for the lock.
  if [ -f "$dir/disk.img" ] && [ "${1:-}" != --rebuild ]; then log "cached: $dir"; return 0; fi
  t0=$(date +%s)
  work=$(mktemp -d "$cache/make.XXXXXX")
  trap '[ -z "$work" ] || rm -rf --one-file-system "$work"' EXIT
  rootfs=$work/root
  log "debootstrap, first stage: Debian 12 i386 with ${#packages[@]} packages from $m (downloads kept in $cache/debs)"
  t=$(date +%s)
  mkdir -p "$cache/debs"
  debootstrap --foreign --arch=i386 --variant=minbase --components=main --cache-dir="$cache/debs" \
    --include="$(IFS=,; echo "${packages[*]}")" bookworm "$rootfs" "$m" >"$work/first.log" 2>&1 ||
    { tail -n 20 "$work/first.log" >&2; die "first stage failed"; }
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
  in_root "$rootfs" /usr/bin/env container=lxc /debootstrap/debootstrap --second-stage >"$work/second.log" 2>&1 ||
    { tail -n 30 "$work/second.log" >&2; tail -n 30 "$rootfs/debootstrap/debootstrap.log" >&2; die "second stage failed"; }
  log "second stage (under qemu-i386): $(since "$t")"
  printf '%s' "$guest_init" >"$rootfs/usr/local/sbin/vandrel-init"
  chmod 755 "$rootfs/usr/local/sbin/vandrel-init"
  printf '/dev/vda / ext4 rw 0 1\n' >"$rootfs/etc/fstab"
  echo vandrel-i386 >"$rootfs/etc/hostname"
  rm -rf "$rootfs"/var/cache/apt/archives/*.deb "$rootfs"/var/lib/apt/lists/*
  mkdir -p "$work/out"
  cp -L "$rootfs/vmlinuz" "$work/out/vmlinuz"
  cp -L "$rootfs/initrd.img" "$work/out/initrd.img"
  t=$(date +%s)
  mke2fs -q -t ext4 -L vandrel -d "$rootfs" "$work/out/disk.img" 6G
  log "disk image (mke2fs -d): $(since "$t")"
  rm -rf --one-file-system "$rootfs"

  # The Wine prefix, made once by booting the new system: the guest runs a
  # job from a folder shared with it.
  mkdir -p "$work/job"
  printf '%s' "$prefix_job" >"$work/job/wineboot"
  chmod 755 "$work/job/wineboot"
  local saved_dir=$dir
  dir=$work/out
  t=$(date +%s)
  cmd_boot write "$work/job" "$work/job/wineboot" || { cat "$work/job/wineboot.log" >&2 || true; die "wineboot in the guest failed"; }
  log "first boot with wineboot: $(since "$t") ($(grep -h 'wineboot -i:' "$work/job/wineboot.log"))"
  dir=$saved_dir
  rm -rf "$dir"
  mv "$work/out" "$dir"
  printf '%s\n' "${packages[@]}" >"$dir/packages"
  # Systems of earlier keys are 2.7 GB each and no longer used by this script.
  find "$cache" -maxdepth 1 -name 'bookworm-i386-*' ! -path "$dir" -exec rm -rf --one-file-system {} +
  log "system ready at $dir ($(du -sh --apparent-size "$dir/disk.img" | cut -f1) disk, $(du -sh "$dir/disk.img" | cut -f1) used); made in $(since "$t0")"
}

case ${1:-} in
  build) shift; cmd_build "$@" ;;
  dir) echo "$dir" ;;
  boot) shift; cmd_boot "$@" ;;
  *) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0" >&2; exit 2 ;;
esac
