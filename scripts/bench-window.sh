#!/usr/bin/env bash
# bench-window.sh [SECONDS] — the windowed game's figures on this machine: the match scene played
# with the reference swipes in a real window (under Xvfb when there is no display, else SDL's
# offscreen driver), at 720x1280 logical pixels.
#   uncapped: frames per second and the main thread's CPU time per frame (p50, p99)
#   capped:   the same at the game's own 60 frames per second, and the process's CPU use
#   startup:  from the process's start to the first frame on screen (shaders and fonts included)
#   memory:   peak resident set
# FLAGS adds window options to every run (e.g. FLAGS="--fxaa off"); ASSETS names another assets folder.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BUILD:-$ROOT/build}"
SECONDS_RUN="${1:-10}"
# Only the game and its window module are needed; a build folder made before is only brought up
# to date (another checkout's, e.g. BUILD=../old/build to measure an older version side by side).
if [[ -f "$BUILD/CMakeCache.txt" ]]; then
  cmake --build "$BUILD" --target flickgame -j "${JOBS:-3}" >/dev/null
else
  "$ROOT/scripts/build.sh" "$BUILD" >/dev/null
fi
BIN="$BUILD/flickgame"
TMP="$(mktemp -d)"
XVFB_PID=""
cleanup() {
  if [[ -n "$XVFB_PID" ]]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  rm -rf "$TMP"
}
trap cleanup EXIT
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" XDG_STATE_HOME="$TMP/state"
if [[ -n "${SDL_VIDEODRIVER:-}" ]]; then
  driver="SDL_VIDEODRIVER=$SDL_VIDEODRIVER"
elif [[ -z "${DISPLAY:-}" ]]; then
  if command -v Xvfb >/dev/null; then
    Xvfb :97 -screen 0 1280x1440x24 >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=:97
    sleep 1
    driver="Xvfb"
  else
    export SDL_VIDEODRIVER=offscreen
    driver="offscreen"
  fi
else
  driver="display $DISPLAY"
fi
RUN=("$BIN" --assets "${ASSETS:-$ROOT/assets}" --scene Match --prefs :memory: --seed 1
     --input "$ROOT/tests/data/match/reference_swipes.input" --seconds "$SECONDS_RUN" --window 720x1280)
# shellcheck disable=SC2206
RUN+=(${FLAGS:-})  # extra window options, e.g. FLAGS="--msaa 2"

report() {  # report NAME STATS_JSON START_NS TIME_FILE
  python3 - "$@" <<'PY'
import json, sys
name, stats, start_ns, timing = sys.argv[1], json.load(open(sys.argv[2])), int(sys.argv[3]), open(sys.argv[4]).read()
cpu = next((l.split(":")[1].strip() for l in timing.splitlines() if "Percent of CPU" in l), "?")
print(f"{name:9} {stats['fps']:6.1f} fps  main-thread CPU per frame p50 {stats['cpu_ms']['p50']:.2f} ms, "
      f"p99 {stats['cpu_ms']['p99']:.2f} ms  (frame wall p50 {stats['wall_ms']['p50']:.2f} ms, "
      f"p99 {stats['wall_ms']['p99']:.2f} ms)  process CPU {cpu}  peak RSS {stats['peak_rss_kb'] / 1024:.0f} MiB")
if name == "capped":
    print(f"startup   {(stats['first_present_unix_ns'] - start_ns) / 1e6:.0f} ms from process start to the first frame on screen")
PY
}

echo "display: $driver"
start=$(date +%s%N)
/usr/bin/time -v "${RUN[@]}" --frame-stats "$TMP/capped.json" >"$TMP/capped.log" 2>"$TMP/capped.time"
report capped "$TMP/capped.json" "$start" "$TMP/capped.time"
start=$(date +%s%N)
/usr/bin/time -v "${RUN[@]}" --uncapped --frame-stats "$TMP/uncapped.json" >"$TMP/uncapped.log" 2>"$TMP/uncapped.time"
report uncapped "$TMP/uncapped.json" "$start" "$TMP/uncapped.time"
grep -m1 "^window:" "$TMP/capped.log" || true
