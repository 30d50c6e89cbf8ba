#!/usr/bin/env bash
# bench-passes.sh [SECONDS] — the frame rate on a software renderer and where a frame's time goes:
# the match scene with the reference swipes at 720x1280 under Xvfb + Mesa llvmpipe, with
# LP_NUM_THREADS pinned (default 4). Prints the machine's cores and load, bench-window.sh's figures
# (capped and uncapped frame rate, main-thread CPU per frame, first frame on screen), then the
# cost of each renderer pass (mean and p99 in ms) from a run that finishes the GL work after every
# pass (FLICK_GL_PASS_TIMES; see src/backends/gl/gl_pass_timer.h).
# With BASELINE naming another build folder (e.g. one of an older checkout), both are measured in
# the same run, the baseline first, so that the machine's load weighs on both alike; BASELINE_ASSETS
# gives the baseline its own assets folder (an older checkout's assets/) when the scenes differ. Extra window
# options (e.g. --msaa 2, --fxaa off) can be given in FLAGS.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BUILD:-$ROOT/build}"
SECONDS_RUN="${1:-10}"
export LP_NUM_THREADS="${LP_NUM_THREADS:-4}"
TMP="$(mktemp -d)"
XVFB_PID=""
cleanup() {
  if [[ -n "$XVFB_PID" ]]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  rm -rf "$TMP"
}
trap cleanup EXIT
if [[ -z "${DISPLAY:-}" ]]; then
  Xvfb :96 -screen 0 1280x1440x24 >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=:96
  sleep 1
fi
echo "cores: $(nproc), load average: $(cut -d' ' -f1-3 /proc/loadavg), LP_NUM_THREADS=$LP_NUM_THREADS"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" XDG_STATE_HOME="$TMP/state"
measure() {  # measure BUILD_DIR ASSETS_DIR
  echo "== $1 with $2"
  BUILD="$1" ASSETS="$2" FLAGS="${FLAGS:-}" RUNS="${RUNS:-1}" "$ROOT/scripts/bench-window.sh" "$SECONDS_RUN"
  # shellcheck disable=SC2086
  FLICK_GL_PASS_TIMES="$TMP/passes.txt" "$1/flickgame" --assets "$2" --scene Match --prefs :memory: \
    --seed 1 --input "$ROOT/tests/data/match/reference_swipes.input" --seconds "$SECONDS_RUN" --window 720x1280 \
    --uncapped ${FLAGS:-} >/dev/null
  echo "per pass, each finished before the next (mean / p99 ms per frame):"
  awk '{ printf "  %-12s %8.3f / %8.3f   (%d frames)\n", $1, $3, $4, $2; sum += $3 } END { printf "  %-12s %8.3f\n", "sum", sum }' \
    "$TMP/passes.txt"
}
if [[ -n "${BASELINE:-}" ]]; then measure "$BASELINE" "${BASELINE_ASSETS:-$ROOT/assets}"; fi
measure "$BUILD" "$ROOT/assets"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
