#!/usr/bin/env bash
# Builds everything and runs every test: native (plain and sanitized, with a
# bounded fuzz run; the viewer in a private X display and in a headless
# Wayland session), the arm64 build under qemu, the 32-bit Windows build, and
# the Windows tests and end-to-end tests under Wine in a private X display
# (where 32-bit code cannot run: on the x86_64 build, then on the i686 build
# in an emulated i386 system).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/install-deps.sh test
# (Asked after the install: the probe needs the assembler.)
windows=$(scripts/windows-preset.sh)
[ "$windows" = mingw ] || scripts/install-deps.sh emulated
# The rest runs in a process group of its own, which INT, TERM and HUP to
# this script stop as a whole: the build, ctest and the tests it runs.
# (The installs above stay in the foreground: sudo may ask for a password.)
. scripts/process-groups.sh
rest_in_group "$root/scripts/test.sh" "$@"

step() { printf '\n=== %s === (%s)\n' "$*" "$(date +%T)"; }

# This kernel runs no 32-bit code: the i686 program's Windows tests run at
# the end in an emulated Debian i386 system (scripts/test-i686-emulated.sh).
# Making that system (once, cached) is mostly one processor's work for about
# a quarter of an hour, so it runs meanwhile, at the lowest priority so that
# the timed tests here keep their processors; its own group, stopped if this
# script ends early. Whether it can run here is asked now, so that a family
# skipped is said at the start, not after half an hour.
image_pid= image_skip=
if [ "$windows" = mingw64 ]; then
  mkdir -p build/emulated
  if image_skip=$(scripts/i386-system.sh can-run); then
    # setsid makes a new session, which the kernel's autogroup schedules as
    # a group of its own at nice 0 against this one: nice alone would act
    # only inside that group. The group's own nice is set too.
    setsid bash -c 'echo 19 >/proc/self/autogroup 2>/dev/null || true
      exec nice -n 19 scripts/i386-system.sh build' >build/emulated/image.log 2>&1 </dev/null &
    image_pid=$!
    trap '[ -z "$image_pid" ] || kill -TERM -- -"$image_pid" 2>/dev/null || true' EXIT
  else
    echo "note: the i686 build's Windows tests in the emulated i386 system will be skipped: $image_skip"
  fi
fi
# Every other test this run skips, named now with the reason (CTest says
# so only as each family ends): the .deb in a pristine root, which needs
# root and no chroot around this one; the scaled and Wayland viewer tests,
# which need FLTK 1.4.
if ! why=$(scripts/pristine-root.sh can-run); then
  echo "note: deb_fresh_machine (the .deb in a pristine Debian root) will be skipped: $why"
fi
fltk=$(fltk-config --version)
case $fltk in
  1.[0-3].*) echo "note: fltk_scale_x11_e2e, fltk_sway_scale1_e2e and fltk_sway_scale2_e2e will be skipped: the viewer is built with FLTK $fltk, which neither scales its windows nor speaks Wayland (1.4 does)" ;;
esac

step "native build and tests (Mesa OSMesa; the FLTK viewer and its .deb in a private X display, under Weston with Xwayland and, with FLTK 1.4, as a Wayland client of a headless sway, by Debian's tools and in a pristine Debian root)"
cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native
# ctest lists a skipped test without its output: say why it was skipped.
grep -h '^SKIPPED: ' build/native/Testing/Temporary/LastTest.log || true
# The Wayland client's tests, where they ran: the viewer's own connection to
# sway, and no Xwayland.
grep -hE '^(    its connection: |ok   - (it is a Wayland client|no Xwayland runs|still no Xwayland ran))' \
  build/native/Testing/Temporary/LastTest.log || true

step "sanitized build and tests (ASan, UBSan, LSan; bounded fuzzing, and the long fuzz run in short form)"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
ctest --preset sanitize
# The long fuzz run's script, short: it builds the fuzz target as the long
# run does, so a change that breaks that build shows here.
scripts/fuzz-long.sh 20000

step "BMP reader tests at 32-bit width, the scene's arithmetic on the x87 unit against SSE2 (i386 Linux; qemu where the kernel runs no 32-bit code)"
cmake -S tests/reader32 -B build/reader32 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/linux-i386.cmake" >/dev/null
cmake --build build/reader32 -j2
(cd build/reader32 && ctest --output-on-failure --no-tests=error)
# The scene's OpenGL calls on the x87 unit, whatever precision it was left
# at: through OSMesa, and in the i386 viewer in a private X display; and
# Mesa's shader cache of the i386 OSMesa kept out of the home.
cmake --preset i386 >/dev/null
cmake --build --preset i386 --target scene_precision_test render_frame vandrel x87_probe
ctest --preset i386 -R 'scene_precision_test|fltk_x87_emulated|osmesa_shader_cache'

step "arm64 by Debian's cross compiler: the portable code's tests and the viewer (against the native render, File > Exit) under qemu-aarch64"
cmake --preset arm64 >/dev/null
cmake --build --preset arm64
ctest --preset arm64

step "Mesa's own Windows OpenGL (WGL frontend, softpipe), a second OpenGL for the Windows tests: from the release's mesa source, or from its cache"
# (The architecture of the build the Windows tests run on.)
if [ "$windows" = mingw ]; then mesa_arch=i686; else mesa_arch=x86_64; fi
mesa_dlls=$(scripts/mesa-dlls.sh "$mesa_arch")

step "32-bit Windows build (Vandrel.exe, PE32 i386) and its packages"
cmake --preset mingw -DVANDREL_MESA_DLLS="$([ "$mesa_arch" = i686 ] && echo "$mesa_dlls")" >/dev/null
cmake --build --preset mingw
# (file 5.44, Debian 12's, says "PE32 executable (GUI) Intel 80386"; 5.46,
# Debian 13's, "PE32 executable for MS Windows 4.00 (GUI), Intel i386".)
file build/mingw/win32/Vandrel.exe | grep -qE 'PE32 executable .*\(GUI\),? Intel (80386|i386)' || {
  echo "Vandrel.exe is not a PE32 GUI executable for i386" >&2; exit 1; }
# Its packages: the zip, the installer and SHA256SUMS (the icon needs the
# native render_frame built above).
cmake --build --preset mingw --target package
# The zip's program read against the build's, without running it: size,
# imports against the list of each one's first Windows, PE header against
# Windows 95 and NT 4.0, the i486's instructions; and the installer's imports
# (the Wine package tests read the zip's and the installed one of the build
# they run again).
rm -rf build/mingw/zip-check && mkdir -p build/mingw/zip-check
(cd build/mingw/zip-check && cmake -E tar xf "$root"/build/mingw/Vandrel-*-win32.zip)
tests/e2e/exe_check.sh build/mingw/zip-check/Vandrel-*-win32/Vandrel.exe build/mingw/win32/Vandrel.exe \
  --installer build/mingw/Vandrel-*-win32.exe

if [ "$windows" = mingw64 ]; then
  # This kernel runs no 32-bit code, so 32-bit Wine cannot start here: the
  # same sources are tested as a 64-bit build under 64-bit Wine instead.
  echo "note: this machine cannot run 32-bit programs; running the Windows tests, the installer's included, on the x86_64 build"
  cmake --preset mingw64 -DVANDREL_MESA_DLLS="$mesa_dlls" >/dev/null
  cmake --build --preset mingw64
fi

step "Windows tests and end-to-end tests under Wine ($windows build)"
scripts/with-wine.sh ctest --preset "$windows"
grep -h '^SKIPPED: ' "build/$windows/Testing/Temporary/LastTest.log" || true
echo "# the OpenGL each end-to-end test saw, and the pixel format it was given"
bash tests/e2e/opengl_summary.sh "build/$windows/Testing/Temporary/LastTest.log"

if [ "$windows" = mingw64 ]; then
  step "the i686 build's Windows tests under 32-bit Wine, in an emulated Debian i386 system (qemu-system-i386)"
  if [ -n "$image_skip" ]; then
    echo "skipped: $image_skip; scripts/test-i686-emulated.sh runs it on a machine that can"
  else
    # Nothing else runs now: the maker gets its full share back (root may
    # raise a priority again; every process of its session, the maker's own
    # process groups included, and so what they start).
    echo 0 >"/proc/$image_pid/autogroup" 2>/dev/null || true
    renice -n 0 -p $(ps -o pid= --sid "$image_pid") >/dev/null 2>&1 || true
    wait "$image_pid" || { tail -n 40 build/emulated/image.log >&2; echo "making the i386 system failed" >&2; exit 1; }
    image_pid=
    grep -h '^\[i386-system\]' build/emulated/image.log || true
    # Its boots end and say why, whatever the guest does; the clone is out
    # of the guest's reach; nothing old passes for a result.
    bash tests/emulated/system_test.sh "$root"
    scripts/test-i686-emulated.sh --built
  fi
fi

step "done"
