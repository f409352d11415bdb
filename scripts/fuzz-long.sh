#!/usr/bin/env bash
# A long libFuzzer run of the BMP reader and RGB conversion together, beyond
# the bounded run of the test command.
#   scripts/fuzz-long.sh [RUNS] [MORE LIBFUZZER OPTIONS...]
# RUNS defaults to 10 000 000 executions. The build (build/fuzz-long) is the
# sanitize preset with coverage feedback from the reader and converter too,
# not only from the target. Blocks over 32 MB are refused by the allocator:
# a forged size asks for up to 2 GB, which ASan would poison on every such
# input; a refusal takes the reader's failed-malloc path, as in a 32-bit
# process. New inputs go to build/fuzz-long/corpus; a crashing input is
# written as build/fuzz-long/crash-* and belongs in tests/fuzz/corpus as a
# regression case once fixed. The final stats give executions and coverage.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=${1:-10000000}
shift || true
build=build/fuzz-long
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -fsanitize=fuzzer-no-link"
cmake --preset sanitize -B "$build" -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" -j 2 --target bmp_fuzz
mkdir -p "$build/corpus"
start=$(date +%s)
rc=0
ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:max_allocation_size_mb=32 \
  "$build/tests/fuzz/bmp_fuzz" -runs="$runs" -max_len=4096 -print_final_stats=1 \
  -artifact_prefix="$build/" "$@" "$build/corpus" tests/fuzz/corpus || rc=$?
echo "fuzz-long: $runs runs asked, $(( $(date +%s) - start )) s, exit code $rc"
exit $rc
