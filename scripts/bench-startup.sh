#!/usr/bin/env bash
# bench-startup.sh [GAME...] — start-up and whole-process figures of headless runs, min / median /
# max over RUNS runs (default 20) of each game binary given (default: build/flickgame), so that a
# build before and after a change are measured in one run on one machine:
#   - `--scene Match --prefs :memory: --frames 1`: wall time and peak RSS of the whole process;
#   - the reference-swipes match (19.05 s simulated): wall time and peak RSS of the whole process,
#     and the frame loop's microseconds per frame from the player's own --timing line.
# Example: RUNS=30 scripts/bench-startup.sh /tmp/base/flickgame build/flickgame
# A GAME whose name ends in .js is the WebAssembly build (build-web/flickgame-node.js), run with node.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
RUNS="${RUNS:-20}"
GAMES=("$@")
[[ ${#GAMES[@]} -gt 0 ]] || GAMES=("$ROOT/build/flickgame")
SWIPES="$ROOT/tests/data/match/reference_swipes.input"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT

# min / median / max of the numbers on standard input, one per line.
stats() { sort -g | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
  printf "min %8.2f  median %8.2f  max %8.2f", v[1], m, v[NR] }'; }

# Runs the command RUNS times; writes "wall_ms rss_mib" lines and keeps standard error of each run.
measure() {
  local out="$1"; shift
  : > "$out"
  for ((i = 0; i < RUNS; ++i)); do
    /usr/bin/time -f '%e %M' -o "$TMP/time" "$@" > /dev/null 2> "$TMP/stderr.$i"
    awk '{ printf "%.1f %.2f\n", $1 * 1000, $2 / 1024 }' "$TMP/time" >> "$out"
  done
}

for GAME in "${GAMES[@]}"; do
  echo "== $GAME ($RUNS runs each)"
  RUN=("$GAME")
  if [[ "$GAME" == *.js ]]; then RUN=(node "$GAME"); fi
  # /usr/bin/time counts wall time in hundredths of a second; the shell's own clock is finer.
  : > "$TMP/wall"
  for ((i = 0; i < RUNS; ++i)); do
    s=$(date +%s%N)
    "${RUN[@]}" --headless --scene Match --prefs :memory: --frames 1 --assets "$ROOT/assets" > /dev/null
    e=$(date +%s%N)
    echo "$(( (e - s) / 1000 ))" | awk '{ printf "%.2f\n", $1 / 1000 }' >> "$TMP/wall"
  done
  measure "$TMP/one" "${RUN[@]}" --headless --scene Match --prefs :memory: --frames 1 --assets "$ROOT/assets"
  printf '  --frames 1        wall ms   %s\n' "$(stats < "$TMP/wall")"
  printf '  --frames 1        peak MiB  %s\n' "$(cut -d' ' -f2 "$TMP/one" | stats)"

  : > "$TMP/wall"
  : > "$TMP/us"
  for ((i = 0; i < RUNS; ++i)); do
    s=$(date +%s%N)
    "${RUN[@]}" --headless --scene Match --prefs :memory: --seed 1 --input "$SWIPES" --seconds 19.05 --timing \
      --assets "$ROOT/assets" > /dev/null 2> "$TMP/timing"
    e=$(date +%s%N)
    echo "$(( (e - s) / 1000 ))" | awk '{ printf "%.2f\n", $1 / 1000 }' >> "$TMP/wall"
    sed -nE 's/^timing: .* ([0-9.]+) us per frame$/\1/p' "$TMP/timing" >> "$TMP/us"
  done
  measure "$TMP/match" "${RUN[@]}" --headless --scene Match --prefs :memory: --seed 1 --input "$SWIPES" \
    --seconds 19.05 --assets "$ROOT/assets"
  printf '  reference match   wall ms   %s\n' "$(stats < "$TMP/wall")"
  printf '  reference match   peak MiB  %s\n' "$(cut -d' ' -f2 "$TMP/match" | stats)"
  printf '  reference match   us/frame  %s\n' "$(stats < "$TMP/us")"
done
