#!/usr/bin/env bash
# A long libFuzzer run of the BMP reader and RGB conversion together, beyond
# the bounded run of the test command, by the same steps
# (tests/fuzz/fuzz_run.sh).
#   scripts/fuzz-long.sh [RUNS] [MORE LIBFUZZER OPTIONS...]
# RUNS defaults to 10 000 000 executions. The fuzz target is the build's own
# (tests/fuzz/bmp_fuzz, linked with the portable library the programs link),
# built twice:
# - preset fuzz-long (build/fuzz-long): the long run itself under
#   UndefinedBehaviorSanitizer alone (no recovery), about 40 times faster than
#   with AddressSanitizer, whose poisoning of the large blocks that forged
#   sizes ask for dominates each execution;
# - preset sanitize: every input of the grown corpus replayed under
#   AddressSanitizer and UBSan, so each path the long run found is also
#   checked for reads and writes past a block and for leaks.
# A crashing input is written as build/fuzz-long/run/crash-*. The last line
# gives executions, coverage and findings.
set -euo pipefail
# Builds use every processor (the presets name no number of jobs).
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=${1:-10000000}
shift || true

for preset in fuzz-long sanitize; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target bmp_fuzz
done
tests/fuzz/fuzz_run.sh build/fuzz-long/tests/fuzz/bmp_fuzz build/sanitize/tests/fuzz/bmp_fuzz \
  build/fuzz-long/run -runs="$runs" "$@"
