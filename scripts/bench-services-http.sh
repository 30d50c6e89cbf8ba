#!/usr/bin/env bash
# bench-services-http.sh [BUILD_DIR] [SECONDS] [PLAYERS] — the HTTP layer of flickgame-services on loopback:
#   1. GET /v1/boards (no store behind it) from 16 keep-alive clients: throughput, latency, server CPU per request;
#   2. the same with 64 slow connections held beside them (each sends a header line a second, never finishing);
#   3. ranks on Redis (PLAYERS preloaded, default 20000) from 16 clients: server and redis-server CPU per request;
#      Redis from server/redis.conf, as the service requires (an append-only file).
# SECONDS (default 5) per measurement. BASELINE=/path/to/another/flickgame-services measures that binary too, in
# the same run, for a comparison on an equally loaded machine. Everything started here is stopped here.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
SECONDS_EACH="${2:-5}"
PLAYERS="${3:-20000}"
LOAD="$BUILD/server/flickgame-services-http-load"
PRELOAD="$BUILD/server/flickgame-services-load"
CONFIG="$ROOT/server/services.json"
# shellcheck source=lib/loopback.sh
source "$ROOT/scripts/lib/loopback.sh"
loopback_init bench-services-http
cpu_of() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
HZ="$(getconf CLK_TCK)"

# start SERVER STORAGE: sets PORT and SERVER_PID.
start() {
  "$1" --listen 127.0.0.1:0 --storage "$2" --config "$CONFIG" >"$WORK/server.out" 2>"$WORK/server.err" &
  SERVER_PID=$!
  PIDS+=("$SERVER_PID")
  for _ in $(seq 200); do
    if grep -q '^listening on' "$WORK/server.out"; then break; fi
    sleep 0.05
  done
  PORT="$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$WORK/server.out" | head -1)"
  [[ -n "$PORT" ]] || { cat "$WORK/server.err"; exit 1; }
}

stop() { kill "$SERVER_PID"; wait "$SERVER_PID" 2>/dev/null || true; unset 'PIDS[-1]'; }

# load [STORE_PID] ARGS...: one measurement, then the CPU per request of the server (and of the store).
load() {
  local store="$1"; shift
  local s0 s1 r0 r1 out n
  s0="$(cpu_of "$SERVER_PID")"; r0="${store:+$(cpu_of "$store")}"
  out="$("$LOAD" --port "$PORT" --seconds "$SECONDS_EACH" "$@" || true)"
  s1="$(cpu_of "$SERVER_PID")"; r1="${store:+$(cpu_of "$store")}"
  n="$(echo "$out" | awk '{ for (i = 1; i <= NF; i++) if ($i == "requests") print $(i - 1) }')"
  echo "  $out"
  awk -v a="$s0" -v b="$s1" -v c="${r0:-0}" -v d="${r1:-0}" -v hz="$HZ" -v n="$n" -v store="$store" 'BEGIN {
    if (n == 0) exit
    printf "    CPU per request: server %.1f us", (b - a) / hz / n * 1e6
    if (store != "") printf ", redis-server %.1f us", (d - c) / hz / n * 1e6
    printf "\n" }'
}

echo "cores: $(nproc); $(load_average); ${SECONDS_EACH} s each"
start_redis "$WORK/redis.log" "$ROOT/server/redis.conf" --dir "$WORK"
"$PRELOAD" preload --storage "redis://127.0.0.1:$REDIS_PORT" --config "$CONFIG" --players "$PLAYERS" --threads 8 \
  --tokens "$WORK/tokens" >/dev/null

SERVERS=("$BUILD/server/flickgame-services")
[[ -n "${BASELINE:-}" ]] && SERVERS+=("$BASELINE")
for server in "${SERVERS[@]}"; do
  echo "== $server"
  start "$server" "sqlite::memory:"
  echo " GET /v1/boards, 16 clients"
  load "" --clients 16
  echo " the same beside 64 slow connections"
  load "" --clients 16 --slow 64 --slow-interval 1
  stop
  start "$server" "redis://127.0.0.1:$REDIS_PORT"
  echo " ranks on Redis ($PLAYERS players), 16 clients"
  load "$REDIS_PID" --clients 16 --tokens "$WORK/tokens" --path /v1/boards/best_score/me
  stop
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
