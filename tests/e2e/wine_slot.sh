#!/usr/bin/env bash
# Runs one end-to-end test in a Wine session of its own (scripts/with-wine.sh:
# a private X display, and the Wine prefix of the slot CTest gave the test),
# so that the tests run side by side without sharing a prefix, its server,
# its active window or a display.
#   tests/e2e/wine_slot.sh SCRIPT [ARGS...]
# Expects WINE_SLOTS, the folder of the slots' prefixes (WINE_SLOTS/N, kept
# from run to run, made on first use: a copy of VANDREL_WINEPREFIX_TEMPLATE
# where that is given, else by Wine). The slot is CTest's resource "wine"
# (CTEST_RESOURCE_GROUP_0_WINE); run without one (ctest without the
# preset's resource file, or by hand) the test takes slot 0. Either way the
# slot's lock is held while the test runs, so two runs in one build tree
# take turns, each saying so while it waits.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
: "${WINE_SLOTS:?the folder of the prefixes of the Wine slots}"
slot=0
if [[ ${CTEST_RESOURCE_GROUP_0_WINE:-} =~ ^id:([0-9]+),slots:1$ ]]; then
  slot=${BASH_REMATCH[1]}
fi
mkdir -p "$WINE_SLOTS"
exec 9>"$WINE_SLOTS/$slot.lock"
if ! flock -n 9; then
  limit=${VANDREL_WINE_SLOT_WAIT:-300}
  echo "waiting for the Wine slot $slot ($WINE_SLOTS/$slot.lock), taken by another test (at most ${limit}s)" >&2
  flock -w "$limit" 9 || { echo "the Wine slot $slot was not free within ${limit}s" >&2; exit 1; }
fi
prefix=$WINE_SLOTS/$slot
# Nothing of this slot runs now but what a session stopped by CTest at its
# time limit left behind: Wine's server, started to stay, and its services,
# which would hold on to the prefix and answer the next test's programs.
wineserver=/usr/lib/wine/wineserver64
[ -x $wineserver ] || wineserver=wineserver
WINEPREFIX=$prefix $wineserver -k >/dev/null 2>&1 || true
# The lock is this script's: Wine's server leaves the session's process
# tree, so it is not handed on.
VANDREL_WINEPREFIX=$prefix "$root/scripts/with-wine.sh" bash "$@" 9>&-
