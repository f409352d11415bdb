#!/usr/bin/env bash
# Prints Vandrel's speed against its floors and its peer, measured side by
# side in one run: reading and converting pictures (against a plain read and
# copy, and stb_image; natively and, under Wine, in the Windows build), a
# frame under Mesa (against the same GL calls bare), the heap of the textures,
# and, under Wine, start-up (against a minimal OpenGL program) and key press
# to repainted frame, and the same two for the native viewer beside the Wine
# product. Not a test: it prints.
#   scripts/bench.sh [RUNS]   (Wine start-ups per program, default 7)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=${1:-7}

scripts/install-deps.sh bench

cmake --preset bench >/dev/null
cmake --build --preset bench --target bench frame_timer vandrel render_frame >/dev/null
windows=$(scripts/windows-preset.sh)
if [ "$windows" = mingw ]; then
  arch="i686 build, 32-bit Wine"
else
  arch="x86_64 build, 64-bit Wine (this kernel runs no 32-bit code)"
fi
# (On such a kernel the i686 build's figures cannot be taken here: the i386
# Linux reader tests run through qemu, which is no fair timing.)
cmake --preset "$windows" >/dev/null
cmake --build --preset "$windows" --target Vandrel inspector minimal_gl read_bench >/dev/null

build/bench/tools/bench/bench

work=$root/build/bench/wine
mkdir -p "$work"
if [ -f textures/sky.bmp ]; then
  pictures=$root/textures
else
  pictures=$work/pictures
  mkdir -p "$pictures"
  build/bench/tools/bench/bench pictures "$pictures"
fi
echo
echo "wine: $(/usr/lib/wine/wine64 --version 2>/dev/null || wine --version); $arch"
if [ "$windows" = mingw64 ]; then
  echo "(the i686 build's reading figures need 32-bit Wine, which this kernel cannot run; the x86_64 build's follow)"
fi
(cd "$work" && "$root/scripts/with-wine.sh" "$root/scripts/wine-exec.sh" "$root/build/$windows/tools/bench/read_bench.exe")

echo
echo "wine: start-up and key press; Mesa software GL; pictures from ${pictures#"$root"/}"
VANDREL_EXE=$root/build/$windows/win32/Vandrel.exe \
MINIMAL_EXE=$root/build/$windows/tools/bench/minimal_gl.exe \
INSPECTOR_EXE=$root/build/$windows/tools/inspector/inspector.exe \
PICTURES=$pictures WORK=$work RUNS=$runs \
  scripts/with-wine.sh bash tools/bench/startup.sh
VANDREL_EXE=$root/build/$windows/win32/Vandrel.exe \
INSPECTOR_EXE=$root/build/$windows/tools/inspector/inspector.exe \
NATIVE_EXE=$root/build/bench/fltk/vandrel \
FRAME_TIMER=$root/build/bench/tools/bench/frame_timer \
RENDER_FRAME=$root/build/bench/tools/render_frame/render_frame \
PICTURES=$pictures WORK=$work RUNS=$runs \
  scripts/with-wine.sh bash tools/bench/native_frames.sh
