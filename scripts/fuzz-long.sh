#!/usr/bin/env bash
# A long libFuzzer run of the BMP reader and RGB conversion together, beyond
# the bounded run of the test command.
#   scripts/fuzz-long.sh [RUNS] [MORE LIBFUZZER OPTIONS...]
# RUNS defaults to 10 000 000 executions. Two builds in build/fuzz-long:
# - the long run itself under UndefinedBehaviorSanitizer alone (no recovery),
#   about 40 times faster than with AddressSanitizer, whose poisoning of the
#   large blocks that forged sizes ask for dominates each execution;
# - then every input of the grown corpus replayed under AddressSanitizer and
#   UBSan, so each path the long run found is also checked for reads and
#   writes past a block and for leaks.
# A crashing input is written as build/fuzz-long/crash-* and belongs in
# tests/fuzz/corpus as a regression case once fixed. The final stats give
# executions and coverage.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=${1:-10000000}
shift || true
build=build/fuzz-long
mkdir -p "$build/corpus"
sources=(tests/fuzz/bmp_fuzz.cpp image/bmp_reader.cpp image/rgb_image.cpp)
clang++ -std=c++17 -O2 -g -I. -fsanitize=fuzzer,undefined -fno-sanitize-recover=all \
  "${sources[@]}" -o "$build/bmp_fuzz_ubsan"
clang++ -std=c++17 -O1 -g -I. -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -fno-omit-frame-pointer "${sources[@]}" -o "$build/bmp_fuzz_asan"

start=$(date +%s)
"$build/bmp_fuzz_ubsan" -runs="$runs" -max_len=4096 -print_final_stats=1 \
  -artifact_prefix="$build/" "$@" "$build/corpus" tests/fuzz/corpus
echo "fuzz-long: $runs runs under UBSan in $(( $(date +%s) - start )) s"

# libFuzzer itself needs blocks of some 20 MB; a forged size beyond 32 MB is
# refused by the allocator and takes the reader's failed-malloc path.
start=$(date +%s)
ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:max_allocation_size_mb=32 \
  "$build/bmp_fuzz_asan" -runs=0 -print_final_stats=1 -artifact_prefix="$build/" \
  "$build/corpus" tests/fuzz/corpus
echo "fuzz-long: corpus of $(ls "$build/corpus" | wc -l) inputs replayed under ASan in $(( $(date +%s) - start )) s"
