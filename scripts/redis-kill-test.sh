#!/usr/bin/env bash
# redis-kill-test.sh [BUILD_DIR] [SECONDS] [PLAYERS] — kill -9 of redis-server under load. Starts redis-server from
# server/redis.conf (as the README does) on a free loopback port, preloads PLAYERS players (default 20000), starts
# flickgame-services on it and 16 clients submitting ever higher scores for SECONDS (default 20), kills
# redis-server halfway through, starts it again on the same folder and counts, straight from the store, the
# players whose best went back below an acknowledged submission — all of them, and those below one acknowledged
# a second or more before the kill (exit 1 when there is one). Everything started here is stopped here.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
SECONDS_LOAD="${2:-20}"
PLAYERS="${3:-20000}"
SERVER="$BUILD/server/flickgame-services"
LOAD="$BUILD/server/flickgame-services-load"
# shellcheck source=lib/loopback.sh
source "$ROOT/scripts/lib/loopback.sh"
loopback_init redis-kill-test

# A wide board and no limits: every submission is a new best of its player.
cat >"$WORK/services.json" <<'JSON'
{"boards": [{"id": "wide", "max": 1000000000}], "submissions_per_minute": 0, "sign_ins_per_minute": 0,
 "new_players_per_hour": 0}
JSON
mkdir "$WORK/redis"
# As the README starts it: its append-only file, in a folder of its own, restarted on the same folder.
start_redis_here() { start_redis "$WORK/redis.log" "$ROOT/server/redis.conf" --dir "$WORK/redis"; }
start_redis_here
"$LOAD" preload --storage "redis://127.0.0.1:$REDIS_PORT" --config "$WORK/services.json" --players "$PLAYERS" \
  --threads 8 --tokens "$WORK/tokens"
"$SERVER" --listen 127.0.0.1:0 --storage "redis://127.0.0.1:$REDIS_PORT" --config "$WORK/services.json" \
  --threads 32 >"$WORK/server.out" 2>"$WORK/server.err" &
PIDS+=($!)
for _ in $(seq 100); do
  if grep -q '^listening on' "$WORK/server.out"; then break; fi
  sleep 0.05
done
PORT="$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$WORK/server.out")"
[[ -n "$PORT" ]] || { cat "$WORK/server.out" "$WORK/server.err"; exit 1; }

echo "$(load_average); $PLAYERS players, 16 clients submitting for $SECONDS_LOAD s"
"$LOAD" run --port "$PORT" --tokens "$WORK/tokens" --mode submit --board wide --increasing --acks "$WORK/acks" \
  --clients 16 --seconds "$SECONDS_LOAD" || true &
LOAD_PID=$!
sleep "$((SECONDS_LOAD / 2))"
KILLED_AT="$(date +%s%3N)"
kill -9 "$REDIS_PID"
wait "$REDIS_PID" 2>/dev/null || true
echo "killed redis-server (kill -9) at $KILLED_AT ms"
wait "$LOAD_PID"
start_redis_here
echo "the server's lines about the outage:"
sed 's/^/  /' "$WORK/server.err"
"$LOAD" check --storage "redis://127.0.0.1:$REDIS_PORT" --board wide --acks "$WORK/acks" --killed-at "$KILLED_AT"
