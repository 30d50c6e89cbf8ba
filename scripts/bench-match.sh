#!/usr/bin/env bash
# bench-match.sh [BUILD_DIR] [MATCHES] — times whole headless autoplay runs of the match scene:
# the frame loop's speed (the player's own --timing line) and the whole process (start-up, scene
# loads, exit) as simulated time ÷ wall time. Then the frame-CPU benchmark of the match scene.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
MATCHES="${2:-10}"
GAME="$BUILD/flickgame"

start=$(date +%s.%N)
timing=$("$GAME" --headless --autoplay --matches "$MATCHES" --seed 1 --prefs :memory: --assets "$ROOT/assets" \
  --timing 2>&1 >/dev/null | grep '^timing:')
end=$(date +%s.%N)
echo "$timing"
simulated=$(echo "$timing" | sed -E 's/.* ([0-9.]+) s simulated.*/\1/')
awk -v s="$simulated" -v a="$start" -v b="$end" -v m="$MATCHES" \
  'BEGIN { w = b - a; printf "process: %d matches, %.3f s simulated in %.3f s of process: %.0fx real time\n", m, s, w, s / w }'

if [[ -x "$BUILD/bench/flick_bench" ]]; then
  "$BUILD/bench/flick_bench" --benchmark_filter='BM_MatchFrame|BM_WholeMatch'
fi
