#!/usr/bin/env bash
# test.sh — sets everything up, builds and runs every test: a normal build with warnings as
# errors, then an ASan + UBSan build of the same tests.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh"
JOBS="$(nproc)"
"$ROOT/scripts/check-format.sh"

"$ROOT/scripts/build.sh" "$ROOT/build" -DFLICK_WERROR=ON
(cd "$ROOT/build" && ctest --output-on-failure -j "$JOBS")

"$ROOT/scripts/build.sh" "$ROOT/build-sanitize" -DFLICK_WERROR=ON -DFLICK_SANITIZE=ON
(cd "$ROOT/build-sanitize" && ctest --output-on-failure -j "$JOBS")
