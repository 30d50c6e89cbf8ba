#!/usr/bin/env bash
# fuzz.sh TARGET [SECONDS] [extra libFuzzer flags...] — builds the fuzz targets with clang and
# libFuzzer and runs one (default 600 seconds). TARGET is one of table_loader, settings,
# input_script, save_record, scene_reader, image_decoder. New inputs go to a scratch corpus in the
# build folder; the seeds (fuzz/corpus/TARGET, and the shipped files of that kind) are only read.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${FUZZ_BUILD:-$ROOT/build-fuzz}"
TARGET="${1:?usage: fuzz.sh TARGET [SECONDS] [libFuzzer flags...]}"
SECONDS_TO_RUN="${2:-600}"
shift $(($# < 2 ? $# : 2))
"$ROOT/scripts/setup.sh"
cmake -S "$ROOT/fuzz" -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --target "${TARGET}_fuzz" --parallel 3
CORPUS="$TARGET"
MAX_LEN=4096
EXTRA=()
case "$TARGET" in
  table_loader) CORPUS=tables EXTRA=("$ROOT/assets/tables") ;;
  input_script) EXTRA=("$ROOT/tests/data/match") ;;
  scene_reader) EXTRA=("$ROOT/assets/templates" "$ROOT/assets/scenes") ;;
  image_decoder) EXTRA=("$ROOT/assets/textures") MAX_LEN=32768 ;;
esac
SEEDS=("$ROOT/fuzz/corpus/$CORPUS" "${EXTRA[@]}")
mkdir -p "$BUILD/corpus/$TARGET"
cd "$BUILD"
exec "./${TARGET}_fuzz" -max_total_time="$SECONDS_TO_RUN" -max_len="$MAX_LEN" -print_final_stats=1 "$@" \
  "$BUILD/corpus/$TARGET" "${SEEDS[@]}"
