#!/usr/bin/env bash
# Runs a static 32-bit x86 Linux program: directly where the kernel can,
# through qemu's user-mode emulator where it cannot.
here=$(dirname "$0")
if "$here/can-run-32bit.sh"; then exec "$@"; fi
exec qemu-i386-static "$@"
