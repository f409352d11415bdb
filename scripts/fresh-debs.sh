#!/usr/bin/env bash
# The .debs as users of a Debian release get them, whatever release built
# them: each one installed by apt in a pristine root of that release and of
# its own architecture (scripts/pristine-root.sh; another
# architecture's under qemu, which it registers for that root alone), its desktop entry run in a private display
# against the headless render, File > Exit, and purged
# (tests/fltk/fresh_machine_test.sh). A package not yet made is made first,
# as scripts/package-debs.sh makes it. Needs root and the Debian mirror.
#   scripts/fresh-debs.sh SUITE [amd64|i386|arm64]...   (e.g. trixie amd64 arm64; amd64 alone by default)
set -euo pipefail
# Builds use every processor (the presets name no number of jobs).
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
[ $# -ge 1 ] || { sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0" >&2; exit 2; }
args=("$@")
suite=$1
shift
arches=("$@")
[ ${#arches[@]} -gt 0 ] || arches=("$(dpkg --print-architecture)")
scripts/install-deps.sh test
# The rest runs in a process group of its own, which INT, TERM and HUP to
# this script stop as a whole: the builds and the pristine root, which ends
# all that runs in it. (The install stays in the foreground: sudo may ask.)
. scripts/process-groups.sh
rest_in_group "$root/scripts/fresh-debs.sh" "${args[@]}"
# The frame the installed viewer must show, rendered here.
cmake --preset native >/dev/null
cmake --build --preset native --target render_frame
failed=()
for arch in "${arches[@]}"; do
  case $arch in
    "$(dpkg --print-architecture)") preset=native ;;
    i386 | arm64) preset=$arch ;;
    *) echo "no preset for $arch" >&2; exit 2 ;;
  esac
  deb=$(ls build/"$preset"/vandrel_*_"$arch".deb 2>/dev/null || true)
  if [ -z "$deb" ]; then
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --target package
    deb=$(ls build/"$preset"/vandrel_*_"$arch".deb)
  fi
  printf '\n=== %s in a pristine Debian %s %s root ===\n' "$(basename "$deb")" "$suite" "$arch"
  t0=$EPOCHREALTIME
  PRISTINE_SUITE=$suite PRISTINE_ARCH=$arch PACKAGE_DEB=$root/$deb SOURCE=$root TEXTURES=$root/textures \
    RENDER_FRAME=$root/build/native/tools/render_frame/render_frame WORK=$root/build/$preset/fresh-$suite \
    bash tests/fltk/fresh_machine_test.sh || failed+=("$arch")
  awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "(%.0f s)\n", b - a }'
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed on Debian $suite: ${failed[*]}" >&2
  exit 1
fi
