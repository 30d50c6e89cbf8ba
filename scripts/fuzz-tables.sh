#!/usr/bin/env bash
# fuzz-tables.sh [SECONDS] [extra libFuzzer flags...] — builds the table loader's fuzz target with
# clang and libFuzzer and runs it (default 600 seconds). New inputs go to a scratch corpus in the
# build folder; the seeds (fuzz/corpus/tables and the shipped tables) are only read.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${FUZZ_BUILD:-$ROOT/build-fuzz}"
SECONDS_TO_RUN="${1:-600}"
shift || true
"$ROOT/scripts/setup.sh"
cmake -S "$ROOT/fuzz" -B "$BUILD" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)"
mkdir -p "$BUILD/corpus/tables"
cd "$BUILD"
exec ./table_loader_fuzz -max_total_time="$SECONDS_TO_RUN" -print_final_stats=1 "$@" \
  "$BUILD/corpus/tables" "$ROOT/fuzz/corpus/tables" "$ROOT/assets/tables"
