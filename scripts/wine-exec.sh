#!/usr/bin/env bash
# Runs one Windows program under Wine and returns its exit code. Used by CTest
# for the cross-built tests; expects the environment of scripts/with-wine.sh.
set -euo pipefail
[ -n "${WINEPREFIX:-}" ] && [ -n "${DISPLAY:-}" ] || {
  echo "run the cross-built tests through scripts/with-wine.sh" >&2; exit 2; }
exec "${VANDREL_WINE:-wine}" "$@"
