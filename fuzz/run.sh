#!/usr/bin/env bash
# Builds the fuzz preset and fuzzes the WAV reader and waveform view for a
# bounded time (seconds, default 120), starting from the reader's fixtures.
# Any crash fails the run and leaves its input in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
scripts/build.sh fuzz
out=build-fuzz/findings
corpus=build-fuzz/corpus
seeds=build-fuzz/seeds
mkdir -p "$out" "$corpus"
build-fuzz/fuzz/fuzz_make_seeds "$seeds"
LSAN_OPTIONS=suppressions=sanitizers/lsan-fuzz.supp \
  build-fuzz/fuzz/fuzz_wavegraph -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -artifact_prefix="$out/" -print_final_stats=1 "$corpus" "$seeds"
