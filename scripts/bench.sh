#!/usr/bin/env bash
# Prints Vandrel's speed against its floors and its peer, measured side by
# side in one run: reading and converting pictures (against a plain read and
# copy, and stb_image; natively and, under Wine, in the Windows build), a
# frame under Mesa (against the same GL calls bare), the heap of the textures,
# and, under Wine, start-up (against the same work done bare, bare_gl, and
# against one cleared frame, minimal_gl) and key press to repainted frame, and
# the same two for the native viewer beside the Wine product and against its
# own floors (bare_fltk --menu, the same work with its menu bar, and
# minimal_fltk); and under Mesa's own Windows frontend (softpipe, its DLLs
# beside the programs, made by scripts/mesa-dlls.sh) a frame on the screen
# through WGL (against the same calls bare, and beside Wine's builtin), the
# start-up and the key press, against the same floors; the same on the
# same DLLs' zink driver (GL over Wine's Vulkan, wine-zink). Not a test: it prints. Last come the README's table rows from this run, ready to
# paste; each row names the command that measures it again.
#   scripts/bench.sh [RUNS] [PART...]
# RUNS: start-ups per program (default 7). PART: memory, frame, read,
# wine-read, wine-startup, native-startup, wine-mesa, wine-zink (default all
# of them).
set -euo pipefail
# Builds use every processor (the presets name no number of jobs).
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=7
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  runs=$1
  shift
fi
parts=("$@")
command="scripts/bench.sh $runs${*:+ $*}"
[ ${#parts[@]} -gt 0 ] || parts=(memory frame read wine-read wine-startup native-startup wine-mesa wine-zink)
for part in "${parts[@]}"; do
  case $part in
    memory | frame | read | wine-read | wine-startup | native-startup | wine-mesa | wine-zink) ;;
    *) echo "unknown part: $part (memory, frame, read, wine-read, wine-startup, native-startup, wine-mesa, wine-zink)" >&2; exit 2 ;;
  esac
done
wanted() { [[ " ${parts[*]} " == *" $1 "* ]]; }

scripts/install-deps.sh bench
# The rest in a process group of its own, stopped as a whole on INT, TERM
# and HUP (the install stays in the foreground: sudo may ask).
. scripts/process-groups.sh
rest_in_group "$root/scripts/bench.sh" "$@"

cmake --preset bench >/dev/null
cmake --build --preset bench --target bench frame_timer vandrel render_frame minimal_fltk bare_fltk >/dev/null
windows=$(scripts/windows-preset.sh)
if [ "$windows" = mingw ]; then
  arch="i686 build under 32-bit Wine"
else
  arch="x86_64 build under 64-bit Wine (this kernel runs no 32-bit code)"
fi
# (On such a kernel the i686 build's figures cannot be taken here: the i386
# Linux reader tests run through qemu, which is no fair timing.)
cmake --preset "$windows" >/dev/null
# Start-up is timed on the program as it ships (stripped, as in the zip).
cmake --build --preset "$windows" --target vandrel_shipped inspector minimal_gl bare_gl read_bench wgl_frames >/dev/null
if wanted wine-mesa || wanted wine-zink; then
  if [ "$windows" = mingw ]; then mesa_dlls=$(scripts/mesa-dlls.sh i686); else mesa_dlls=$(scripts/mesa-dlls.sh x86_64); fi
fi

work=$root/build/bench/wine
mkdir -p "$work"
wine_version=$(/usr/lib/wine/wine64 --version 2>/dev/null || wine --version)
log=$root/build/bench/bench.log
# Other work on the machine slows every figure; the table says how busy it was.
load=$(cut -d' ' -f1-3 /proc/loadavg)

# mesa_frontend DRIVER NOTE: a frame, the start-up and the key press on Mesa's
# DLLs with that driver (GALLIUM_DRIVER). The programs, the pictures and the
# DLLs in one folder, where each program loads its opengl32 from once Wine is
# told to take a native one first; the frame on Wine's builtin too, from a
# folder without them.
mesa_frontend() {
  local mesa=${work:?}/mesa-$1 builtin=${work:?}/builtin exe
  rm -rf "${mesa:?}" "${builtin:?}" && mkdir -p "$mesa" "$builtin"
  cp "$pictures"/*.bmp "$mesa"/ && cp "$pictures"/*.bmp "$builtin"/
  for exe in shipped/Vandrel.exe tools/bench/minimal_gl.exe tools/bench/bare_gl.exe tools/bench/wgl_frames.exe; do
    cp "$root/build/$windows/$exe" "$mesa"/
  done
  cp "$root/build/$windows/tools/bench/wgl_frames.exe" "$builtin"/
  cp "$mesa_dlls"/opengl32.dll "$mesa_dlls"/libgallium_wgl.dll "$mesa"/
  echo
  echo "wine: a frame through WGL, on Wine's builtin and on $2 ($(basename "$mesa_dlls"))"
  (cd "$builtin" && "$root/scripts/with-wine.sh" "$root/scripts/wine-exec.sh" ./wgl_frames.exe)
  (cd "$mesa" && GALLIUM_DRIVER=$1 "$root/scripts/with-wine.sh" bash -c 'WINEDLLOVERRIDES="$WINEDLLOVERRIDES;opengl32=n,b" exec "$0" ./wgl_frames.exe' "$root/scripts/wine-exec.sh")
  VANDREL_EXE=$mesa/Vandrel.exe MINIMAL_EXE=$mesa/minimal_gl.exe BARE_EXE=$mesa/bare_gl.exe \
  INSPECTOR_EXE=$root/build/$windows/tools/inspector/inspector.exe \
  PICTURES=$mesa WORK=$work RUNS=$runs OPENGL_NOTE=$2 GALLIUM_DRIVER=$1 \
    scripts/with-wine.sh bash -c 'WINEDLLOVERRIDES="$WINEDLLOVERRIDES;opengl32=n,b" exec bash tools/bench/startup.sh'
}

# Every figure, printed and kept in the log the table rows are taken from.
measure() {
  native_parts=()
  for part in memory frame read; do wanted $part && native_parts+=("$part"); done
  [ ${#native_parts[@]} -gt 0 ] && build/bench/tools/bench/bench "${native_parts[@]}"

  if [ -f textures/sky.bmp ]; then
    pictures=$root/textures
  else
    pictures=$work/pictures
    mkdir -p "$pictures"
    build/bench/tools/bench/bench pictures "$pictures"
  fi
  echo
  echo "wine: $wine_version; $arch"
  if wanted wine-read; then
    if [ "$windows" = mingw64 ]; then
      echo "(the i686 build's reading figures need 32-bit Wine, which this kernel cannot run; the x86_64 build's follow)"
    fi
    (cd "$work" && "$root/scripts/with-wine.sh" "$root/scripts/wine-exec.sh" "$root/build/$windows/tools/bench/read_bench.exe")
  fi

  if wanted wine-startup; then
    echo
    echo "wine: start-up and key press; Mesa software GL; pictures from ${pictures#"$root"/}"
    VANDREL_EXE=$root/build/$windows/shipped/Vandrel.exe \
    MINIMAL_EXE=$root/build/$windows/tools/bench/minimal_gl.exe \
    BARE_EXE=$root/build/$windows/tools/bench/bare_gl.exe \
    INSPECTOR_EXE=$root/build/$windows/tools/inspector/inspector.exe \
    PICTURES=$pictures WORK=$work RUNS=$runs \
      scripts/with-wine.sh bash tools/bench/startup.sh
  fi
  if wanted wine-mesa; then mesa_frontend softpipe "Mesa's Windows frontend"; fi
  if wanted wine-zink; then mesa_frontend zink "zink, Mesa's GL over Vulkan"; fi
  if wanted native-startup; then
    VANDREL_EXE=$root/build/$windows/shipped/Vandrel.exe \
    INSPECTOR_EXE=$root/build/$windows/tools/inspector/inspector.exe \
    NATIVE_EXE=$root/build/bench/fltk/vandrel \
    MINIMAL_FLTK=$root/build/bench/tools/bench/minimal_fltk \
    BARE_FLTK=$root/build/bench/tools/bench/bare_fltk \
    FRAME_TIMER=$root/build/bench/tools/bench/frame_timer \
    RENDER_FRAME=$root/build/bench/tools/render_frame/render_frame \
    PICTURES=$pictures WORK=$work RUNS=$runs \
      scripts/with-wine.sh bash tools/bench/native_frames.sh
  fi
}
measure 2>&1 | tee "$log"

echo
echo "# the README's table rows from this run (log: ${log#"$root"/})"
machine=$(sed -n 's/^machine: //p' "$log" | head -n 1)
[ -n "$machine" ] || machine="$(grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) logical cores"
echo "Figures of one run of \`$command\` ($(date -u +%Y-%m-%d)): $machine; $(uname -r);" \
  "Mesa llvmpipe; Windows figures from the $arch, ${wine_version}; load average at the start $load."
echo
RUNS=$runs bash tools/bench/table_rows.sh "$log"
