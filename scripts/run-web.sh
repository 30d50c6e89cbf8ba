#!/usr/bin/env bash
# run-web.sh [--test] [--port N] — builds what is out of date (the native build's flickgame-services,
# the WebAssembly build and its pages) and serves the player's page, build-web/www/, on 127.0.0.1 with
# flickgame-services --web: the right types (application/wasm), gzip, ETags. Prints the address to open
# in a browser on this machine; Ctrl-C stops it. --test serves build-web/www-test/ (the test page,
# test.html, beside the player's; web/README.md). --port N picks the port (default 8000; 0: any free).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
FOLDER="$ROOT/build-web/www"
PORT=8000
while (($#)); do
  case "$1" in
    --test) FOLDER="$ROOT/build-web/www-test" ;;
    --port) PORT="${2:?--port needs a number}"; shift ;;
    *) echo "usage: run-web.sh [--test] [--port N]" >&2; exit 2 ;;
  esac
  shift
done
"$ROOT/scripts/setup.sh"
SERVICES="$ROOT/build/server/flickgame-services"
if [[ ! -x "$SERVICES" ]]; then "$ROOT/scripts/build.sh" "$ROOT/build"; fi
"$ROOT/scripts/build-web.sh" "$ROOT/build-web"

coproc SERVER { exec "$SERVICES" --listen "127.0.0.1:$PORT" --config "$ROOT/server/services.json" --web "$FOLDER" 2>&1; }
trap 'kill "$SERVER_PID" 2>/dev/null' EXIT INT TERM
if ! read -r first <&"${SERVER[0]}" || [[ "$first" != "listening on "* ]]; then
  echo "run-web: flickgame-services did not start: $first" >&2
  exit 1
fi
page=""
if [[ "$FOLDER" == */www-test ]]; then page="test.html"; fi
echo "run-web: open http://${first#listening on }/$page (serving $FOLDER; Ctrl-C stops it)"
cat <&"${SERVER[0]}"
