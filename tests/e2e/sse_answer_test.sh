#!/usr/bin/env bash
# Windows's answer on SSE2, heard by the zip's program: its entry looks up
# IsProcessorFeaturePresent in KERNEL32 with GetProcAddress and asks it
# whether the system saves the SSE registers and the processor has SSE2
# (win32/startup.cpp). The test-only stand-in for GLU32.DLL beside it
# (fault_harness/, its VANDREL_SSE part) answers that look-up: with a
# function that says no, with null (Windows 95's KERNEL32 has none), or with
# Windows's own function (under Wine: yes). It also sets breakpoints in the
# program, at the addresses the build's unstripped copy gives, and counts
# their entries: the row conversion (bgrToRgbRow, entered once a row), by
# the path it is handed (0 scalar, 1 SSE2, 2 SSSE3), and the SIMD block
# loops it runs. After a no, or no function, every row of the four pictures
# must be converted on the scalar path with no SIMD loop entered; after a
# yes every row on the processor's fastest path, in its loop. Each frame
# must be the native render of the same pictures, and File > Exit must end
# with exit code 0.
# The program stays the zip's, byte for byte (exe_check.sh).
set -uo pipefail
. "$(dirname "$0")/lib.sh"

standin_beside_zip_program
log=$folder/sse.log

# The relative address of a function of the program, from the build's
# symbols (the zip's program is the same code, stripped).
image_base=$("$OBJDUMP" -p "$VANDREL_EXE" | awk '$1 == "ImageBase" { print $2 }')
rva_of() {
  local at
  at=$("$NM" -C "$VANDREL_EXE" | awk -v f="$1(" '$2 ~ /^[tT]$/ && (index($0, " " f) || index($0, "::" f)) { print $1 }')
  [ "$(echo "$at" | wc -w)" = 1 ] && printf '%x' $((0x$at - 0x$image_base))
}
watch=""
for name in bgrToRgbRow bgrToRgbSsse3Blocks bgrToRgbSse2Blocks; do
  rva=$(rva_of $name)
  if [ -z "$rva" ] && [ $name = bgrToRgbSse2Blocks ] && "$OBJDUMP" -f "$VANDREL_EXE" | grep -q pei-x86-64; then
    # SSE2 is in the x86-64 base set, so the 64-bit build inlines this loop
    # into bgrToRgbRow: there only the path handed to it shows the loop.
    echo "    $name: inlined into bgrToRgbRow in the 64-bit build; seen by the path only"
    continue
  fi
  check "$name found once in the build's symbols (rva ${rva:-none})" test -n "$rva"
  case $name in bgrToRgbRow) watch+="$name@$rva+arg " ;; *) watch+="$name@$rva " ;; esac
done
# Every row of the four pictures, each converted by one bgrToRgbRow.
le32() { od -An -t d4 -j "$2" -N 4 "$1" | tr -d ' '; }
rows=0
for name in sky water grass rock; do rows=$((rows + $(le32 "$folder/$name.bmp" 22))); done
# The path the processor itself allows first, as the program asks it.
if grep -qw ssse3 /proc/cpuinfo; then fastest=2; else fastest=1; fi
echo "    $rows rows in the four pictures; this processor's fastest path: $fastest"

# lines RE: how many lines of the log are RE, whole; first RE: the first one's number.
lines() { grep -cxE -- "$1" "$log"; }
first() { grep -nxE -- "$1" "$log" | head -n 1 | cut -d: -f1; }
# before RE1 RE2: the first line that is RE1 comes before the first that is RE2.
before() { local a b; a=$(first "$1") b=$(first "$2"); [ -n "$a" ] && [ -n "$b" ] && [ "$a" -lt "$b" ]; }
entered() { test "$(lines "watch $1 entered $2 times")" = 1; }
# on_path N: bgrToRgbRow was handed path N for every row, no other.
on_path() {
  entered bgrToRgbRow $rows && test "$(lines "watch bgrToRgbRow first argument .*")" = 1 &&
    test "$(lines "watch bgrToRgbRow first argument $1: $rows times")" = 1
}

# sse_case ANSWER LOOKUP QUESTION PATH: the stand-in answers the look-up so;
# the look-up's line must be LOOKUP, the one question's QUESTION (none asked
# when empty), both regular expressions, and every row converted on PATH
# (bgr_rows.h: 0 scalar, 1 SSE2, 2 SSSE3), in that path's loop.
sse_case() {
  echo "# VANDREL_SSE=$1"
  rm -f "$log"
  (cd "$folder" && VANDREL_SSE=$1 VANDREL_WATCH=$watch WINEDLLOVERRIDES="$WINEDLLOVERRIDES;glu32=n,b;winedbg.exe=d" \
    exec "$VANDREL_WINE" "$folder/Vandrel.exe" >/dev/null 2>&1) &
  VIEWER_PID=$!
  if ! check "$1: the window opens" test "$(ask wait 60 Vandrel)" = ok; then
    wait_viewer
    return
  fi
  check "$1: the frame is the native render of the same pictures" matches_native "sse-$1" "$folder"
  ask command 40001 Vandrel >/dev/null
  wait_viewer
  check "$1: File > Exit ends it with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" = 0
  grep -E '^(GetProcAddress|IsProcessorFeaturePresent|watch)' "$log" | sed 's/^/    /'
  check "$1: one look-up of IsProcessorFeaturePresent, in KERNEL32, answered as set" \
    test "$(lines 'GetProcAddress\(.*, IsProcessorFeaturePresent\) = .*')" = 1 -a "$(lines "$2")" = 1
  if [ -n "$3" ]; then
    check "$1: one question: whether SSE2 is saved and present (feature 10), answered as set" \
      test "$(lines 'IsProcessorFeaturePresent\(.*')" = 1 -a "$(lines "$3")" = 1
    check "$1: asked before the first row was converted" before "$3" "bgrToRgbRow first entered"
  else
    check "$1: no question asked" test "$(lines 'IsProcessorFeaturePresent\(.*')" = 0
    check "$1: looked up before the first row was converted" before "$2" "bgrToRgbRow first entered"
  fi
  check "$1: the $rows rows converted, each on path $4" on_path "$4"
  # Each SIMD loop the build has as a function of its own: entered for each
  # row on its path, for none on another.
  local loop path
  for loop in bgrToRgbSse2Blocks:1 bgrToRgbSsse3Blocks:2; do
    path=${loop#*:} loop=${loop%:*}
    [[ $watch == *"$loop@"* ]] || continue
    if [ "$4" = $path ]; then
      check "$1: $loop entered for each row" entered $loop $rows
    else
      check "$1: $loop entered for no row" entered $loop 0
    fi
  done
}

start_inspector
lookup='GetProcAddress\(KERNEL32, IsProcessorFeaturePresent\)'
# As every Windows before XP that has the function answers.
sse_case no "$lookup = stand-in \[answered\]" 'IsProcessorFeaturePresent\(10\) = 0 \[answered\]' 0
# As Windows 95's KERNEL32, which has no such function.
sse_case missing "$lookup = 0 \[answered\]" "" 0
# Windows's own function and answer: yes under Wine, as every x86-64
# processor has SSE2. Every row on the fastest path: the breakpoints do see
# a SIMD path.
sse_case windows "$lookup = 0x[0-9a-f]+" 'IsProcessorFeaturePresent\(10\) = 1' $fastest
finish
