#!/usr/bin/env bash
# The emulated i386 system's cache key follows everything that makes the
# system: a copy of scripts/i386-system.sh with one such thing changed must
# give another key, and one with only a comment changed the same key (a
# cached system is not remade for a comment). Each change must also have hit
# the copy, or the case proves nothing.
#   system_key_test.sh SOURCE_DIR
set -uo pipefail
script=$1/scripts/i386-system.sh
work=$(mktemp -d)
trap 'rm -rf "${work:?}"' EXIT
key() { VANDREL_I386_CACHE=$work/cache bash "$1" key; }
base=$(key "$script")
[[ $base =~ ^[0-9a-f]{12}$ ]] || { echo "FAIL - no key from $script: '$base'"; exit 1; }

failed=0 n=0
# name | sed expression | same or new
cases=(
  "disk size|s/disk_size=6G/disk_size=8G/|new"
  "debootstrap variant|s/variant=minbase/variant=buildd/|new"
  "debootstrap suite|s/^suite=bookworm/suite=trixie/|new"
  "debootstrap components|s/components=main /components=main,contrib /|new"
  "initramfs MODULES setting|s/echo MODULES=list/echo MODULES=dep/|new"
  "initrd module list|s/^virtio_blk\$/virtio_scsi/|new"
  "fstab|s#^fstab='/dev/vda / ext4 rw 0 1#fstab='/dev/vda / ext4 rw,noatime 0 1#|new"
  "hostname|s/^hostname=vandrel-i386/hostname=other/|new"
  "a package|s/ cpio\$/ cpio less/|new"
  "the guest's init|s/msize=262144,cache=mmap/msize=131072,cache=mmap/|new"
  "the prefix job|s/wine wineboot -i/wine wineboot -u/|new"
  "dpkg's options|s/^dpkg_options='force-unsafe-io/dpkg_options='force-confold/|new"
  "the maker's code|s/rm -rf \"\${rootfs:?}\"\/var\/cache\/apt\/archives\/\*.deb/rm -rf \"\${rootfs:?}\"\/var\/cache\/apt\/archives/|new"
  "the second stage's namespace|s/echo '0 0 65536' >\/proc\/\$pid\/uid_map/echo '0 0 4096' >\/proc\/\$pid\/uid_map/|new"
  "a comment in the maker|s/^  # Written before the second stage, so/  # Written first, so/|same"
  "how the cache is cleaned|s/removing an older system/removing an old system/|same"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name expr want <<<"$c"
  n=$((n + 1))
  sed "$expr" "$script" >"$work/copy.sh"
  if cmp -s "$script" "$work/copy.sh"; then
    echo "FAIL - $name: the change did not apply ($expr)"; failed=$((failed + 1)); continue
  fi
  got=$(key "$work/copy.sh")
  if { [ "$want" = new ] && [ "$got" != "$base" ]; } || { [ "$want" = same ] && [ "$got" = "$base" ]; }; then
    echo "ok - $name: $want key ($got)"
  else
    echo "FAIL - $name: wanted the $want key, got $got against $base"; failed=$((failed + 1))
  fi
done
echo "$((n - failed)) passed, $failed failed"
[ "$failed" = 0 ]
