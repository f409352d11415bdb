#!/usr/bin/env bash
# The i386 viewer's projection at the window sizes where the x87's 64-bit
# precision, at which Linux starts a process, rounds otherwise than double
# arithmetic (2137 x 2087 the smallest of 316 up to 4096 x 4096): the viewer
# run by qemu-i386 where the kernel runs no 32-bit code, with a test-only
# library preloaded (x87_probe.cpp) that records its glViewport and glOrtho
# calls, the control word at its first OpenGL call and a long double
# computation at each frame's first call, and leaves 64-bit precision after
# every swap, as a driver may. Each projection must be double arithmetic's,
# bit for bit, and the process's own precision stays Linux's 64 bits: the
# viewer sets 53 bits only around its own arithmetic. Expects VANDREL (the
# i386 viewer),
# EMULATOR, PROBE (the library), TEXTURES and WORK.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

mkdir -p "$WORK"
run=${WORK:?}/textured
rm -rf "${run:?}" && mkdir -p "$run" && cp "$TEXTURES"/*.bmp "$run"/
probed_viewer "$EMULATOR"
echo "    $(file -b "$VANDREL_BUILT" | cut -d, -f1-2)"

check "the window opens under $EMULATOR" start_viewer "$run" || finish
# Its context is made at its first frame, seconds later under an emulator.
for _ in $(seq 600); do grep -q "^first glEnable" "$log" 2>/dev/null && break; sleep 0.1; done
check "the viewer's first OpenGL call finds the x87 unit at 64-bit precision, as Linux starts a process" \
  grep -q "^first glEnable control word 0x3[0-9a-f][0-9a-f]$" "$log"
grep "^first glEnable" "$log" | sed 's/^/    /'
left_extended() { grep -q '^glXSwapBuffers leaves the control word 0x3[0-9a-f][0-9a-f]$' "$log"; }

# The main window is the OpenGL area and the menu bar above it.
menu=$(($(size "$MAIN" | cut -dx -f2) - $(size "$GL" | cut -dx -f2)))
for area in "2137 2087" "2087 2137" "2051 2944" "2248 2231" "2063 4059"; do
  set -- $area
  before=$(grep -c '^glOrtho' "$log")
  xdotool windowsize --sync "$MAIN" "$1" $(($2 + menu))
  for _ in $(seq 600); do
    grep -q "^glViewport(0, 0, $1, $2)" "$log" && [ "$(grep -c '^glOrtho' "$log")" -gt "$before" ] && break
    sleep 0.1
  done
done

# Each projection against double arithmetic of its viewport's size.
projections=$(perl -ne '
  BEGIN { sub bits { unpack("H*", pack("d>", $_[0])) } }
  if (/^glViewport\(0, 0, (\d+), (\d+)\)/) { ($w, $h) = ($1, $2) }
  if (/^glOrtho\((.*)\)/) {
    my @got = split /, /, $1;
    my ($long, $short) = $w > $h ? ($w, $h) : ($h, $w);
    $short = 1 if $short < 1;
    my $bound = $long * 80 / $short;
    my @want = $w > $h ? (-$bound, $bound, -80, 80, -80, 80) : (-80, 80, -$bound, $bound, -80, 80);
    my $same = join(" ", @got) eq join(" ", map { bits($_) } @want);
    printf "%dx%d %s\n", $w, $h, $same ? "same" : "DIFFERENT: got @got[0..3], want " .
      join(" ", map { bits($_) } @want[0..3]);
  }' "$log")
echo "$projections" | sed 's/^/    /'
for area in 2137x2087 2087x2137 2051x2944 2248x2231 2063x4059; do
  check "$area: the projection as double arithmetic gives it" grep -qx "$area same" <<<"$projections"
done
check "no projection otherwise" test -z "$(grep DIFFERENT <<<"$projections")"
check "the swaps left 64-bit precision" left_extended
long_double_exact 5

key alt+f x
wait_viewer
check "File > Exit ends it with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0
finish
