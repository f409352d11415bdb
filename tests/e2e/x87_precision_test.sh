#!/usr/bin/env bash
# The program's arithmetic at double precision whatever a driver leaves the
# x87 unit at: the test-only stand-in for GLU32.DLL (fault_harness/, with
# VANDREL_X87=single) leaves 24-bit precision after every glTexImage2D and
# SwapBuffers of the program, as drivers layered on Direct3D are known to,
# and records the projection (glOrtho) and the normals (glNormal3fv) the
# program hands to OpenGL, bit for bit. Through a few sizes and frames, each
# must be what double arithmetic (SSE2) gives.
#
# It holds something only in the 32-bit program, which computes on the x87
# unit: run it where 32-bit Wine runs (scripts/with-wine.sh picks it). The
# 64-bit program computes with SSE2 and passes whatever the unit is set to.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

standin_beside_build_program
log=$folder/x87.log
echo "    $(file -b "$VANDREL_EXE" | cut -d, -f1)"

start_inspector
(cd "$folder" && VANDREL_X87=single WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-};glu32=n,b;winedbg.exe=d" \
  exec "$VANDREL_WINE" "$folder/Vandrel.exe" >/dev/null 2>&1) &
VIEWER_PID=$!
check "the window opens with the stand-in" test "$(ask wait 60 Vandrel)" = ok || finish
check "it draws" test "$(ask shown 20 Vandrel)" = ok

# count PREFIX: lines of the log that start with it.
count() { grep -c "^$1" "$log"; }
# settled PREFIX N: waits until the log holds N such lines.
settled() {
  for _ in $(seq 100); do
    [ "$(count "$1")" -ge "$2" ] && return 0
    sleep 0.1
  done
  return 1
}
# New sizes (the outer size; the client area is what glViewport shows), each
# after a swap left 24 bits; then frames without a size between them, each
# after a swap too.
for size in "500 400" "431 617" "700 300" "333 555" "640 480"; do
  sizes=$(count glOrtho)
  ask size $size Vandrel >/dev/null
  settled glOrtho $((sizes + 1)) || echo "    no new projection at the outer size $size"
done
for _ in 1 2 3; do
  frames=$(count SwapBuffers)
  ask key 0x27 Vandrel >/dev/null  # Right: a repaint
  settled SwapBuffers $((frames + 1))
done
ask command 40001 Vandrel >/dev/null
wait_viewer
check "File > Exit ends it with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0

# What the stand-in did: 24 bits left after the uploads and after the swaps.
left_single() {
  P=$1 perl -ne '$n++, $bad += hex($1) & 0x300 if /^$ENV{P} leaves the x87 control word (0x[0-9a-f]+|0) /;
    END { exit !($n && !$bad) }' "$log"
}
echo "    $(count glTexImage2D) uploads and $(count SwapBuffers) swaps, each leaving 24-bit precision"
check "every upload left 24-bit precision" left_single glTexImage2D
check "every swap left 24-bit precision" left_single SwapBuffers

# The projections: each against double arithmetic of its viewport's size,
# (80 x the longer side) / the shorter side; how many would differ at 24 bits
# shows that the case can tell.
projections=$(perl -ne '
  BEGIN { sub bits { unpack("H*", pack("d>", $_[0])) } }
  if (/^SwapBuffers leaves|^glTexImage2D leaves/) { $left = 1 }
  if (/^glViewport\(0, 0, (\d+), (\d+)\)/) { ($w, $h) = ($1, $2); $h = 1 if $h == 0 }
  if (/^glOrtho\((.*)\)/) {
    my @got = split /, /, $1;
    my ($long, $short) = $w > $h ? ($w, $h) : ($h, $w);
    $short = 1 if $short < 1;  # a width of 0 is bounded as 1
    my $bound = $long * 80 / $short;
    my @want = $w > $h ? (-$bound, $bound, -80, 80, -80, 80) : (-80, 80, -$bound, $bound, -80, 80);
    my $single = unpack("f", pack("f", $bound));
    my $same = join(" ", @got) eq join(" ", map { bits($_) } @want) ? "same" : "DIFFERENT";
    printf "%dx%d %s %s %s\n", $w, $h, $same, $left ? "after-24-bits" : "first",
      $single == $bound ? "exact-at-24" : "inexact-at-24";
    print "  got @got\n  want ", join(" ", map { bits($_) } @want), "\n" if $same ne "same";
    $left = 0;
  }' "$log")
echo "$projections" | sed 's/^/    /'
check "six projections or more, five after 24 bits were left" \
  test "$(echo "$projections" | grep -c ' after-24-bits ')" -ge 5
check "each projection as double arithmetic gives it" test -z "$(echo "$projections" | grep DIFFERENT)"
check "some of them would differ at 24 bits" test "$(echo "$projections" | grep -c inexact-at-24)" -ge 3

# The normals of the water, rock and grass sides, as double arithmetic gives
# them (tests/scene/precision_test.cpp holds the same values).
normals=$(grep -E '^glNormal3fv|^SwapBuffers leaves' "$log" | awk '
  /^SwapBuffers/ { swapped = 1; next }
  { side = n % 3; n++
    want = side == 0 ? "3f5120ca, 3eaaa065, 3ef10606" : side == 1 ? "bf5120ca, 3eaaa067, 3ef10606" \
                                                                  : "00000000, 3eab7479, bf71382b"
    got = substr($0, 13, length($0) - 13)
    if (got != want) print "DIFFERENT side " side ": " got ", want " want
    if (swapped && side == 2) { after++; swapped = 0 } }
  END { print n / 3 " frames, " after + 0 " after a swap" }')
echo "$normals" | sed 's/^/    /'
check "each frame's three normals as double arithmetic gives them" test -z "$(echo "$normals" | grep DIFFERENT)"
check "three frames or more begun after a swap left 24 bits" \
  test "$(echo "$normals" | tail -n 1 | awk '{ print $3 }')" -ge 3

finish
