# The OpenGL a Windows end-to-end test runs the program on (sourced by
# lib.sh). By default Wine's builtin opengl32, which hands everything to the
# host's Mesa through GLX (llvmpipe here). With VANDREL_OPENGL=mesa, Mesa's
# own Windows frontend on softpipe: its two DLLs (from MESA_DLLS, made by
# scripts/mesa-dlls.sh) put beside the program, and Wine told to take a
# native opengl32 first, without which it keeps its builtin whatever the
# program's folder holds.

# The word About's renderer line holds on this test's OpenGL.
expected_renderer() {
  if [ "${VANDREL_OPENGL:-builtin}" = mesa ]; then echo softpipe; else echo llvmpipe; fi
}

# opengl_ready DIR: readies DIR as the program's folder for the test's
# OpenGL; before start_inspector, which must load the same one. Without the
# DLLs the test is skipped (exit 77). For Mesa the
# program (VANDREL_EXE) is copied into DIR, unless it is there already, and
# VANDREL_EXE names the copy.
opengl_ready() {
  echo "# OpenGL: $(if [ "${VANDREL_OPENGL:-builtin}" = mesa ]; then
    echo "Mesa's Windows frontend, its DLLs beside the program"; else echo "Wine's builtin"; fi)"
  [ "${VANDREL_OPENGL:-builtin}" = mesa ] || return 0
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
}

# print_pixel_format DIR: the format this OpenGL gives for the program's own
# descriptor, as the inspector reads it back (the opengl32 in DIR for Mesa).
# Sets PIXEL_FORMAT to the line.
print_pixel_format() {
  local dll=
  [ "${VANDREL_OPENGL:-builtin}" = mesa ] && dll="Z:$(tr / '\\' <<<"$1/opengl32.dll")"
  PIXEL_FORMAT=$(ask pixelformat $dll)
  echo "    pixel format for the program's descriptor: $PIXEL_FORMAT"
}

# the_renderer_is_expected RENDERER: About's renderer line names this
# test's OpenGL; otherwise the override did not take (or the builtin was
# replaced).
the_renderer_is_expected() {
  grep -q "$(expected_renderer)" <<<"$1"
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
