# The OpenGL a Windows end-to-end test runs the program on (sourced by
# lib.sh). By default Wine's builtin opengl32, which hands everything to the
# host's Mesa through GLX (llvmpipe here). With VANDREL_OPENGL=mesa, Mesa's
# own Windows frontend on softpipe: its two DLLs (from MESA_DLLS, made by
# scripts/mesa-dlls.sh) put beside the program, and Wine told to take a
# native opengl32 first, without which it keeps its builtin whatever the
# program's folder holds. With VANDREL_OPENGL=zink, the same DLLs on their
# zink driver (GL over Vulkan: Wine's Vulkan to the host's lavapipe), chosen
# with GALLIUM_DRIVER; LIBGL_ALWAYS_SOFTWARE (with-wine.sh) lets zink take a
# CPU device. Zink runs as a user meets it, a GL 4.6 compatibility profile:
# the hold at OpenGL 1.1 is for the other two.

# Mesa's DLLs beside the program: Mesa's Windows frontend, either driver.
mesa_dlls_beside() {
  case ${VANDREL_OPENGL:-builtin} in mesa | zink) return 0 ;; esac
  return 1
}

# What About's renderer line holds on this test's OpenGL (an extended
# regular expression): for zink its name first and then the Vulkan device it
# runs on, "zink (llvmpipe (...))" in Mesa 22.3, "zink Vulkan 1.4(llvmpipe
# (...))" in 25.0.
expected_renderer() {
  case ${VANDREL_OPENGL:-builtin} in
    mesa) echo softpipe ;;
    zink) echo '^zink (Vulkan [0-9.]+)? ?\(llvmpipe' ;;
    *) echo llvmpipe ;;
  esac
}
# This test's OpenGL as the checks name it.
renderer_label() {
  case ${VANDREL_OPENGL:-builtin} in mesa) echo softpipe ;; zink) echo "zink on llvmpipe" ;; *) echo llvmpipe ;; esac
}
# The vendor line's word on this test's OpenGL (zink's is Collabora's in
# Mesa 22.3, Mesa's in 25.0).
expected_vendor() {
  if [ "${VANDREL_OPENGL:-builtin}" = zink ]; then echo 'Collabora|Mesa'; else echo Mesa; fi
}
# The start of About's version line on this test's OpenGL.
expected_version() {
  if [ "${VANDREL_OPENGL:-builtin}" = zink ]; then echo '4.6 (Compatibility Profile)'; else echo 1.1; fi
}

# opengl_ready DIR: readies DIR as the program's folder for the test's
# OpenGL; before start_inspector, which must load the same one. Without the
# DLLs the test is skipped (exit 77). For Mesa the
# program (VANDREL_EXE) is copied into DIR, unless it is there already, and
# VANDREL_EXE names the copy.
opengl_ready() {
  echo "# OpenGL: $(case ${VANDREL_OPENGL:-builtin} in
    mesa) echo "Mesa's Windows frontend, its DLLs beside the program" ;;
    zink) echo "Mesa's Windows frontend on zink over Wine's Vulkan, its DLLs beside the program" ;;
    *) echo "Wine's builtin" ;; esac)"
  mesa_dlls_beside || return 0
  if [ ! -f "${MESA_DLLS:-}/opengl32.dll" ]; then
    # (scripts/test.sh always configures it.)
    echo "SKIPPED: no Mesa DLLs in '${MESA_DLLS:-}': configure with -DVANDREL_MESA_DLLS=\$(scripts/mesa-dlls.sh ARCH)"
    exit 77
  fi
  if [ "$(dirname "$VANDREL_EXE")" != "$1" ]; then
    cp "$VANDREL_EXE" "$1/"
    VANDREL_EXE=$1/$(basename "$VANDREL_EXE")
  fi
  cp "$MESA_DLLS/opengl32.dll" "$MESA_DLLS/libgallium_wgl.dll" "$1/"
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}opengl32=n,b"
  if [ "$VANDREL_OPENGL" = zink ]; then
    export GALLIUM_DRIVER=zink LIBGL_ALWAYS_SOFTWARE=1
    unset MESA_GL_VERSION_OVERRIDE MESA_EXTENSION_OVERRIDE
  fi
}

# print_pixel_format DIR: the format this OpenGL gives for the program's own
# descriptor, as the inspector reads it back (the opengl32 in DIR for Mesa).
# Sets PIXEL_FORMAT to the line.
print_pixel_format() {
  local dll=
  mesa_dlls_beside && dll="Z:$(tr / '\\' <<<"$1/opengl32.dll")"
  PIXEL_FORMAT=$(ask pixelformat $dll)
  echo "    pixel format for the program's descriptor: $PIXEL_FORMAT"
}

# the_renderer_is_expected RENDERER: About's renderer line names this
# test's OpenGL; otherwise the override did not take (or the builtin was
# replaced), or Mesa fell back to another driver. For Mesa's DLLs the
# program's process has also loaded libgallium_wgl.dll, which only Mesa's
# opengl32 loads, from beside it (VANDREL_EXE's folder): the builtin hands
# GALLIUM_DRIVER to the host's Mesa, which has a zink of its own, so the
# renderer line alone does not tell the two apart. (Wine names a builtin
# opengl32 by the file it passed over in the program's folder.)
the_renderer_is_expected() {
  grep -qE "$(expected_renderer)" <<<"$1" || return 1
  mesa_dlls_beside || return 0
  local loaded beside
  loaded=$(ask module libgallium_wgl.dll Vandrel)
  beside="module Z:$(tr / '\\' <<<"$(dirname "$VANDREL_EXE")/libgallium_wgl.dll")"
  echo "    the program's Mesa: ${loaded#module }"
  [ "$(tr 'A-Z' 'a-z' <<<"$loaded")" = "$(tr 'A-Z' 'a-z' <<<"$beside")" ]
}

# about_renderer: opens Help > About by its keys, prints its renderer line
# and closes it with Enter.
about_renderer() {
  key alt+h a
  [ "$(ask wait 20 About OpenGL)" = ok ] || return 1
  about_controls | awk '$1 == "control" && $2 == 1001' | cut -d' ' -f9-
  xdotool key --delay 50 Return
  about_closed
}
