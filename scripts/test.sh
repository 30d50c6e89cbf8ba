#!/usr/bin/env bash
# test.sh — sets everything up, builds and runs every test: a normal build with warnings as
# errors, the WebAssembly build checked under Node against it, its pages in chromium and the game
# played there by touch, then an ASan + UBSan build of the same tests. Prints how long each stage took.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
JOBS="$(nproc)"
started="$(date +%s)"
"$ROOT/scripts/setup.sh"
echo "test: stage \"setup\" took $(($(date +%s) - started)) s"
# Each stage's wall time and the CPU time it used (what a machine with fewer cores pays for).
stage() {  # stage NAME COMMAND...
  local name="$1"
  shift
  /usr/bin/time -f "test: stage \"$name\" took %e s (CPU %U s user, %S s system)" "$@"
}

stage format "$ROOT/scripts/check-format.sh"

stage build "$ROOT/scripts/build.sh" "$ROOT/build" -DFLICK_WERROR=ON
stage tidy "$ROOT/scripts/check-tidy.sh" "$ROOT/build"
stage tests bash -c "cd '$ROOT/build' && ctest --output-on-failure -j $JOBS"

if command -v emcc >/dev/null; then
  stage "web build" "$ROOT/scripts/build-web.sh" "$ROOT/build-web"
  stage "web tests" "$ROOT/scripts/test-web.sh" "$ROOT/build" "$ROOT/build-web"
  stage "browser smoke" "$ROOT/scripts/smoke-web.sh" "$ROOT/build" "$ROOT/build-web"
  stage "browser tests" "$ROOT/scripts/test-browser.sh" "$ROOT/build" "$ROOT/build-web"
else
  echo "test: SKIPPED the WebAssembly build and its tests: emscripten cannot be installed on this machine"
fi

stage "sanitizer build" "$ROOT/scripts/build.sh" "$ROOT/build-sanitize" -DFLICK_WERROR=ON -DFLICK_SANITIZE=ON
stage "sanitizer tests" bash -c "cd '$ROOT/build-sanitize' && ctest --output-on-failure -j $JOBS"
