#!/usr/bin/env bash
# Where the native viewer's start-up goes beside the same work done bare with
# its menu bar (bare_fltk --menu), in counts that a busy machine does not
# change: instructions per phase (callgrind), and minor page faults. Each
# program runs to its first frame and no further (first_frame_exit).
#   scripts/with-display.sh tools/bench/startup_counts.sh [RUNS]
# RUNS (default 7): plain launches of each, taking turns, for the page faults
# and CPU time (medians). Needs valgrind and the bench preset's build
# (scripts/bench.sh builds it; or cmake --build --preset bench --target
# vandrel bare_fltk first_frame_exit).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-7}
build=$root/build/bench
viewer=$build/fltk/vandrel
bare=$build/tools/bench/bare_fltk
preload=$build/tools/bench/first_frame_exit.so
work=${build:?}/startup-counts
for file in "$viewer" "$bare" "$preload"; do
  [ -e "$file" ] || { echo "missing $file: build the bench preset first" >&2; exit 1; }
done
command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 1; }
rm -rf "${work:?}" && mkdir -p "$work"
cd "$root/textures"
# Mesa as the benchmarks run it, with a shader cache of this run's own: llvmpipe
# keeps compiled shaders there, keyed by the processor it sees, and valgrind's
# is not the real one, so each kind of run is warmed by one untimed launch.
export LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=1 MESA_SHADER_CACHE_DIR=$work/shader-cache

# run NAME: one launch to the first frame of that program, in this folder.
run() {
  case $1 in
    viewer) "$viewer" ;;
    bare) "$bare" --menu ;;
  esac
}
# profile NAME PROGRAM...: callgrind from launch to the first frame, after one
# untimed run under valgrind that fills the shader cache.
profile() {
  local name=$1 program=("${@:2}")
  FIRST_FRAME_LINGER=2 LD_PRELOAD=$preload valgrind --tool=callgrind --callgrind-out-file=/dev/null "${program[@]}" >/dev/null 2>&1
  LD_PRELOAD=$preload valgrind --tool=callgrind --callgrind-out-file="$work/$name.callgrind" "${program[@]}" >/dev/null 2>&1
  callgrind_annotate --inclusive=yes --threshold=100 "$work/$name.callgrind" 2>/dev/null > "$work/$name.txt"
}
profile viewer "$viewer"
profile bare "$bare" --menu

# ir NAME PATTERN: the inclusive instructions of the first function matching
# PATTERN in NAME's profile (0 if none).
ir() {
  PATTERN=$2 awk '$0 ~ ENVIRON["PATTERN"] { gsub(/,/, "", $1); print $1; found = 1; exit } END { if (!found) print 0 }' \
    "$work/$1.txt"
}
declare -A count
for name in viewer bare; do
  count[$name,total]=$(ir "$name" 'PROGRAM TOTALS')
  count[$name,run]=$(ir "$name" ':Fl::run\(\) ')
  count[$name,show]=$(ir "$name" ':Fl_Window::show\(\) ')
done
count[viewer,main]=$(ir viewer 'main\.cpp:main ')
count[viewer,folder]=$(ir viewer ':enterDataFolderWithoutPictures\(')
count[viewer,draw]=$(ir viewer ':GlView::draw\(\) ')
count[viewer,state]=$(ir viewer ':initRenderState\(\) ')
count[viewer,lists]=$(ir viewer ':compileTextureLists\(\) ')
count[viewer,read]=$(ir viewer ':readBmpFile\(')
count[viewer,convert]=$(ir viewer ':bgrToRgbImage\(')
count[viewer,projection]=$(ir viewer ':resizeProjection\(int, int\) ')
count[viewer,frame]=$(ir viewer ':drawFrame\(\) ')
count[bare,main]=$(ir bare 'bare_fltk\.cpp:main ')
count[bare,folder]=0
count[bare,draw]=$(ir bare ':drawScene\(Fl_Gl_Window&\) ')
count[bare,setup]=$(ir bare ':bareSetUp\(\) ')
count[bare,projection]=$(ir bare ':bareResize\(int, int\) ')
count[bare,frame]=$(ir bare ':bareDrawFrame\(\) ')
count[viewer,setup]=$((count[viewer,state] + count[viewer,lists]))
for name in viewer bare; do
  count[$name,loading]=$((count[$name,total] - count[$name,main]))
  count[$name,window]=$((count[$name,main] - count[$name,run] - count[$name,folder]))
  count[$name,loop]=$((count[$name,run] - count[$name,draw]))
done

# Page faults and CPU time to the first frame, as first_frame_exit prints them.
for name in viewer bare; do FIRST_FRAME_LINGER=2 LD_PRELOAD=$preload run "$name" 2>/dev/null; done
: > "$work/viewer.faults"
: > "$work/bare.faults"
for round in $(seq "$runs"); do
  for name in viewer bare; do
    LD_PRELOAD=$preload run "$name" 2>&1 >/dev/null | sed -n 's/^first frame: minor faults \([0-9]*\), cpu \([0-9.]*\) ms$/\1 \2/p' \
      >> "$work/$name.faults"
  done
done
# System calls of one launch each, when strace is there; the waits on the X
# server and between threads (futex, poll, recvmsg, recvfrom) depend on timing
# and are left out.
if command -v strace >/dev/null; then
  strace -f -c -o "$work/viewer.strace" -E LD_PRELOAD="$preload" "$viewer" >/dev/null 2>&1
  strace -f -c -o "$work/bare.strace" -E LD_PRELOAD="$preload" "$bare" --menu >/dev/null 2>&1
fi
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "# native start-up to the first frame: the viewer against bare_fltk --menu, in instructions (callgrind, warm shader cache)"
printf '%-44s %14s %14s %12s\n' phase viewer "bare --menu" difference
line() {
  printf '%-44s %14s %14s %+12d\n' "$1" "${count[viewer,$2]}" "${count[bare,$2]}" $((count[viewer,$2] - count[bare,$2]))
}
line "loading and linking, before main" loading
line "data-folder check" folder
line "window, menu bar and OpenGL area shown" window
line "event loop, apart from the first draw" loop
line "render state, pictures and lists" setup
line "projection" projection
line "first frame (llvmpipe shaders included)" frame
line "launch to first frame" total
echo "(the viewer's pictures: read ${count[viewer,read]}, converted ${count[viewer,convert]}; bare_fltk reads and swaps them inside its set-up)"
echo "# minor page faults and CPU time to the first frame (medians of $runs launches each, taking turns)"
for name in viewer bare; do
  printf '%-12s %6s faults  %7s ms CPU\n' "$name" "$(cut -d' ' -f1 "$work/$name.faults" | median)" \
    "$(cut -d' ' -f2 "$work/$name.faults" | median)"
done
if [ -s "$work/viewer.strace" ] && [ -s "$work/bare.strace" ]; then
  echo "# system calls of one launch each that differ in number (strace -c; futex, poll, recvmsg, recvfrom left out)"
  calls() { awk '$NF ~ /^[a-z_0-9]+$/ && $NF != "total" && $(NF - 1) ~ /^[0-9]+$/ { print $NF, $4 }' "$work/$1.strace" | sort; }
  join -a1 -a2 -e0 -o 0,1.2,2.2 <(calls viewer) <(calls bare) |
    awk '$1 !~ /^(futex|poll|recvmsg|recvfrom)$/ && $2 != $3 { printf "%-12s viewer %5d  bare --menu %5d  %+d\n", $1, $2, $3, $2 - $3 }'
fi
