#!/usr/bin/env bash
# Builds everything and runs every test: native (plain and sanitized, with a
# bounded fuzz run; the viewer in a private X display and in a headless
# Wayland session), the arm64 build under qemu, the 32-bit Windows build, and
# the Windows tests and end-to-end tests under Wine in a private X display
# (where 32-bit code cannot run: on the x86_64 build, then on the i686 build
# in an emulated i386 system).
# The families share nothing but the native build's tools, made first: they
# run side by side, each with all the processors, its tests in parallel, its
# output in build/logs/FAMILY.log; what each found is printed as it ends.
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
# Every build and every family's CTest use all the processors there are.
jobs=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}
logs=$root/build/logs
mkdir -p "$logs"

# This kernel runs no 32-bit code: the i686 program's Windows tests run at
# the end in an emulated Debian i386 system (scripts/test-i686-emulated.sh).
# Making that system (once, cached) is mostly one processor's work for about
# a quarter of an hour, so it runs meanwhile, at the lowest priority so that
# the timed tests here keep their processors; its own session, stopped if
# this script ends early. Whether it can run here is asked now, so that a
# family skipped is said at the start, not after half an hour.
image_pid= image_skip=
stop_image() { [ -z "$image_pid" ] || kill -TERM -- -"$image_pid" 2>/dev/null || true; }
# Each family below is a process group of its own, stopped with this script:
# all asked at once, then each waited for.
stop_families() { local pid; for pid in "${family_pids[@]}"; do kill -TERM -- -"$pid" 2>/dev/null || true; done; }
family_pids=()
on_stop=stop_families
stop_when_asked stop_image
if [ "$windows" = mingw64 ]; then
  mkdir -p build/emulated
  if image_skip=$(scripts/i386-system.sh can-run); then
    # setsid makes a new session, which the kernel's autogroup schedules as
    # a group of its own at nice 0 against this one: nice alone would act
    # only inside that group. The group's own nice is set too.
    # (Its status in a file: the family that waits for it is no parent of it.)
    rm -f build/emulated/image.status
    setsid bash -c 'echo 19 >/proc/self/autogroup 2>/dev/null || true
      rc=0; nice -n 19 scripts/i386-system.sh build || rc=$?; echo $rc >build/emulated/image.status' \
      >build/emulated/image.log 2>&1 </dev/null &
    image_pid=$!
  else
    echo "note: the i686 build's Windows tests in the emulated i386 system will be skipped: $image_skip"
  fi
fi
# Every other test this run skips, named now with the reason (CTest says
# so only as each family ends): the .deb in a pristine root, and such a
# root's removal, which need root and no chroot around this one; the source
# package's through Debian's tools, which need sbuild's chroots; the scaled
# and Wayland viewer tests, which need FLTK 1.4.
if ! why=$(scripts/pristine-root.sh can-run); then
  echo "note: deb_fresh_machine (the .deb in a pristine Debian root) and pristine_root_cleanup (such a root's removal) will be skipped: $why"
fi
if ! why=$(scripts/debian-source.sh can-run); then
  echo "note: deb_source_build, deb_source_judge, deb_source_autopkgtest, deb_source_piuparts and deb_source_same (the Debian source package through sbuild, lintian, blhc, autopkgtest and piuparts) will be skipped: $why"
fi
fltk=$(fltk-config --version)
case $fltk in
  1.[0-3].*) echo "note: fltk_scale_x11_e2e, fltk_sway_scale1_e2e and fltk_sway_scale2_e2e will be skipped: the viewer is built with FLTK $fltk, which neither scales its windows nor speaks Wayland (1.4 does)"
    echo "note: fltk_weston_seatless_e2e, fltk_weston_gtk_scale1_e2e, fltk_weston_none_scale1_e2e, fltk_weston_gtk_scale2_e2e, fltk_sway_scale1.5_e2e and (arm64) fltk_sway_emulated will be skipped: the viewer is built with FLTK $fltk, which speaks X11 only (Wayland from FLTK 1.4 on)" ;;
esac

# The families. Each writes its whole output to its log; what it prints to
# descriptor 3 is its report, shown when it ends.

native() {
  step "native build and tests (Mesa OSMesa; the FLTK viewer and its .deb in a private X display, under Weston with Xwayland and, with FLTK 1.4, as a Wayland client of a headless sway, by Debian's tools and in a pristine Debian root)"
  cmake --build --preset native
  ctest --preset native -j "$jobs"
  # ctest lists a skipped test without its output: say why it was skipped.
  grep -h '^SKIPPED: ' build/native/Testing/Temporary/LastTest.log >&3 || true
  # The Wayland client's tests, where they ran: the viewer's own connection
  # to sway, and no Xwayland; under Weston, the compositor, the decoration
  # plugin and the connection.
  grep -hE '^(    its connection: |ok   - (it is a Wayland client|no Xwayland runs|still no Xwayland ran|it is a Wayland toplevel titled)|Weston [0-9]|    the Wayland connection: |    decoration plugin: )' \
    build/native/Testing/Temporary/LastTest.log >&3 || true
}

sanitize() {
  step "sanitized build and tests (ASan, UBSan, LSan; bounded fuzzing, and the long fuzz run in short form)"
  cmake --preset sanitize >/dev/null
  cmake --build --preset sanitize
  ctest --preset sanitize -j "$jobs"
  # The long fuzz run's script, short: it builds the fuzz target as the long
  # run does, so a change that breaks that build shows here.
  scripts/fuzz-long.sh 20000
}

i386() {
  step "BMP reader tests at 32-bit width, the scene's arithmetic on the x87 unit against SSE2 (i386 Linux; qemu where the kernel runs no 32-bit code)"
  cmake -S tests/reader32 -B build/reader32 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/linux-i386.cmake" >/dev/null
  cmake --build build/reader32
  (cd build/reader32 && ctest --output-on-failure --no-tests=error -j "$jobs")
  # The scene's OpenGL calls on the x87 unit, whatever precision it was left
  # at: through OSMesa, and in the i386 viewer in a private X display; and
  # Mesa's shader cache of the i386 OSMesa kept out of the home.
  cmake --preset i386 >/dev/null
  cmake --build --preset i386 --target scene_precision_test render_frame vandrel x87_probe
  ctest --preset i386 -j "$jobs" -R 'scene_precision_test|fltk_x87_emulated|osmesa_shader_cache'
}

arm64() {
  step "arm64 by Debian's cross compiler: the portable code's tests and the viewer (against the native render, File > Exit) under qemu-aarch64"
  cmake --preset arm64 >/dev/null
  cmake --build --preset arm64
  ctest --preset arm64 -j "$jobs"
}

windows() {
  step "Mesa's own Windows OpenGL (WGL frontend, softpipe and zink over Wine's Vulkan), a second and third OpenGL for the Windows tests: from the release's mesa source, or from its cache"
  # (The architecture of the build the Windows tests run on.)
  local mesa_arch mesa_dlls
  if [ "$windows" = mingw ]; then mesa_arch=i686; else mesa_arch=x86_64; fi
  mesa_dlls=$(scripts/mesa-dlls.sh "$mesa_arch")

  step "32-bit Windows build (Vandrel.exe, PE32 i386) and its packages"
  cmake --preset mingw -DVANDREL_MESA_DLLS="$([ "$mesa_arch" = i686 ] && echo "$mesa_dlls")" >/dev/null
  cmake --build --preset mingw
  # (file 5.44, Debian 12's, says "PE32 executable (GUI) Intel 80386"; 5.46,
  # Debian 13's, "PE32 executable for MS Windows 4.00 (GUI), Intel i386".)
  file build/mingw/win32/Vandrel.exe | grep -qE 'PE32 executable .*\(GUI\),? Intel (80386|i386)' || {
    echo "Vandrel.exe is not a PE32 GUI executable for i386" >&2; return 1; }
  # Its packages: the zip, the installer and SHA256SUMS (the icon needs the
  # native render_frame built first).
  cmake --build --preset mingw --target package
  # The zip's program read against the build's, without running it: size,
  # imports against the list of each one's first Windows, PE header against
  # Windows 95 and NT 4.0, the i486's instructions; and the installer's
  # imports (the Wine package tests read the zip's and the installed one of
  # the build they run again).
  rm -rf build/mingw/zip-check && mkdir -p build/mingw/zip-check
  (cd build/mingw/zip-check && cmake -E tar xf "$root"/build/mingw/Vandrel-*-win32.zip)
  tests/e2e/exe_check.sh build/mingw/zip-check/Vandrel-*-win32/Vandrel.exe build/mingw/win32/Vandrel.exe \
    --installer build/mingw/Vandrel-*-win32.exe

  if [ "$windows" = mingw64 ]; then
    # This kernel runs no 32-bit code, so 32-bit Wine cannot start here: the
    # same sources are tested as a 64-bit build under 64-bit Wine instead.
    echo "note: this machine cannot run 32-bit programs; running the Windows tests, the installer's included, on the x86_64 build" | tee /dev/fd/3
    cmake --preset mingw64 -DVANDREL_MESA_DLLS="$mesa_dlls" >/dev/null
    cmake --build --preset mingw64
  fi

  step "Windows tests and end-to-end tests under Wine ($windows build)"
  local rc=0
  scripts/with-wine.sh ctest --preset "$windows" -j "$jobs" || rc=$?
  grep -h '^SKIPPED: ' "build/$windows/Testing/Temporary/LastTest.log" >&3 || true
  echo "# the OpenGL each end-to-end test saw, and the pixel format it was given" >&3
  bash tests/e2e/opengl_summary.sh "build/$windows/Testing/Temporary/LastTest.log" >&3
  [ $rc = 0 ] || return $rc
  [ "$windows" = mingw64 ] || return 0

  step "the i686 build's Windows tests under 32-bit Wine, in an emulated Debian i386 system (qemu-system-i386)"
  if [ -n "$image_skip" ]; then
    echo "skipped: $image_skip; scripts/test-i686-emulated.sh runs it on a machine that can" | tee /dev/fd/3
    return 0
  fi
  # The maker gets its full share back now that this family waits for it
  # (root may raise a priority again; every process of its session, the
  # maker's own process groups included, and so what they start).
  echo 0 >"/proc/$image_pid/autogroup" 2>/dev/null || true
  renice -n 0 -p $(ps -o pid= --sid "$image_pid") >/dev/null 2>&1 || true
  # (Making it waits two hours at most for another maker's lock.)
  local waited=0
  while [ ! -f build/emulated/image.status ] && kill -0 "$image_pid" 2>/dev/null && [ $waited -lt 14400 ]; do
    sleep 5; waited=$((waited + 5))
  done
  if [ "$(cat build/emulated/image.status 2>/dev/null)" != 0 ]; then
    tail -n 40 build/emulated/image.log >&2
    echo "making the i386 system failed$([ $waited -lt 14400 ] || echo ": not done after 4 hours")" >&2
    return 1
  fi
  grep -h '^\[i386-system\]' build/emulated/image.log || true
  # Its boots end and say why, whatever the guest does; the clone is out of
  # the guest's reach; nothing old passes for a result.
  bash tests/emulated/system_test.sh "$root"
  scripts/test-i686-emulated.sh --built
}

# The native build's tools, which the arm64, Windows and emulated families
# use (the headless render their pictures are held to, the icon).
step "the native build's tools the other families use (render_frame)"
cmake --preset native >/dev/null
cmake --build --preset native --target render_frame

# run_family NAME: the family, its output in build/logs/NAME.log, its
# report in NAME.report, its exit status in NAME.status.
run_family() {
  set +e
  ( set -e; "$1" ) >"$logs/$1.log" 2>&1 3>"$logs/$1.report"
  echo $? >"$logs/$1.status"
}
# family_end NAME: prints the family's report, and its log's end when it
# failed.
failed=()
family_end() {
  local rc took
  rc=$(cat "$logs/$1.status")
  took=$(( $(date +%s) - $(stat -c %Y "$logs/$1.start") ))
  if [ "$rc" = 0 ]; then
    step "$1: passed in ${took}s (log: build/logs/$1.log)"
  else
    step "$1: FAILED (exit status $rc) after ${took}s (log: build/logs/$1.log); its last lines:"
    tail -n 60 "$logs/$1.log"
    failed+=("$1")
  fi
  grep -hE '^([0-9]+% tests passed|Total Test time)' "$logs/$1.log" || true
  cat "$logs/$1.report"
}
families=(native sanitize i386 arm64 windows)
for family in "${families[@]}"; do
  rm -f "$logs/$family".*
  touch "$logs/$family.start"
  in_group pid run_family "$family"
  family_pids+=("$pid")
done
step "running side by side: ${families[*]} (each one's output in build/logs)"
# Reported in the order they end.
left=("${families[@]}")
while [ ${#left[@]} -gt 0 ]; do
  rc=0
  wait -n || rc=$?
  # (No child left: a family ended without saying how.)
  if [ $rc = 127 ]; then
    for family in "${left[@]}"; do [ -f "$logs/$family.status" ] || echo "ended without a status" >"$logs/$family.status"; done
  fi
  still=()
  for family in "${left[@]}"; do
    if [ -f "$logs/$family.status" ]; then family_end "$family"; else still+=("$family"); fi
  done
  left=("${still[@]}")
done

if [ ${#failed[@]} -gt 0 ]; then
  step "failed: ${failed[*]}"
  exit 1
fi
step "done"
