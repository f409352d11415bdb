#!/usr/bin/env bash
# Mesa's Windows DLLs (MESA_DLLS) take a light's position in context after
# context, on softpipe and on zink: tools/lightfv_probe (LIGHTFV_PROBE) makes
# contexts, each after a block of another size on the heap, and sets
# GL_POSITION in each, as the viewer's render state does first. A 32-bit
# Mesa with SSE2 code faults there on about half of them (its matrices come
# from calloc, 8-byte aligned on 32-bit Windows, and are read with aligned
# SSE loads), which in the viewer's window creation Wine passes over, and the
# texture lists stay 0. Skipped without the DLLs.
set -uo pipefail
. "$(dirname "$0")/checks.sh"
if [ ! -f "${MESA_DLLS:-}/opengl32.dll" ]; then
  echo "SKIPPED: no Mesa DLLs in '${MESA_DLLS:-}': configure with -DVANDREL_MESA_DLLS=\$(scripts/mesa-dlls.sh ARCH)"
  exit 77
fi
# As many contexts as each driver makes in a 32-bit process beside the
# ones kept: softpipe makes no tenth.
for case in softpipe:8 zink:16; do
  driver=${case%:*} contexts=${case#*:}
  echo "# $driver, $contexts contexts"
  run=${WORK:?}/$driver
  rm -rf "${run:?}" && mkdir -p "$run"
  cp "$LIGHTFV_PROBE" "$MESA_DLLS/opengl32.dll" "$MESA_DLLS/libgallium_wgl.dll" "$run/"
  rc=0
  (cd "$run" && GALLIUM_DRIVER=$driver LIBGL_ALWAYS_SOFTWARE=1 \
     WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}opengl32=n,b" \
     timeout 120 "$VANDREL_WINE" "$run/$(basename "$LIGHTFV_PROBE")" "$contexts" 2>/dev/null | tr -d '\r') \
    >"$run/probe.log" || rc=$?
  sed 's/^/    /' "$run/probe.log"
  check "the probe ends with code 0 (got $rc)" test "$rc" = 0
  check "all $contexts contexts took the light's position with no error" \
    test "$(grep -c '^context [0-9]*: ok, error 0$' "$run/probe.log")" = "$contexts"
done
report
