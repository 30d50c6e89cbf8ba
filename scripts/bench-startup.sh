#!/usr/bin/env bash
# bench-startup.sh [GAME...] — start-up and whole-process figures of headless runs, min / median /
# max over RUNS runs (default 20) of each game binary given (default: build/flickgame; a .js game,
# the WebAssembly build for Node, runs under node). The games
# take turns run by run, so that a build before and after a change meet the same load:
#   - `--scene Match --prefs :memory: --frames 1`: wall time and peak RSS of the whole process;
#   - the reference-swipes match (19.05 s simulated): wall time and peak RSS of the whole process,
#     and the frame loop's microseconds per frame from the player's own --timing line, also
#     without its first frame (the loop of the one-frame run taken off).
# The load average is printed before and after. With CALLGRIND=1 each game is also run once under
# valgrind's callgrind, which counts the instructions each run executes: figures the machine's
# load does not move (the frame loop's share is the match's count less the one-frame run's, per
# frame).
# Example: RUNS=30 scripts/bench-startup.sh /tmp/base/flickgame build/flickgame
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
RUNS="${RUNS:-20}"
GAMES=("$@")
[[ ${#GAMES[@]} -gt 0 ]] || GAMES=("$ROOT/build/flickgame")
SWIPES="$ROOT/tests/data/match/reference_swipes.input"
ASSETS="${ASSETS:-$ROOT/assets}"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
ONE=(--headless --scene Match --prefs :memory: --frames 1 --assets "$ASSETS")
MATCH=(--headless --scene Match --prefs :memory: --seed 1 --input "$SWIPES" --seconds 19.05 --assets "$ASSETS")

# min / median / max of the numbers on standard input, one per line.
stats() { sort -g | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
  printf "min %8.2f  median %8.2f  max %8.2f", v[1], m, v[NR] }'; }

# One run: wall time in ms (the shell's clock, finer than /usr/bin/time's) to OUT.wall, peak RSS
# in MiB to OUT.rss, standard error to TMP/stderr.
run() {
  local out="$1"; shift
  if [[ "$1" == *.js ]]; then set -- node "$@"; fi
  local s e
  s=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$TMP/time" "$@" > /dev/null 2> "$TMP/stderr"
  e=$(date +%s%N)
  awk -v d=$(( (e - s) / 1000 )) 'BEGIN { printf "%.2f\n", d / 1000 }' >> "$out.wall"
  awk '{ printf "%.2f\n", $1 / 1024 }' "$TMP/time" >> "$out.rss"
}

echo "cores: $(nproc), load average before: $(cut -d' ' -f1-3 /proc/loadavg), $RUNS runs of each"
for ((i = 0; i < RUNS; ++i)); do
  for g in "${!GAMES[@]}"; do
    run "$TMP/one.$g" "${GAMES[$g]}" "${ONE[@]}" --timing
    first=$(sed -nE 's/^timing: .* in ([0-9.]+) s of frame loop.*/\1/p' "$TMP/stderr")
    run "$TMP/match.$g" "${GAMES[$g]}" "${MATCH[@]}" --timing
    sed -nE 's/^timing: .* ([0-9.]+) us per frame$/\1/p' "$TMP/stderr" >> "$TMP/match.$g.us"
    # The same loop less its first frame (the one-frame run's loop): what a frame costs once the
    # match's one-off work of its first frame (the save record, the sign-in) is done.
    sed -nE 's/^timing: .* in ([0-9.]+) s of frame loop.*/\1/p' "$TMP/stderr" |
      awk -v f="$first" '{ printf "%.2f\n", ($1 - f) * 1e6 / 1142 }' >> "$TMP/match.$g.later"
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
for g in "${!GAMES[@]}"; do
  echo "== ${GAMES[$g]}"
  printf '  --frames 1        wall ms   %s\n' "$(stats < "$TMP/one.$g.wall")"
  printf '  --frames 1        peak MiB  %s\n' "$(stats < "$TMP/one.$g.rss")"
  printf '  reference match   wall ms   %s\n' "$(stats < "$TMP/match.$g.wall")"
  printf '  reference match   peak MiB  %s\n' "$(stats < "$TMP/match.$g.rss")"
  printf '  reference match   us/frame  %s\n' "$(stats < "$TMP/match.$g.us")"
  printf '    after frame 1   us/frame  %s\n' "$(stats < "$TMP/match.$g.later")"
  if [[ "${CALLGRIND:-0}" == 1 ]]; then
    count() { if [[ "$1" == *.js ]]; then set -- node "$@"; fi
              valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
              sed -nE 's/.*Collected : ([0-9]+).*/\1/p'; }
    one=$(count "${GAMES[$g]}" "${ONE[@]}")
    match=$(count "${GAMES[$g]}" "${MATCH[@]}")
    # The reference match runs 1143 frames; the one-frame run, start-up and one of them.
    awk -v o="$one" -v m="$match" 'BEGIN { printf "  instructions      --frames 1 %.1f M, reference match %.1f M, frame loop %.1f k a frame\n",
      o / 1e6, m / 1e6, (m - o) / 1142 / 1e3 }'
  fi
done
