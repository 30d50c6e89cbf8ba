# loopback.sh — sourced by the scripts that start the leaderboard service and Redis on loopback for a
# measurement or a test (bench-services.sh, bench-services-http.sh, redis-kill-test.sh): a scratch folder
# and every process started, both gone when the script ends, however it ends.
#
#   loopback_init NAME       WORK (a scratch folder /tmp/NAME-XXXXXX), PIDS, the clean-up on exit
#   free_port                prints a free loopback port
#   start_redis LOG ARGS...  redis-server ARGS on 127.0.0.1:$REDIS_PORT (picked when unset), its output
#                            appended to LOG; sets REDIS_PID once it answers, else prints LOG and exits 1
#   load_average             "load average: 1m 5m 15m"

loopback_init() {
  WORK="$(mktemp -d "/tmp/$1-XXXXXX")"
  PIDS=()
  trap loopback_cleanup EXIT
}

loopback_cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

start_redis() {
  local log="$1"
  shift
  REDIS_PORT="${REDIS_PORT:-$(free_port)}"
  redis-server "$@" --port "$REDIS_PORT" --bind 127.0.0.1 --daemonize no --loglevel warning >>"$log" 2>&1 &
  REDIS_PID=$!
  PIDS+=("$REDIS_PID")
  for _ in $(seq 200); do
    if [[ "$(redis-cli -p "$REDIS_PORT" ping 2>/dev/null)" == PONG ]]; then return; fi
    sleep 0.05
  done
  echo "redis-server did not answer on 127.0.0.1:$REDIS_PORT"
  cat "$log"
  exit 1
}

load_average() { echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"; }
