#!/usr/bin/env bash
# fuzz-services.sh [SECONDS] [extra libFuzzer flags...] — builds the service dispatcher's fuzz target with clang
# and libFuzzer and runs it (default 600 seconds). New inputs go to a scratch corpus in the build folder; the seeds
# (fuzz/corpus/services) are only read. FUZZ_TARGET=http fuzzes the HTTP request-head reader instead (seeds in
# fuzz/corpus/http_head).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${FUZZ_BUILD:-$ROOT/build-fuzz}"
SECONDS_TO_RUN="${1:-600}"
shift || true
"$ROOT/scripts/setup.sh"
cmake -S "$ROOT/fuzz" -B "$BUILD" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [[ "${FUZZ_TARGET:-}" == http ]]; then
  cmake --build "$BUILD" --parallel 3 --target http_head_fuzz
  mkdir -p "$BUILD/corpus/http_head"
  cd "$BUILD"
  exec ./http_head_fuzz -max_total_time="$SECONDS_TO_RUN" -max_len=20000 -print_final_stats=1 "$@" \
    "$BUILD/corpus/http_head" "$ROOT/fuzz/corpus/http_head"
fi
cmake --build "$BUILD" --parallel 3 --target services_request_fuzz
mkdir -p "$BUILD/corpus/services"
cd "$BUILD"
exec ./services_request_fuzz -max_total_time="$SECONDS_TO_RUN" -max_len=8192 -dict="$ROOT/fuzz/services.dict" -print_final_stats=1 "$@" \
  "$BUILD/corpus/services" "$ROOT/fuzz/corpus/services"
