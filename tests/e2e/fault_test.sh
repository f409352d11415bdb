#!/usr/bin/env bash
# Every failure the program is built to survive, made to happen in the zip's
# program one at a time, and the palette display. A test-only stand-in for
# GLU32.DLL beside the program (fault_harness/, loaded by Wine from the
# program's folder with WINEDLLOVERRIDES=glu32=n,b) makes one chosen import
# fail, or answers as a palette display does, and records the calls it sees
# to faults.log there.
# The program stays the zip's, byte for byte (exe_check.sh).
#
# Each case ends in one line: "as designed" or "NOT AS DESIGNED" with what
# went otherwise; then the total. No case may crash or hang, and each must
# end with exit code 0.
set -uo pipefail
. "$(dirname "$0")/lib.sh"

standin_beside_zip_program
log=$folder/faults.log
rm -rf "${WORK:?}/logs" && mkdir -p "$WORK/logs"  # each case's log, kept

# --- one case --------------------------------------------------------------

cases=0 designed=0
begin_case() {  # begin_case TITLE
  case_title=$1
  case_problems=()
  cases=$((cases + 1))
}
# expect DESCRIPTION COMMAND...: one thing the program must do in the case.
expect() {
  "${@:2}" || case_problems+=("$1")
}
end_case() {
  [ -f "$log" ] && cp "$log" "$WORK/logs/case-$cases.log"
  if [ ${#case_problems[@]} -eq 0 ]; then
    designed=$((designed + 1))
    echo "as designed      $case_title"
  else
    failures=$((failures + 1))
    echo "NOT AS DESIGNED  $case_title"
    printf '      not: %s\n' "${case_problems[@]}"
    [ -f "$log" ] && grep -v '^entry ' "$log" | tail -n 15 | sed 's/^/      log: /'
  fi
}

# launch FAULTS: the zip's program in its own folder, with the stand-in and
# these faults; no crash dialog, so a crash ends the process.
launch() {
  rm -f "$log"
  (cd "$folder" && VANDREL_FAULTS=$1 WINEDLLOVERRIDES="$WINEDLLOVERRIDES;glu32=n,b;winedbg.exe=d" \
    exec "$VANDREL_WINE" "$folder/Vandrel.exe" >/dev/null 2>&1) &
  VIEWER_PID=$!
}
window_opens() { [ "$(ask wait 60 Vandrel)" = ok ]; }
answers() { [ "$(ask ping Vandrel | cut -d' ' -f1)" = ms ]; }
draws() { [ "$(ask shown 10 Vandrel)" = ok ]; }
# ends_with_zero: the program ends (within 30 s) with exit code 0.
ends_with_zero() {
  wait_viewer
  [ "$VIEWER_RC" = 0 ] || { case_problems+=("exit code 0 (got $VIEWER_RC)"); return 0; }
}
# press KEYSYM...: real keys to the viewer's window, while it has one (a
# crashed program has none, and the keys would wait for it).
press() {
  [ "$(ask count Vandrel)" != "count 0" ] || {
    case_problems+=("the window still there for the keys $*")
    return 1
  }
  key "$@"
}
file_exit() { press alt+f x; }
close_request() { ask close Vandrel >/dev/null; }

# le32 FILE OFFSET: the little-endian signed 32-bit number there.
le32() { od -An -t d4 -j "$2" -N 4 "$1" | tr -d ' '; }

# --- the log ---------------------------------------------------------------

# logged PREFIX: a line of the log starts with PREFIX.
logged() { grep -qF -- "$1" < <(cut -c1-${#1} "$log" 2>/dev/null); }
not_logged() { ! logged "$1"; }
count_logged() { if [ -s "$log" ]; then cut -c1-${#1} "$log" | grep -cxF -- "$1"; else echo "no $log"; fi; }
# in_order PREFIX...: lines starting with each PREFIX, in this order.
in_order() {
  local from=0 prefix line
  for prefix in "$@"; do
    line=$(P=$prefix awk -v from=$from 'NR > from && index($0, ENVIRON["P"]) == 1 { print NR; exit }' "$log")
    [ -n "$line" ] || return 1
    from=$line
  done
}
# result_of PREFIX: the result (after " = ") of the first line with PREFIX.
result_of() { P=$1 awk 'index($0, ENVIRON["P"]) == 1 { sub(/.* = /, ""); print $1; exit }' "$log"; }
# log_wait PREFIX [SECONDS]: waits until the log holds such a line.
log_wait() {
  for _ in $(seq $((${2:-10} * 10))); do
    logged "$1" && return 0
    sleep 0.1
  done
  return 1
}
mark() { mark_line=$(wc -l <"$log"); }
# since: the lines logged after the last mark.
since() { tail -n +$((mark_line + 1)) "$log"; }
nothing_since() { [ -z "$(since)" ]; }
# since_is PREFIX...: exactly one line for each PREFIX was logged after the
# mark, in this order.
since_is() {
  [ "$(since | wc -l)" = $# ] || return 1
  local i=0 line lines=("$@")
  while IFS= read -r line; do
    [ "${line:0:${#lines[i]}}" = "${lines[i]}" ] || return 1
    i=$((i + 1))
  done < <(since)
}
# The handles of this run.
handles() {
  dc=$(result_of "GetDC(")
  window=$(sed -n 's/^GetDC(\([^)]*\)).*/\1/p' "$log" | head -n 1)
  context=$(result_of "wglCreateContext(")
}
clean_end() { logged "end blocks-held 0 files-open 0"; }

# The creation steps after the device context, all called whatever came
# before: the creation handling tests no result.
creation_goes_on() {
  in_order "GetDC(" "ChoosePixelFormat(" "SetPixelFormat(" "GetPixelFormat(" "DescribePixelFormat(" \
    "wglCreateContext(" "wglMakeCurrent(" "fopen(sky.bmp" "CreateWindowExA(Vandrel) = "
}
# send MESSAGE WPARAM: the result the window gives.
send() { ask send "$1" "$2" Vandrel; }
WM_QUERYNEWPALETTE=0x030F WM_PALETTECHANGED=0x0311

# The About dialog's control texts, once it has filled them in.
about_texts() { about=$(about_controls); }
text_of() { echo "$about" | awk -v id="$1" '$1 == "control" && $2 == id' | cut -d' ' -f9-; }
all_empty() { local id; for id in "$@"; do [ -z "$(text_of "$id")" ] || return 1; done; }
none_empty() { local id; for id in "$@"; do [ -n "$(text_of "$id")" ] || return 1; done; }
close_about() { ask command 1 About OpenGL >/dev/null && about_closed 5; }

# --- the cases -------------------------------------------------------------

start_inspector

echo "# faults the stand-in refuses: calls it only records, and a name it does not hook"
# The stand-in refuses the fault at load, so the program does not start.
for name in InvalidateRect PostQuitMessage GetPixelFormat UpdateColors free fclose "glGenLists@2 NoSuchCall"; do
  begin_case "$name: refused; the program does not start"
  launch "$name"
  wait_viewer
  expect "the process ends, not with exit code 0 (got $VIEWER_RC)" test "$VIEWER_RC" != 0 -a "$VIEWER_RC" != running
  expect "the stand-in refused ${name##* }" logged "harness: ${name##* } cannot be made to fail"
  expect "no program code ran" not_logged "RegisterClassA("
  end_case
done

echo "# start-up: the class or the window refused"
begin_case "RegisterClassA -> 0: exit 0 at once, no window"
launch "RegisterClassA"
ends_with_zero
expect "RegisterClassA failed" logged "RegisterClassA(Vandrel) = 0 [failed]"
expect "no window is created" not_logged "CreateWindowExA("
expect "the process ends cleanly" clean_end
end_case

begin_case "CreateWindowExA -> null: exit 0 at once, no window"
launch "CreateWindowExA"
ends_with_zero
expect "CreateWindowExA failed" logged "CreateWindowExA(Vandrel) = 0 [failed]"
expect "no creation handling ran" not_logged "GetDC("
expect "the process ends cleanly" clean_end
end_case

# context_case FAULTS TITLE CHECK: creation goes on without a usable context;
# the window, its menus, the keys, About (no OpenGL strings, since no context
# is current; GLU's own) and both ways out work, with exit code 0. CHECK is
# what the case adds.
context_case() {
  begin_case "$2"
  # The close request first, in a run of its own; then the rest.
  launch "$1"
  if window_opens && answers; then
    close_request
    ends_with_zero
  else
    case_problems+=("the window opens for the close request")
    wait_viewer
  fi
  launch "$1"
  if window_opens && answers; then
    handles
    expect "creation goes on: pixel format, palette, context, textures, in order" creation_goes_on
    "$3"
    expect "the menu bar" test "$(ask menu Vandrel)" = "menu present"
    mark
    press Right Up a
    repaints() { since | grep -c "^InvalidateRect($window, null, 0) = "; }
    for _ in $(seq 50); do [ "$(repaints)" -ge 3 ] && break; sleep 0.1; done
    expect "three keys, three repaint requests" test "$(repaints)" = 3
    expect "it answers" answers
    press alt+h a
    if [ "$(ask wait 20 About OpenGL)" = ok ]; then
      about_texts
      expect "About: no OpenGL strings without a current context" all_empty 1000 1001 1002 1003
      expect "About: GLU's version" none_empty 1005
      expect "OK closes About" close_about
    else
      case_problems+=("Alt+H, A opens About")
    fi
    file_exit
    ends_with_zero
    expect "File > Exit releases the context and posts quit 0, in order" \
      in_order "wglMakeCurrent($dc, 0)" "wglDeleteContext($context)" "PostQuitMessage(0)"
    expect "nothing held at the end" clean_end
  else
    case_problems+=("the window opens")
    wait_viewer
  fi
  end_case
}

echo "# creation without a usable context"
get_dc_check() {
  expect "GetDC failed" logged "GetDC($window) = 0 [failed]"
  expect "the null device context went on" logged "ChoosePixelFormat(0) = "
}
context_case "GetDC" "GetDC -> null: window, menus, keys, About, both exits, exit 0" get_dc_check
choose_check() {
  expect "ChoosePixelFormat failed" logged "ChoosePixelFormat($dc) = 0 [failed]"
  expect "SetPixelFormat still called, with index 0" logged "SetPixelFormat($dc, 0) = "
}
context_case "ChoosePixelFormat" "ChoosePixelFormat -> 0: SetPixelFormat still called with 0; as above" choose_check
set_check() { expect "SetPixelFormat failed" logged "SetPixelFormat($dc, $(result_of "ChoosePixelFormat(")) = 0 [failed]"; }
context_case "SetPixelFormat" "SetPixelFormat -> FALSE: as above" set_check
create_check() {
  expect "wglCreateContext failed" logged "wglCreateContext($dc) = 0 [failed]"
  expect "the null context is made current" logged "wglMakeCurrent($dc, 0) = "
}
context_case "wglCreateContext" "wglCreateContext -> null: as above" create_check
current_check() { expect "wglMakeCurrent failed" logged "wglMakeCurrent($dc, $context) = 0 [failed]"; }
context_case "wglMakeCurrent@1" "wglMakeCurrent -> FALSE: as above" current_check

# --- the palette display ---------------------------------------------------

# expected_entries COLOUR_BITS RED RED_SHIFT GREEN GREEN_SHIFT BLUE BLUE_SHIFT:
# the palette's entries as the program must compute them, one line each.
intensity() {  # intensity I SHIFT BITS
  local mask=$(((1 << $3) - 1))
  [ $mask -eq 0 ] && { echo 0; return; }
  echo $(((($1 >> $2) & mask) * 255 / mask))
}
expected_entries() {
  local i
  for ((i = 0; i < 1 << $1; i++)); do
    echo "entry $i $(intensity $i $3 $2) $(intensity $i $5 $4) $(intensity $i $7 $6) 0"
  done
}
entries_as_designed() { diff <(grep '^entry ' "$log") <(expected_entries "$@") >/dev/null; }
# Known entries of the 8-bit format's palette, as (red, green, blue).
named_entries_seen() {
  local entry
  for entry in "0 0 0 0" "1 36 0 0" "7 255 0 0" "56 0 255 0" "64 0 0 85" "155 109 109 170" "192 0 0 255" \
    "255 255 255 255"; do
    grep -qx "entry $entry 0" "$log" || return 1
  done
}
# The palette's entries as the harness saw them, for the record.
show_entries() {
  echo "    CreatePalette's $(grep -c '^entry ' "$log") entries ($1), as (red, green, blue) from entry 0:"
  grep '^entry ' "$log" | awk '{ printf "(%s,%s,%s)%s", $3, $4, $5, (NR % 8 ? " " : "\n") }' | sed 's/^/      /'
}
# The palette of this run, from its creation.
palette_handles() {
  handles
  block=$(sed -n 's/^CreatePalette(\([^)]*\)).*/\1/p' "$log")
  palette=$(result_of "CreatePalette(")
}

# quiet: waits until the log has taken no line for a second: the window
# manager's activation brings palette messages of its own.
quiet() {
  local lines=-1
  for _ in $(seq 20); do
    [ "$(wc -l <"$log")" = "$lines" ] && return 0
    lines=$(wc -l <"$log")
    sleep 0.5
  done
}
# palette_events RESULT SELECTED REALIZED: both palette events; the focus
# event returns RESULT; SELECTED and REALIZED are the log's lines of the
# select and realize calls that each event makes.
palette_events() {
  quiet
  mark
  expect "WM_QUERYNEWPALETTE returns what the realization gave ($1)" test "$(send $WM_QUERYNEWPALETTE 0)" = "result $1"
  expect "... after selecting, realizing and a repaint request of the whole area, without erasing" \
    since_is "$2" "$3" "InvalidateRect($window, null, 0) = 1"
  mark
  expect "WM_PALETTECHANGED from another window returns 0" test "$(send $WM_PALETTECHANGED other)" = "result 0"
  expect "... after selecting, realizing and remapping in place, with no repaint request" \
    since_is "$2" "$3" "UpdateColors($dc) = "
  mark
  expect "WM_PALETTECHANGED from the window itself returns 0" test "$(send $WM_PALETTECHANGED self)" = "result 0"
  expect "... with no call at all" nothing_since
}

echo "# the palette display"
eight_bits="8:3,0,3,3,2,6"
begin_case "8-bit palette: 256 entries as designed, selected, realized; both palette events; File > Exit deletes it"
# RealizePalette answers as a palette display would: 37 entries mapped.
launch "palette=$eight_bits realized=37"
if window_opens && answers; then
  palette_handles
  show_entries "8 bits: red 3 at 0, green 3 at 3, blue 2 at 6"
  expect "a block of 1032 bytes, given to CreatePalette" logged "malloc(1032) = $block"
  expect "version 0x300, 256 entries" logged "CreatePalette($block) = $palette version=0x300 count=256"
  expect "every entry as designed, no flags" entries_as_designed 8 3 0 3 3 2 6
  expect "the known entries of the 8-bit palette" named_entries_seen
  expect "created, selected as a foreground palette, realized, the block released, then the context" \
    in_order "DescribePixelFormat(" "malloc(1032)" "CreatePalette($block)" "SelectPalette($dc, $palette, 0)" \
    "RealizePalette($dc)" "free($block)" "wglCreateContext($dc)"
  palette_events 37 "SelectPalette($dc, $palette, 0) = $palette" "RealizePalette($dc) = 37 [answered]"
  file_exit
  ends_with_zero
  expect "closing: no context current, the context deleted, the palette deleted, quit 0" \
    in_order "wglMakeCurrent($dc, 0)" "wglDeleteContext($context)" "DeleteObject($palette) = 1" "PostQuitMessage(0)"
  expect "nothing held at the end" clean_end
else
  case_problems+=("the window opens")
  wait_viewer
fi
end_case

begin_case "4-bit palette (blue 0 bits): 16 entries, blue 0 in all; the events when nothing is mapped; the close request deletes it"
launch "palette=4:2,0,2,2,0,0 realized=0"
if window_opens && answers; then
  palette_handles
  show_entries "4 bits: red 2 at 0, green 2 at 2, blue 0 bits"
  expect "a block of 72 bytes" logged "malloc(72) = $block"
  expect "version 0x300, 16 entries" logged "CreatePalette($block) = $palette version=0x300 count=16"
  expect "every entry as designed, blue 0 in each" entries_as_designed 4 2 0 2 2 0 0
  expect "selected and realized" in_order "CreatePalette($block)" "SelectPalette($dc, $palette, 0)" \
    "RealizePalette($dc)" "free($block)"
  palette_events 0 "SelectPalette($dc, $palette, 0) = $palette" "RealizePalette($dc) = 0 [answered]"
  close_request
  ends_with_zero
  expect "the close request deletes the palette" in_order "wglDeleteContext($context)" "DeleteObject($palette) = 1"
  expect "nothing held at the end" clean_end
else
  case_problems+=("the window opens")
  wait_viewer
fi
end_case

# GDI_ERROR as the window's result: the unsigned value in LRESULT's width.
case $(od -An -t x2 -j $(($(le32 "$folder/Vandrel.exe" 60) + 24)) -N 2 "$folder/Vandrel.exe" | tr -d ' ') in
  020b) gdi_error=4294967295 ;;  # PE32+
  *) gdi_error=-1 ;;
esac
begin_case "RealizePalette -> GDI_ERROR: the events pass it through unchanged; File > Exit deletes the palette"
launch "palette=$eight_bits RealizePalette"
if window_opens && answers; then
  palette_handles
  expect "created, selected, the realization failed, the block released, then the context" \
    in_order "CreatePalette($block) = $palette" "SelectPalette($dc, $palette, 0) = " \
    "RealizePalette($dc) = 4294967295 [failed]" "free($block)" "wglCreateContext($dc)"
  palette_events $gdi_error "SelectPalette($dc, $palette, 0) = $palette" "RealizePalette($dc) = 4294967295 [failed]"
  expect "it draws" draws
  file_exit
  ends_with_zero
  expect "closing deletes the palette, quit 0" in_order "wglDeleteContext($context) = 1" "DeleteObject($palette) = 1" \
    "PostQuitMessage(0)"
  expect "nothing held at the end" clean_end
else
  case_problems+=("the window opens")
  wait_viewer
fi
end_case

begin_case "SelectPalette -> null: realized all the same; the events as designed; the close request deletes the palette"
launch "palette=$eight_bits realized=37 SelectPalette"
if window_opens && answers; then
  palette_handles
  expect "created, the selection failed, realized, the block released, then the context" \
    in_order "CreatePalette($block) = $palette" "SelectPalette($dc, $palette, 0) = 0 [failed]" \
    "RealizePalette($dc) = 37 [answered]" "free($block)" "wglCreateContext($dc)"
  palette_events 37 "SelectPalette($dc, $palette, 0) = 0 [failed]" "RealizePalette($dc) = 37 [answered]"
  expect "it draws" draws
  close_request
  ends_with_zero
  expect "closing deletes the palette, quit 0" in_order "wglDeleteContext($context) = 1" "DeleteObject($palette) = 1" \
    "PostQuitMessage(0)"
  expect "nothing held at the end" clean_end
else
  case_problems+=("the window opens")
  wait_viewer
fi
end_case

# close_fault_case FAULT TITLE HOW CHECK: on a palette display, FAULT fails
# at closing (HOW: file_exit or close_request); CHECK reads the release in
# the log, and the program ends with exit code 0.
close_fault_case() {
  begin_case "$2"
  launch "palette=$eight_bits realized=37 $1"
  if window_opens && answers; then
    palette_handles
    expect "it draws" draws
    "$3"
    ends_with_zero
    "$4"
    expect "nothing held at the end" clean_end
  else
    case_problems+=("the window opens")
    wait_viewer
  fi
  end_case
}
echo "# closing refused"
context_kept() {
  expect "the context's deletion failed; the palette deleted all the same, then quit 0" \
    in_order "wglMakeCurrent($dc, 0) = 1" "wglDeleteContext($context) = 0 [failed]" "DeleteObject($palette) = 1" \
    "PostQuitMessage(0)"
}
close_fault_case wglDeleteContext "wglDeleteContext fails at File > Exit: the palette deleted all the same; exit 0" \
  file_exit context_kept
palette_kept() {
  expect "the context deleted, the palette's deletion failed, then quit 0" \
    in_order "wglMakeCurrent($dc, 0) = 1" "wglDeleteContext($context) = 1" "DeleteObject($palette) = 0 [failed]" \
    "PostQuitMessage(0)"
}
close_fault_case DeleteObject "DeleteObject fails at the close request: exit 0" close_request palette_kept

# no_palette_round: the window behaves as on a display that needs no
# palette: both palette events return 0 with no call, it draws, About shows
# OpenGL's strings, and File > Exit deletes no palette.
no_palette_round() {
  mark
  expect "WM_QUERYNEWPALETTE returns 0" test "$(send $WM_QUERYNEWPALETTE 0)" = "result 0"
  expect "WM_PALETTECHANGED from another window returns 0" test "$(send $WM_PALETTECHANGED other)" = "result 0"
  expect "... with no call at all" nothing_since
  expect "it draws" draws
  press alt+h a
  if [ "$(ask wait 20 About OpenGL)" = ok ]; then
    about_texts
    expect "About shows OpenGL's strings" none_empty 1000 1001 1002
    expect "OK closes About" close_about
  else
    case_problems+=("Alt+H, A opens About")
  fi
  file_exit
  ends_with_zero
  expect "no palette is deleted" not_logged "DeleteObject("
  expect "nothing held at the end" clean_end
}

begin_case "DescribePixelFormat fails on a palette display: no palette (our choice), then as without one"
launch "palette=$eight_bits DescribePixelFormat"
if window_opens && answers; then
  handles
  expect "DescribePixelFormat failed" logged "DescribePixelFormat($dc, $(result_of "GetPixelFormat("), 40) = 0 [failed]"
  expect "no palette block, no palette" not_logged "CreatePalette("
  expect "nothing selected" not_logged "SelectPalette("
  expect "creation goes on" creation_goes_on
  no_palette_round
else
  case_problems+=("the window opens")
  wait_viewer
fi
end_case

begin_case "the palette block not obtained: no palette (our choice), then as without one"
launch "palette=$eight_bits malloc@1"
if window_opens && answers; then
  handles
  expect "the block's malloc of 1032 bytes failed" logged "malloc(1032) = 0 [failed]"
  expect "no palette created or selected" not_logged "CreatePalette("
  expect "creation goes on, all four textures" test "$(count_logged "glGenLists(1) = ")" = 4
  no_palette_round
else
  case_problems+=("the window opens")
  wait_viewer
fi
end_case

begin_case "CreatePalette -> null on a palette display: SelectPalette and RealizePalette still called, then as without one"
launch "palette=$eight_bits CreatePalette"
if window_opens && answers; then
  palette_handles
  expect "CreatePalette failed, given 256 entries" logged "CreatePalette($block) = 0 [failed] version=0x300 count=256"
  expect "the null palette still selected, realized, and the block released" \
    in_order "CreatePalette($block)" "SelectPalette($dc, 0, 0)" "RealizePalette($dc)" "free($block)" "wglCreateContext("
  no_palette_round
else
  case_problems+=("the window opens")
  wait_viewer
fi
end_case

# --- the pictures ----------------------------------------------------------

# picture_calls NAME: the calls made for that picture, from its opening to
# the end of loading, addresses and handles as P; a release of null
# releases nothing and is left out.
picture_calls() {
  sed -n "/^fopen($1\\.bmp,/,/^CreateWindowExA(Vandrel) = /p" "$log" | sed '$d' \
    | sed -E 's/0x[0-9a-f]+/P/g' | grep -vx 'free(0)'
}
# picture_case NUMBER NAME STEP FAULT CALLS...: the picture NUMBER (1 to 4,
# in loading order) fails at STEP; its calls are CALLS, in the order the
# reader makes them; loading stops there: the pictures before it became lists, no later
# one is opened, no block stays held and every file is closed; the window
# opens, draws and answers, and File > Exit ends it with exit code 0.
picture_case() {
  begin_case "$2.bmp: $3: loading stops there; the window opens and works; exit 0"
  launch "$4"
  if window_opens && answers; then
    expect "it draws" draws
    ask command 40001 Vandrel >/dev/null
    ends_with_zero
    local calls
    calls=$(picture_calls "$2")
    [ "$calls" = "$(printf '%s\n' "${@:5}")" ] || {
      case_problems+=("its calls as designed; they were:")
      while IFS= read -r line; do case_problems+=("  $line"); done <<<"$calls"
    }
    expect "no later picture opened" test "$(count_logged "fopen(")" = "$1"
    expect "the $(($1 - 1)) pictures before it became lists" test "$(count_logged "glGenLists(1) = ")" = $(($1 - 1))
    expect "every block released, every file closed" clean_end
  else
    case_problems+=("the window opens")
    wait_viewer
  fi
  end_case
}

echo "# the pictures: each step of each, refused"
number=0
for name in sky water grass rock; do
  number=$((number + 1))
  picture=$folder/$name.bmp
  # The sizes the reader asks for: the header block, the bits, the RGB buffer.
  width=$(le32 "$picture" 18) height=$(le32 "$picture" 22)
  header=$(($(le32 "$picture" 10) - 14))
  bits=$(le32 "$picture" 34)
  [ "$bits" = 0 ] && bits=$((((24 * width + 31) / 32) * 4 * (height < 0 ? -height : height)))
  rgb=$((((width * 3 + 3) & ~3) * height))
  before=$((3 * (number - 1)))  # reads and blocks of the pictures before it
  opened="fopen($name.bmp, rb) = P"
  picture_case $number $name "it cannot be opened" "fopen@$number" "fopen($name.bmp, rb) = 0 [failed]"
  picture_case $number $name "its file header reads short" "fread@$((before + 1))" \
    "$opened" "fread(P, 14, 1, P) = 0 [short]" "fclose(P) = 0"
  picture_case $number $name "its header block reads short" "fread@$((before + 2))" \
    "$opened" "fread(P, 14, 1, P) = 1" "malloc($header) = P" "fread(P, 1, $header, P) = $((header - 1)) [short]" \
    "free(P)" "fclose(P) = 0"
  picture_case $number $name "its bits read short" "fread@$((before + 3))" \
    "$opened" "fread(P, 14, 1, P) = 1" "malloc($header) = P" "fread(P, 1, $header, P) = $header" \
    "malloc($bits) = P" "fread(P, 1, $bits, P) = $((bits - 1)) [short]" "free(P)" "free(P)" "fclose(P) = 0"
  picture_case $number $name "its header block is not obtained" "malloc@$((before + 1))" \
    "$opened" "fread(P, 14, 1, P) = 1" "malloc($header) = 0 [failed]" "fclose(P) = 0"
  picture_case $number $name "its bits block is not obtained" "malloc@$((before + 2))" \
    "$opened" "fread(P, 14, 1, P) = 1" "malloc($header) = P" "fread(P, 1, $header, P) = $header" \
    "malloc($bits) = 0 [failed]" "free(P)" "fclose(P) = 0"
  picture_case $number $name "its RGB buffer is not obtained" "malloc@$((before + 3))" \
    "$opened" "fread(P, 14, 1, P) = 1" "malloc($header) = P" "fread(P, 1, $header, P) = $header" \
    "malloc($bits) = P" "fread(P, 1, $bits, P) = $bits" "fclose(P) = 0" "malloc($rgb) = 0 [failed]" \
    "free(P)" "free(P)"
done

# glGenLists gives 0 for every picture: its result is not tested, so each
# picture's list calls run at once instead of being recorded. The last one
# run, rock's, leaves its picture as the current texture; no list is made, so
# every face shows it: as a render whose only list holds rock's picture.
rock_only=${WORK:?}/rock-only
rm -rf "${rock_only:?}" && mkdir -p "$rock_only" && cp "$folder/rock.bmp" "$rock_only/sky.bmp"
begin_case "glGenLists -> 0: no list made, loading goes on; the frame draws without lists; About lists the errors; exit 0"
launch "glGenLists"
if window_opens && answers; then
  expect "each of the four pictures read and given list 0" in_order \
    "fopen(sky.bmp, rb) = " "glGenLists(1) = 0 [failed]" "fopen(water.bmp, rb) = " "glGenLists(1) = 0 [failed]" \
    "fopen(grass.bmp, rb) = " "glGenLists(1) = 0 [failed]" "fopen(rock.bmp, rb) = " "glGenLists(1) = 0 [failed]"
  expect "... glGenLists called four times only" test "$(count_logged "glGenLists(")" = 4
  expect "it draws" draws
  expect "every face shows the texture the last picture left" matches_native no-lists "$rock_only"
  press alt+h a
  if [ "$(ask wait 20 About OpenGL)" = ok ]; then
    about_texts
    echo "    About's error lines: $(for id in 1007 1008 1009; do printf '[%s] ' "$(text_of $id)"; done)"
    expect "About's first error line: invalid value (a list 0 made, and called)" test "$(text_of 1007)" = "invalid value"
    expect "... then \"no error\"" test "$(text_of 1008)" = "no error"
    expect "OK closes About" close_about
  else
    case_problems+=("Alt+H, A opens About")
  fi
  file_exit
  ends_with_zero
  expect "nothing held at the end" clean_end
else
  case_problems+=("the window opens")
  wait_viewer
fi
end_case

# --- the About dialog ------------------------------------------------------

echo "# the About dialog"
begin_case "DialogBoxParamA -> -1: ignored; the window stays; exit 0"
launch "DialogBoxParamA"
if window_opens && answers; then
  press alt+h a
  expect "Help > About asks for dialog 102, which fails" log_wait "DialogBoxParamA(102, $(sed -n 's/^GetDC(\([^)]*\)).*/\1/p' "$log")) = -1 [failed]"
  expect "no dialog" test "$(ask count About OpenGL)" = "count 0"
  expect "the window stays and answers" answers
  expect "it draws" draws
  file_exit
  ends_with_zero
else
  case_problems+=("the window opens")
  wait_viewer
fi
end_case

# about_case FAULTS TITLE CHECK: About opens and CHECK reads its texts; OK
# closes it and File > Exit ends the program with exit code 0.
about_case() {
  begin_case "$2"
  launch "$1"
  if window_opens && answers; then
    press alt+h a
    if [ "$(ask wait 20 About OpenGL)" = ok ]; then
      about_texts
      "$3"
      expect "OK closes About" close_about
    else
      case_problems+=("Alt+H, A opens About")
    fi
    file_exit
    ends_with_zero
  else
    case_problems+=("the window opens")
    wait_viewer
  fi
  end_case
}
gl_strings_null() {
  expect "glGetString gave null for all four" in_order "glGetString(0x1f00) = null [failed]" \
    "glGetString(0x1f01) = null [failed]" "glGetString(0x1f02) = null [failed]" "glGetString(0x1f03) = null [failed]"
  expect "... in its four calls" test "$(count_logged "glGetString(")" = 4
  expect "vendor, renderer, version and extensions empty" all_empty 1000 1001 1002 1003
  expect "GLU's version shown" none_empty 1005
  expect "the first error line reads \"no error\"" test "$(text_of 1007)" = "no error"
}
about_case glGetString "glGetString -> null: About's four OpenGL texts empty, the rest shown" gl_strings_null
glu_strings_null() {
  expect "gluGetString gave null for both" \
    in_order "gluGetString(100800) = null [failed]" "gluGetString(100801) = null [failed]"
  expect "... in its two calls" test "$(count_logged "gluGetString(")" = 2
  expect "GLU's version and extensions empty" all_empty 1005 1006
  expect "the four OpenGL texts shown" none_empty 1000 1001 1002 1003
  expect "the first error line reads \"no error\"" test "$(text_of 1007)" = "no error"
}
about_case gluGetString "gluGetString -> null: About's two GLU texts empty, the rest shown" glu_strings_null
error_strings_null() {
  expect "gluErrorString gave null for the one code read (no error)" logged "gluErrorString(0) = null [failed]"
  expect "the six error lines empty" all_empty 1007 1008 1009 1010 1011 1012
  expect "the OpenGL strings and GLU's version shown" none_empty 1000 1001 1002 1003 1005
}
about_case gluErrorString "gluErrorString -> null: About's error lines empty, the rest shown" error_strings_null

stop_inspector
echo "$cases cases: $designed as designed"
finish
