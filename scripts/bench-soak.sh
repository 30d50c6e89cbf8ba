#!/usr/bin/env bash
# bench-soak.sh [BUILD_DIR] [MATCHES] — the soak: one autoplayed headless run of MATCHES matches
# (default 200) from an empty store, started at "Opening", so that every game over goes back through
# the lobby's button, the interstitial (closed by the bot) and PLAY; ads and downloads on (the local
# ad network, the embedded leaderboard and the promotion content). At each game over the game writes
# one --memory-stats line: live objects, components and routines, VmRSS / VmHWM of
# /proc/self/status and the bytes the allocator has handed out. From those it reports the peak RSS
# after the first 10 matches and after all of them, the growth in between, the same for the heap and
# the live counts, the wall time, and every error line with its count.
#
# It fails (exit 1) when the run does not end normally, an error line matches none of EXPECTED_ERRORS,
# the peak RSS grows by more than RSS_BUDGET_KIB (1024) after match 10, the heap by more than
# HEAP_BUDGET_KIB (64: RSS moves in whole pages and the allocator's free lists absorb a small leak for
# a long time, so a leak of a kilobyte per match shows in the heap long before it shows in RSS), or
# the fewest live objects, components or routines at a game over after match 10 is more than the
# fewest in matches 2 to 10, given 9 game overs or more after match 10 (a game over may catch a ball or
# an effect still going; a leak raises the floor).
#
# Settings (environment): SEED (1), NETWORK_COUNTRY (us), EXPECTED_ERRORS (extended regular
# expressions, one a line; none by default: this run makes no error line), EXTRA_ARGS (more options
# for flickgame, e.g. "--offline" together with EXPECTED_ERRORS), KEEP=1 keeps the run's folder,
# WINDOWED=1 plays in a window of SDL's offscreen driver, drawing every frame with the GL renderer
# (its textures and text too); a window runs on the real clock, so a match takes about 25 s.
# To find where growth comes from, run a few matches under massif and compare two late snapshots:
#   valgrind --tool=massif --detailed-freq=4 --threshold=0.05 BUILD/flickgame --headless --autoplay \
#     --scene Opening --matches 40 --seed 1 --prefs :memory: --network-country us && ms_print massif.out.*
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
MATCHES="${2:-200}"
SEED="${SEED:-1}"
NETWORK_COUNTRY="${NETWORK_COUNTRY:-us}"
RSS_BUDGET_KIB="${RSS_BUDGET_KIB:-1024}"
HEAP_BUDGET_KIB="${HEAP_BUDGET_KIB:-64}"
EXPECTED_ERRORS="${EXPECTED_ERRORS:-}"
GAME="$BUILD/flickgame"
BASELINE=10

if ((MATCHES <= BASELINE)); then
  echo "bench-soak: MATCHES must be more than $BASELINE (the baseline)" >&2
  exit 2
fi
[[ -x "$GAME" ]] || { echo "bench-soak: no $GAME (build first)" >&2; exit 2; }

RUN="$(mktemp -d /tmp/flick-soak-XXXXXX)"
if [[ "${KEEP:-0}" != 1 ]]; then trap 'rm -rf "$RUN"' EXIT; fi

MODE=(--headless)
ENV=()
if [[ "${WINDOWED:-0}" == 1 ]]; then
  MODE=()
  ENV=(SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy)
fi
set +e
start=$(date +%s.%N)
# shellcheck disable=SC2086  # EXTRA_ARGS is a list of options
env "${ENV[@]}" "$GAME" ${MODE[@]+"${MODE[@]}"} --autoplay --scene Opening --matches "$MATCHES" --seed "$SEED" \
  --prefs "$RUN/prefs.sqlite3" --network-country "$NETWORK_COUNTRY" --assets "$ROOT/assets" \
  --memory-stats "$RUN/memory.txt" --trace "$RUN/trace.txt" ${EXTRA_ARGS:-} >"$RUN/log.txt" 2>"$RUN/stderr.txt"
code=$?
end=$(date +%s.%N)
set -e

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

echo "soak: $MATCHES matches from \"Opening\"$([[ "${WINDOWED:-0}" == 1 ]] && echo ", windowed"), seed $SEED, network country $NETWORK_COUNTRY${EXTRA_ARGS:+, $EXTRA_ARGS}"
awk -v a="$start" -v b="$end" 'BEGIN { printf "wall time: %.2f s\n", b - a }'
((code == 0)) || fail "flickgame exited with $code: $(head -c 400 "$RUN/stderr.txt")"
played=$(wc -l <"$RUN/memory.txt")
((played == MATCHES)) || fail "$played game overs recorded, $MATCHES asked for"

# Columns of a memory line: match N frame F objects O components C routines R rss_kib K peak_kib K heap_bytes B
if ((played > BASELINE)); then
  awk -v base="$BASELINE" -v rss_budget="$RSS_BUDGET_KIB" -v heap_budget="$HEAP_BUDGET_KIB" '
    { m = $2; peak[m] = $14; heap[m] = $16; last = m
      for (k = 1; k <= 3; k++) { v = $(4 + 2 * k); w = (m <= base) ? 1 : 2
        if (m < 2) continue
        if (!((w, k) in lo) || v < lo[w, k]) lo[w, k] = v
        if (!((w, k) in hi) || v > hi[w, k]) hi[w, k] = v } }
    END {
      growth = peak[last] - peak[base]
      heap_growth = (heap[last] - heap[base]) / 1024
      printf "peak RSS after match %d: %d KiB (%.1f MiB)\n", base, peak[base], peak[base] / 1024
      printf "peak RSS after match %d: %d KiB (%.1f MiB)\n", last, peak[last], peak[last] / 1024
      printf "peak RSS growth after match %d: %d KiB (budget %d KiB)\n", base, growth, rss_budget
      printf "heap in use after match %d / %d: %d / %d bytes, growth %.1f KiB (budget %d KiB)\n", base, last, heap[base], heap[last], heap_growth, heap_budget
      split("objects components routines", name, " ")
      line = "live at game over, lowest-highest in matches 2-" base " / " base + 1 "-" last ":"
      for (k = 1; k <= 3; k++) line = line sprintf(" %s %d-%d / %d-%d", name[k], lo[1, k], hi[1, k], lo[2, k], hi[2, k])
      print line
      bad = 0
      if (growth > rss_budget) { print "FAIL: peak RSS grew by " growth " KiB"; bad = 1 }
      if (heap_growth > heap_budget) { print "FAIL: the heap grew by " heap_growth " KiB"; bad = 1 }
      # A game over can catch a ball or an effect still going; what a leak raises is the floor.
      if (last - base < base - 1) print "live counts: too few game overs after match " base " to compare floors"
      else for (k = 1; k <= 3; k++) if (lo[2, k] > lo[1, k]) { print "FAIL: the fewest live " name[k] " at a game over grew after match " base; bad = 1 }
      exit bad
    }' "$RUN/memory.txt" || failed=1
fi

count() { grep -c -- "$1" "$2" || true; }
echo "scenes: Robby $(count ' scene Robby$' "$RUN/trace.txt"), Match $(count ' scene Match$' "$RUN/trace.txt");" \
  "interstitials shown $(count ' ad shown interstitial$' "$RUN/trace.txt")," \
  "dismissed $(count ' ad dismissed interstitial$' "$RUN/trace.txt");" \
  "downloads done $(count ' http_done ' "$RUN/trace.txt"), failed $(count ' http_fail ' "$RUN/trace.txt")"

errors=$(grep -a '^error: ' "$RUN/log.txt" || true)
if [[ -z "$errors" ]]; then
  echo "error lines: none"
else
  echo "error lines ($(wc -l <<<"$errors")):"
  sort <<<"$errors" | uniq -c | sort -rn | sed 's/^/  /'
  unexpected=$errors
  if [[ -n "$EXPECTED_ERRORS" ]]; then unexpected=$(grep -a -v -E -f <(printf '%s\n' "$EXPECTED_ERRORS" | grep -v '^$') <<<"$errors" || true); fi
  [[ -z "$unexpected" ]] || fail "$(wc -l <<<"$unexpected") unexpected error lines, the first: $(head -1 <<<"$unexpected")"
fi
if [[ "${KEEP:-0}" == 1 ]]; then echo "kept: $RUN (memory.txt, trace.txt, log.txt)"; fi
((failed == 0)) && echo "soak: passed"
exit "$failed"
