#!/usr/bin/env bash
# Installs what building, running and testing Vandrel needs on Debian 12 or 13, only when missing.
# Where a release names a package its own way, the name is the one apt offers there.
# Usage: scripts/install-deps.sh [build|run|test|bench|emulated]   (each of the first three implies
# the ones before it; bench is run plus stb_image, the benchmarks' peer, and the X damage and XTest
# headers of the frame timer; emulated is test plus what the emulated i386 system needs)
set -euo pipefail
want=${1:-test}
extra=()
if [ "$want" = emulated ]; then
  # scripts/i386-system.sh: the system emulator, and mke2fs for its disk
  # (a minimal Debian, such as a container's, comes without e2fsprogs).
  want=test
  extra=(qemu-system-x86 e2fsprogs)
fi

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
# No questions: set in apt's own environment, which sudo would otherwise
# clear. Others may be installing on the same machine: wait for dpkg's lock.
apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900)
foreign=(i386)
[ "$want" = test ] && foreign+=(arm64)
updated=
update() {  # once: the foreign architectures added, apt's lists read
  [ -z "$updated" ] || return 0
  local arch
  for arch in "${foreign[@]}"; do
    if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      "${as_root[@]}" dpkg --add-architecture "$arch"
    fi
  done
  "${apt[@]}" update -q
  updated=1
}
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
# (grep reads to the end: grep -q would stop early, and apt-cache, still
# writing, would end by SIGPIPE, which pipefail counts as a failure.)
candidate() { apt-cache policy "$1" 2>/dev/null | grep '^  Candidate: [^(]' >/dev/null; }
first_offered() {  # first_offered NAME...: the first one installed, or else the first apt has a candidate for
  local n
  for n; do installed "$n" && { echo "$n"; return; }; done
  for n; do candidate "$n" && { echo "$n"; return; }; done
  echo "install-deps: none of $* is offered by this system's apt sources" >&2
  return 1
}
# The major version of the release's default clang (the clang package's
# dependency clang-N).
clang_version() {
  apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | sed -n 1p
}

pkgs=(cmake make g++ g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix mingw-w64-tools
      googletest libosmesa6-dev libglu1-mesa-dev imagemagick nsis)
# The native viewer: FLTK over the system's OpenGL; dpkg-shlibdeps for its .deb.
# FLTK 1.4 where the release has it (Debian 13: X11 and Wayland), else 1.3
# (Debian 12: X11 only). Asked of apt, its lists read first where none are.
installed libfltk1.4-dev || candidate libfltk1.4-dev || candidate libfltk1.3-dev || update
fltk_dev=libfltk1.3-dev
if installed libfltk1.4-dev || candidate libfltk1.4-dev; then fltk_dev=libfltk1.4-dev; fi
# FLTK 1.4's viewer asks the Wayland compositor for a seat itself
# (libwayland-client's headers, which libfltk1.4-dev does not bring).
fltk_extra_dev=()
[ "$fltk_dev" = libfltk1.3-dev ] || fltk_extra_dev=(libwayland-dev)
pkgs+=("$fltk_dev" "${fltk_extra_dev[@]}" libgl-dev libglx-dev libx11-dev dpkg-dev)
# xz unpacks the installer's plugins for the exe check.
pkgs+=(xz-utils)
if [ "$want" != build ]; then
  pkgs+=(wine wine32:i386 wine64 xvfb xdotool x11-utils openbox xauth)
  # What Wine only recommends but the viewer needs, for both word widths:
  # OpenGL (the host's Mesa), the X extensions its display driver uses, and
  # its own fonts for menus and dialogs.
  for arch in amd64 i386; do
    for p in libgl1 libglx-mesa0 libgl1-mesa-dri libxrender1 libxcursor1 libxi6 libxrandr2 \
             libxinerama1 libxcomposite1 libxxf86vm1 libxfixes3; do
      pkgs+=("$p:$arch")
    done
  done
  pkgs+=(fonts-wine)
  # Vulkan for Mesa's zink driver under Wine (GL over Vulkan): the loader
  # and lavapipe, Mesa's CPU Vulkan device, for both word widths.
  for arch in amd64 i386; do
    pkgs+=("libvulkan1:$arch" "mesa-vulkan-drivers:$arch")
  done
fi
if [ "$want" = test ]; then
  # clang's sanitizer runtimes: libclang-rt-dev follows the release's default
  # clang (Debian 12 and 13 both offer it); where it is missing, that clang's
  # own, libclang-rt-N-dev. Asked of apt, its lists read first on a machine
  # that has none yet.
  installed libclang-rt-dev || candidate clang || update
  sanitizer_runtime=$(first_offered libclang-rt-dev "libclang-rt-$(clang_version)-dev")
  pkgs+=(file clang "$sanitizer_runtime" valgrind qemu-user-static)
  # The native viewer and its tests built for i386 and arm64 by Debian's
  # cross compilers (which g++-multilib conflicts with: the 32-bit reader
  # tests use the i686 one too), against those architectures' own libraries,
  # and run under qemu; hardening-check (devscripts) for the packages; a
  # headless Wayland session with Xwayland for the viewer.
  pkgs+=(crossbuild-essential-i386 crossbuild-essential-arm64 devscripts weston xwayland)
  # FLTK 1.4's viewers of those architectures draw through Mesa's EGL under
  # Wayland, which libegl1 only recommends.
  foreign_egl=()
  [ "$fltk_dev" = libfltk1.3-dev ] || foreign_egl=(libegl-mesa0)
  for arch in i386 arm64; do
    for p in "$fltk_dev" "${fltk_extra_dev[@]}" "${foreign_egl[@]}" libgl-dev libglx-dev libglu1-mesa-dev libx11-dev libosmesa6-dev \
             libgl1-mesa-dri libglx-mesa0; do
      pkgs+=("$p:$arch")
    done
  done
  # Debian's checks of the .deb (lintian; appstreamcli, desktop-file-validate
  # and man for its entries and manual page), and debootstrap (with zstd for
  # its cached image) for the pristine root it is installed in.
  pkgs+=(lintian appstream desktop-file-utils man-db debootstrap zstd)
  # The source package (debian/) and Debian's own machinery for it
  # (scripts/debian-source.sh): debhelper, sbuild in its unshare mode on an
  # mmdebstrap chroot (newuidmap from uidmap), autopkgtest, piuparts, blhc,
  # reprotest and diffoscope.
  pkgs+=(debhelper sbuild mmdebstrap uidmap autopkgtest piuparts blhc reprotest diffoscope-minimal)
  # Mesa's Windows OpenGL for the Windows tests, cross-built from the
  # release's mesa source (scripts/mesa-dlls.sh): its build tools, and zlib
  # for MinGW, which it links in.
  pkgs+=(meson ninja-build python3-mako python3-yaml bison flex libz-mingw-w64-dev)
  # FLTK 1.4's viewer is a Wayland client too: a headless sway session, its
  # pictures (grim), a virtual keyboard (wtype) and the window tree (jq);
  # and under Weston, which leaves the frame to the client as GNOME does,
  # with libdecor's GTK plugin drawing it (libdecor only recommends one).
  [ "$fltk_dev" = libfltk1.3-dev ] || pkgs+=(sway grim wtype jq libdecor-0-plugin-1-gtk)
fi
pkgs+=("${extra[@]}")
if [ "$want" = bench ]; then
  pkgs+=(libstb-dev libxdamage-dev libxtst-dev)
fi

missing=()
for p in "${pkgs[@]}"; do
  installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

update
"${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
