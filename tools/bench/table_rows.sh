#!/usr/bin/env bash
# The README's figures table, from the log of one run of scripts/bench.sh:
# one Markdown row per measurement, each naming the command that measures it
# again. Parts that did not run give no row.
#   tools/bench/table_rows.sh LOG   (RUNS: the run's start-ups per program, default 7)
set -euo pipefail
runs=${RUNS:-7}

awk -v runs="$runs" '
function cmd(part) { return "`scripts/bench.sh " runs " " part "`" }
# "354.9 us" or "1.499 ms" as the table writes it.
function unit(value, name) { sub(/us$/, "µs", name); return value " " name }
# "M U  (min A U, max B U)" from field i on, as "M U (A U, B U)".
function spread(i,    lo, hi) {
  lo = $(i + 4); sub(/,$/, "", lo); hi = $(i + 7); sub(/\)$/, "", hi)
  return unit($i, $(i + 1)) " (" unit($(i + 3), lo) ", " unit($(i + 6), hi) ")"
}
# "M ms  (min A, max B)" from field i on, as "M ms (A, B)".
function ms(i,    lo, hi) {
  lo = $(i + 3); sub(/,$/, "", lo); hi = $(i + 5); sub(/\)$/, "", hi)
  return $i " ms (" lo ", " hi ")"
}
function ratio(s) { sub(/x$/, "", s); return s "×" }
function row(what, figure, r, target, command) {
  rows[++count] = "| " what " | " figure " | " r " | " target " | " command " |"
}

# The Windows programs end their lines with CR LF.
{ sub(/\r$/, "") }
/^read_bench:/ { wine = 1 }
/^# one frame under Mesa/ { section = "frame"; next }
/^# reading and converting/ { section = "read"; block = wine ? "wine" : "native"; next }
/^# heap as/ { heap = "fresh"; next }
/^# heap kept mapped|^# freed large blocks/ { heap = "reused"; next }
/^# conversion path:/ { path = $4; next }
/^# heap while the four/ { section = "memory"; next }
/^# start-up under Wine on Mesa/ { section = "mesa-startup"; next }
/^# start-up under Wine on zink/ { section = "zink-startup"; next }
/^# key press to repainted frame on zink/ { section = "zink-key"; next }
/^# one frame on the screen through WGL \(zink/ { section = "zink-frame"; next }
/^# key press to repainted frame on Mesa/ { section = "mesa-key"; next }
/^# one frame on the screen through WGL \(softpipe/ { section = "mesa-frame"; next }
/^# one frame on the screen through WGL/ { section = "wgl-frame"; next }
/^# start-up under Wine/ { section = "wine-startup"; next }
/^# key press to repainted frame: posted/ { section = "wine-key"; next }
/^# native viewer/ { section = "native"; sub_section = "launch"; next }

section == "frame" && $2 == "drawFrame" {
  side = $1; sub(/²$/, "", side)
  row("frame, " side "² lists", spread(3), ratio($NF) (side == 128 ? " bare calls" : ""), "≤ 1.05×", cmd("frame"))
}

section == "read" && $2 == "Vandrel" {
  key = block "," heap
  read_median[key] = read_median[key] (read_median[key] ? " / " : "") unit($4, $5)
  read_ratio[key] = read_ratio[key] (read_ratio[key] ? " / " : "") ratio($NF)
  read_path[key] = $3
}
section == "read" && /as fast as stb_image/ {
  key = "stb," heap
  s = $3; sub(/x$/, "", s)
  stb[key] = stb[key] (stb[key] ? " / " : "") s "×"
}

section == "memory" && /^one picture read and converted/ {
  peak = $9; after = $12; sub(/,$/, "", $10)
  memory_one = "peak " peak " B, after " after " B"
}
section == "memory" && /^compileTextureLists/ {
  memory_lists = "peak " $5 " B, " $8 " B held by the lists"
}

section == "wine-startup" && $1 == "minimal_gl" { wine_cleared = ms(2) }
section == "wine-startup" && $1 == "bare_gl" { wine_bare = ms(2) }
section == "wine-startup" && $1 == "Vandrel" { wine_launch = ms(2); wine_vs_bare = ratio($8); wine_vs_cleared = ratio($13) }
section == "wine-key" && $1 == "Vandrel" { wine_key = ms(2) }
section == "wgl-frame" && $1 == "drawFrame" { wgl_frame = unit($2, $3); wgl_ratio = ratio($NF) }
section == "mesa-frame" && $1 == "drawFrame" { mesa_frame = unit($2, $3); mesa_ratio = ratio($NF) }
section == "mesa-startup" && $1 == "minimal_gl" { mesa_cleared = ms(2) }
section == "mesa-startup" && $1 == "bare_gl" { mesa_bare = ms(2) }
section == "mesa-startup" && $1 == "Vandrel" { mesa_launch = ms(2); mesa_vs_bare = ratio($8); mesa_vs_cleared = ratio($13) }
section == "mesa-key" && $1 == "Vandrel" { mesa_key = ms(2) }
section == "zink-frame" && $1 == "drawFrame" { zink_frame = unit($2, $3); zink_ratio = ratio($NF) }
section == "zink-startup" && $1 == "minimal_gl" { zink_cleared = ms(2) }
section == "zink-startup" && $1 == "bare_gl" { zink_bare = ms(2) }
section == "zink-startup" && $1 == "Vandrel" { zink_launch = ms(2); zink_vs_bare = ratio($8); zink_vs_cleared = ratio($13) }
section == "zink-key" && $1 == "Vandrel" { zink_key = ms(2) }

section == "native" && /^launch to first frame/ { sub_section = "launch"; next }
section == "native" && /^key press/ { sub_section = "keys"; next }
section == "native" && /^native launch against its floors/ { sub_section = "floor"; next }
section == "native" && /from the same work to the viewer/ { sub_section = "rest-same"; next }
section == "native" && /from the cleared frame to the viewer/ { sub_section = "rest"; next }
section == "native" && sub_section == "launch" && $1 == "Wine" { launch_wine = ms(2) }
section == "native" && sub_section == "launch" && $1 == "native" { launch_native = ms(2); faster = $NF; sub(/x\)$/, "×", faster) }
section == "native" && sub_section == "keys" && $1 == "Wine" { keys_wine = $2 " ms" }
section == "native" && sub_section == "keys" && $1 == "native" { keys_native = $2 " ms"; keys_ratio = $NF; sub(/x\)$/, "×", keys_ratio) }
section == "native" && sub_section == "floor" && $1 == "minimal_fltk" { native_cleared = ms(2) }
section == "native" && sub_section == "floor" && $1 == "bare_fltk" { native_bare = ms(2) }
section == "native" && sub_section == "floor" && $1 == "bare+menu" { native_bare_menu = ms(2) }
section == "native" && sub_section == "floor" && $1 == "native" {
  native_launch = ms(2); native_vs_bare_menu = ratio($8); native_vs_bare = ratio($14); native_vs_cleared = ratio($16)
}
section == "native" && sub_section == "rest-same" && $2 == "menu" { rest_same = "menu bar " $10 " ms" }
section == "native" && sub_section == "rest-same" && $2 == "Vandrel" { rest_same = rest_same ", the viewer itself " $9 " ms" }
section == "native" && sub_section == "rest" && $2 == "menu" { rest = "menu bar " $10 " ms" }
section == "native" && sub_section == "rest" && $2 == "scene" { rest = rest ", scene " $9 " ms" }
section == "native" && sub_section == "rest" && $2 == "pictures" { rest = rest ", pictures " $9 " ms" }

END {
  print "| measurement | median (min, max) | ratio | target | measured again by |"
  print "|---|---|---|---|---|"
  for (i = 1; i <= count; ++i) print rows[i]
  if ("native,fresh" in read_median) {
    print "| read + convert 256² / 1024² / 4096², fresh heap (" read_path["native,fresh"] ") | " read_median["native,fresh"] " | " read_ratio["native,fresh"] " floor | ≤ 1.5× / 1.15× / 1.15× | " cmd("read") " |"
    print "| read + convert, reused heap (" read_path["native,reused"] ") | " read_median["native,reused"] " | " read_ratio["native,reused"] " floor | ≤ 1.5× / 1.15× / 1.15× | " cmd("read") " |"
    print "| against stb_image, fresh heap | | " stb["stb,fresh"] " as fast | | " cmd("read") " |"
    print "| against stb_image, reused heap | | " stb["stb,reused"] " as fast | ≥ 3× | " cmd("read") " |"
  }
  if ("wine,fresh" in read_median) {
    print "| read + convert under Wine, fresh heap (" read_path["wine,fresh"] ") | " read_median["wine,fresh"] " | " read_ratio["wine,fresh"] " floor | | " cmd("wine-read") " |"
    print "| read + convert under Wine, reused heap | " read_median["wine,reused"] " | " read_ratio["wine,reused"] " floor | | " cmd("wine-read") " |"
  }
  if (wine_launch != "") {
    print "| launch to first frame (Wine) | " wine_launch " | " wine_vs_bare " bare_gl (" wine_bare "); " wine_vs_cleared " minimal_gl (" wine_cleared ") | ≤ 1.05× bare_gl | " cmd("wine-startup") " |"
    print "| key press to repainted frame (Wine, screen captures) | " wine_key " | | ≤ 16.7 ms | " cmd("wine-startup") " |"
  }
  if (mesa_launch != "") {
    print "| frame on the screen through WGL: Wine builtin / Mesa Windows frontend | " wgl_frame " / " mesa_frame " | " wgl_ratio " / " mesa_ratio " bare calls | ≤ 1.05× | " cmd("wine-mesa") " |"
    print "| launch to first frame (Wine, Mesa Windows frontend) | " mesa_launch " | " mesa_vs_bare " bare_gl (" mesa_bare "); " mesa_vs_cleared " minimal_gl (" mesa_cleared ") | ≤ 1.05× bare_gl | " cmd("wine-mesa") " |"
    print "| key press to repainted frame (Wine, Mesa Windows frontend, screen captures) | " mesa_key " | | ≤ 16.7 ms | " cmd("wine-mesa") " |"
  }
  if (zink_launch != "") {
    print "| frame on the screen through WGL: Mesa zink | " zink_frame " | " zink_ratio " bare calls | ≤ 1.05× | " cmd("wine-zink") " |"
    print "| launch to first frame (Wine, Mesa zink) | " zink_launch " | " zink_vs_bare " bare_gl (" zink_bare "); " zink_vs_cleared " minimal_gl (" zink_cleared ") | ≤ 1.05× bare_gl | " cmd("wine-zink") " |"
    print "| key press to repainted frame (Wine, Mesa zink, screen captures) | " zink_key " | | ≤ 16.7 ms | " cmd("wine-zink") " |"
  }
  if (native_launch != "") {
    print "| launch to first frame (native) | " native_launch " | " native_vs_bare_menu " bare_fltk --menu (" native_bare_menu "); " native_vs_bare " bare_fltk (" native_bare "); " native_vs_cleared " minimal_fltk (" native_cleared "); over the same work: " rest_same "; from the cleared frame: " rest " | ≤ 1.05× bare_fltk --menu | " cmd("native-startup") " |"
    print "| launch to first frame, by damage reports: Wine product / native viewer | " launch_wine " / " launch_native " | " faster " faster natively | | " cmd("native-startup") " |"
    print "| key press to repainted frame, by damage reports: Wine / native | " keys_wine " / " keys_native " | " keys_ratio " | | " cmd("native-startup") " |"
  }
  if (memory_one != "") {
    print "| heap: one picture read and converted | " memory_one " | | | " cmd("memory") " |"
    print "| heap: the four texture lists | " memory_lists " | | | " cmd("memory") " |"
  }
}' "$1"
