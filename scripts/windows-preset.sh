#!/usr/bin/env bash
# Prints the CMake preset whose Windows build runs under Wine on this machine:
# "mingw" (the i686 product, 32-bit Wine) where 32-bit programs run, else
# "mingw64" (the same sources for x86_64, 64-bit Wine), for kernels without
# IA-32 emulation.
if "$(dirname "$0")/can-run-32bit.sh"; then echo mingw; else echo mingw64; fi
