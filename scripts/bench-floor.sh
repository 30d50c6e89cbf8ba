#!/usr/bin/env bash
# bench-floor.sh [GAME] — what this machine gives a program that does nothing, under the load of the
# moment, for the speed aims of the README to be read against (GAME: default build/flickgame):
#   - an empty main() linked to the libraries GAME needs (its DT_NEEDED entries): wall time and
#     peak RSS of the whole process, min / median / max over RUNS runs (default 20);
#   - a bare SDL2 + GL window (bench/floor/bare_window.c) under Xvfb at 720x1280: time to its first
#     frame on screen, and 10 s each uncapped and capped at 60 (frames per second, p99 frame time).
# Both are built with Debian's hardening flags (dpkg-buildflags), as the game's package is.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
GAME="${1:-$ROOT/build/flickgame}"
RUNS="${RUNS:-20}"
TMP="$(mktemp -d)"
XVFB_PID=""
cleanup() {
  if [[ -n "$XVFB_PID" ]]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  rm -rf "$TMP"
}
trap cleanup EXIT
eval "$(dpkg-buildflags --export=sh)"
libs=()
while read -r lib; do
  [[ "$lib" == libc.so.* ]] && continue
  libs+=("-l:$lib")
done < <(readelf -d "$GAME" | sed -nE 's/.*\(NEEDED\).*\[(.*)\]/\1/p')
echo 'int main() { return 0; }' > "$TMP/empty.c"
# shellcheck disable=SC2086
cc $CFLAGS $CPPFLAGS "$TMP/empty.c" -o "$TMP/empty" $LDFLAGS -Wl,--no-as-needed "${libs[@]}"
# shellcheck disable=SC2086
cc $CFLAGS $CPPFLAGS "$ROOT/bench/floor/bare_window.c" -o "$TMP/bare_window" $LDFLAGS $(pkg-config --cflags --libs sdl2) -lGL

stats() { sort -g | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
  printf "min %8.2f  median %8.2f  max %8.2f", v[1], m, v[NR] }'; }
echo "cores: $(nproc), load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((i = 0; i < RUNS; ++i)); do
  s=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$TMP/time" "$TMP/empty"
  e=$(date +%s%N)
  awk -v d=$(( (e - s) / 1000 )) 'BEGIN { printf "%.2f\n", d / 1000 }' >> "$TMP/wall"
  awk '{ printf "%.2f\n", $1 / 1024 }' "$TMP/time" >> "$TMP/rss"
done
echo "== empty main() linked to the ${#libs[@]} libraries of $GAME (and libc)"
printf '  wall ms   %s\n' "$(stats < "$TMP/wall")"
printf '  peak MiB  %s\n' "$(stats < "$TMP/rss")"

if [[ -z "${DISPLAY:-}" ]]; then
  display=$((100 + $$ % 800))
  Xvfb ":$display" -screen 0 1280x1440x24 >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$display"
  sleep 1
fi
: > "$TMP/first"
for ((i = 0; i < RUNS; ++i)); do
  s=$(date +%s%N)
  f=$("$TMP/bare_window" 0 | head -1)
  awk -v d=$(( (f - s) / 1000 )) 'BEGIN { printf "%.2f\n", d / 1000 }' >> "$TMP/first"
done
echo "== a bare SDL2 + GL window, 720x1280, LP_NUM_THREADS=${LP_NUM_THREADS:-unset}"
printf '  first frame on screen ms  %s\n' "$(stats < "$TMP/first")"
printf '  uncapped: %s\n' "$("$TMP/bare_window" 10 | tail -1)"
printf '  capped:   %s\n' "$("$TMP/bare_window" 10 capped | tail -1)"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
