#!/usr/bin/env bash
# Exits 0 when this machine runs 32-bit x86 programs, which Wine's 32-bit
# loader is. Kernels booted without IA-32 emulation refuse them ("Exec format
# error"); there the Windows tests run on the 64-bit build under 64-bit Wine.
probe=$(mktemp -d)
trap 'rm -rf "${probe:?}"' EXIT
printf '.globl _start\n_start:\n movl $1, %%eax\n movl $0, %%ebx\n int $0x80\n' > "$probe/p.s"
as --32 "$probe/p.s" -o "$probe/p.o" 2>/dev/null && ld -m elf_i386 "$probe/p.o" -o "$probe/p" 2>/dev/null || exit 1
"$probe/p" 2>/dev/null
