#!/usr/bin/env bash
# bench-services.sh [BUILD_DIR] [PLAYERS] [SECONDS] — loads flickgame-services on loopback, once on each storage
# engine in one run: PLAYERS players (default 1000000) are filled straight into the store through the library
# (not through HTTP), then 16 clients ask ranks for SECONDS (default 10), then 16 clients submit scores for as
# long. Redis runs from server/redis.conf (its append-only file, as the README starts it) on a free loopback port,
# and everything started here is stopped here. Prints the machine's core count, the load average before each
# engine's measurements, and one line per measurement.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
PLAYERS="${2:-1000000}"
SECONDS_EACH="${3:-10}"
SERVER="$BUILD/server/flickgame-services"
LOAD="$BUILD/server/flickgame-services-load"
CONFIG="$ROOT/server/services.json"
# shellcheck source=lib/loopback.sh
source "$ROOT/scripts/lib/loopback.sh"
loopback_init bench-services

# start_server STORAGE: starts flickgame-services and sets PORT from its first line.
start_server() {
  "$SERVER" --listen 127.0.0.1:0 --storage "$1" --config "$CONFIG" --threads 32 >"$WORK/server.out" 2>&1 &
  PIDS+=($!)
  for _ in $(seq 100); do
    if grep -q '^listening on' "$WORK/server.out"; then break; fi
    sleep 0.05
  done
  PORT="$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$WORK/server.out")"
  [[ -n "$PORT" ]] || { cat "$WORK/server.out"; exit 1; }
}

stop_last() {
  local pid="${PIDS[-1]}"
  kill "$pid"; wait "$pid" 2>/dev/null || true
  unset 'PIDS[-1]'
}

# CPU seconds (user + system) a process has used so far.
cpu_of() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%.2f", ($14 + $15) / hz }' "/proc/$1/stat"; }

# measure [STORE_PID]: both loads, each followed by the CPU the server (and the store's process) spent on it,
# which a busy machine changes less than it changes the latencies.
measure() {
  local server="${PIDS[-1]}" store="${1:-}"
  for mode in rank submit; do
    local s0 r0 s1 r1
    s0="$(cpu_of "$server")"; r0="${store:+$(cpu_of "$store")}"
    "$LOAD" run --port "$PORT" --tokens "$WORK/tokens" --mode "$mode" --clients 16 --seconds "$SECONDS_EACH"
    s1="$(cpu_of "$server")"; r1="${store:+$(cpu_of "$store")}"
    echo "       CPU: server $(awk -v a="$s0" -v b="$s1" 'BEGIN { printf "%.2f", b - a }') s${store:+, redis-server $(awk -v a="$r0" -v b="$r1" 'BEGIN { printf "%.2f", b - a }') s}"
  done
}

echo "cores: $(nproc); $(load_average); players: $PLAYERS; 16 clients, ${SECONDS_EACH} s each"

echo "== sqlite (WAL file)"
"$LOAD" preload --storage "sqlite:$WORK/services.sqlite3" --config "$CONFIG" --players "$PLAYERS" --threads 1 \
  --tokens "$WORK/tokens"
start_server "sqlite:$WORK/services.sqlite3"
echo "   $(load_average)"
measure
stop_last

echo "== redis"
mkdir "$WORK/redis"
start_redis "$WORK/redis.log" "$ROOT/server/redis.conf" --dir "$WORK/redis"
"$LOAD" preload --storage "redis://127.0.0.1:$REDIS_PORT" --config "$CONFIG" --players "$PLAYERS" --threads 8 \
  --tokens "$WORK/tokens"
start_server "redis://127.0.0.1:$REDIS_PORT"
echo "   $(load_average)"
measure "$REDIS_PID"
stop_last
echo "done; $(load_average)"
