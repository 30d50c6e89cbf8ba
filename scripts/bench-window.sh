#!/usr/bin/env bash
# bench-window.sh [SECONDS] — the windowed game's figures on this machine: the match scene played
# with the reference swipes in a real window (under Xvfb when there is no display, else SDL's
# offscreen driver), at 720x1280 logical pixels, RUNS times (default 15), each run SECONDS long
# (default 10). Per build, the median over the runs (and the worst run) of:
#   capped:    frames per second at the game's own 60, and the 99th percentile of the frame time
#   first:     from the process's start to the first frame on screen, and to the first frame drawn
#              in full (the first is drawn before the scene's files and shaders load)
#   CPU:       the main thread's CPU time per frame (p50, p99)
#   memory:    peak resident set
# With UNCAPPED=1 each run is followed by one without the frame cap (frames per second).
# BUILD names the build folder (default build; a folder with a CMakeCache.txt is brought up to
# date first); BASELINE another folder holding a flickgame and its modules (e.g. an older build,
# or a copy of one) measured in the same runs, the two taking turns, so that the machine's load
# weighs on both alike; BASELINE_ASSETS its assets when the scenes differ. FLAGS adds window
# options to every run (e.g. FLAGS="--fxaa off"); ASSETS names another assets folder. The cores,
# the load average before and after and LP_NUM_THREADS are printed with the figures.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BUILD:-$ROOT/build}"
SECONDS_RUN="${1:-10}"
RUNS="${RUNS:-15}"
# Only the game and its modules are needed; a build folder made before is only brought up to date.
if [[ -f "$BUILD/CMakeCache.txt" ]]; then
  cmake --build "$BUILD" --target flickgame -j "${JOBS:-3}" >/dev/null
elif [[ ! -x "$BUILD/flickgame" ]]; then
  "$ROOT/scripts/build.sh" "$BUILD" >/dev/null
fi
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
    # A display number of its own, so that runs of other checkouts do not meet.
    display=$((100 + $$ % 800))
    Xvfb ":$display" -screen 0 1280x1440x24 >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$display"
    sleep 1
    driver="Xvfb"
  else
    export SDL_VIDEODRIVER=offscreen
    driver="offscreen"
  fi
else
  driver="display $DISPLAY"
fi

# One run of a build: GAME_DIR ASSETS_DIR OUT_JSON [extra options].
play() {
  local dir="$1" assets="$2" out="$3"
  shift 3
  local run=("$dir/flickgame" --assets "$assets" --scene Match --prefs :memory: --seed 1
             --input "$ROOT/tests/data/match/reference_swipes.input" --seconds "$SECONDS_RUN" --window 720x1280)
  # shellcheck disable=SC2206
  run+=(${FLAGS:-} "$@")
  local start
  start=$(date +%s%N)
  FLICK_MODULE_DIR="$dir" "${run[@]}" --frame-stats "$out" >"$TMP/log" 2>&1 || { cat "$TMP/log"; return 1; }
  echo "$start" > "$out.start"
}

names=()
dirs=()
assets=()
if [[ -n "${BASELINE:-}" ]]; then
  names+=("baseline $BASELINE"); dirs+=("$BASELINE"); assets+=("${BASELINE_ASSETS:-${ASSETS:-$ROOT/assets}}")
fi
names+=("$BUILD"); dirs+=("$BUILD"); assets+=("${ASSETS:-$ROOT/assets}")

echo "display: $driver, cores: $(nproc), LP_NUM_THREADS=${LP_NUM_THREADS:-unset}, $RUNS runs of ${SECONDS_RUN} s"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((r = 0; r < RUNS; ++r)); do
  for b in "${!dirs[@]}"; do
    play "${dirs[$b]}" "${assets[$b]}" "$TMP/capped.$b.$r.json"
    if [[ "${UNCAPPED:-0}" == 1 ]]; then play "${dirs[$b]}" "${assets[$b]}" "$TMP/uncapped.$b.$r.json" --uncapped; fi
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
for b in "${!dirs[@]}"; do
  echo "== ${names[$b]}"
  python3 - "$TMP" "$b" "$RUNS" <<'PY'
import json, statistics, sys
tmp, b, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
def load(kind):
    out = []
    for r in range(runs):
        path = f"{tmp}/{kind}.{b}.{r}.json"
        try:
            s = json.load(open(path))
        except FileNotFoundError:
            continue
        s["start_ns"] = int(open(path + ".start").read())
        out.append(s)
    return out
def line(name, values, unit, worst):
    if not values:
        return
    print(f"  {name:28} median {statistics.median(values):8.2f} {unit:4}  worst run {worst(values):8.2f}   "
          f"({min(values):.2f} to {max(values):.2f})")
capped = load("capped")
line("capped fps", [s["fps"] for s in capped], "fps", min)
line("capped frame time p99", [s["wall_ms"]["p99"] for s in capped], "ms", max)
line("capped frame time p50", [s["wall_ms"]["p50"] for s in capped], "ms", max)
line("first frame on screen", [(s["first_present_unix_ns"] - s["start_ns"]) / 1e6 for s in capped], "ms", max)
full = [s for s in capped if s.get("first_full_present_unix_ns")]
line("first frame drawn in full", [(s["first_full_present_unix_ns"] - s["start_ns"]) / 1e6 for s in full], "ms", max)
line("main-thread CPU a frame p50", [s["cpu_ms"]["p50"] for s in capped], "ms", max)
line("main-thread CPU a frame p99", [s["cpu_ms"]["p99"] for s in capped], "ms", max)
line("peak RSS", [s["peak_rss_kb"] / 1024 for s in capped], "MiB", max)
uncapped = load("uncapped")
line("uncapped fps", [s["fps"] for s in uncapped], "fps", min)
PY
done
