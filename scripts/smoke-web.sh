#!/usr/bin/env bash
# smoke-web.sh [NATIVE_BUILD] [WEB_BUILD] — the browser build's pages in Debian's chromium, headless, as a
# phone: the player's page reaches the lobby (also offline), its messages, the house ad's new tab, Back and
# Quit, fetch with CORS (scripts/smoke-web.js says what each check does). Needs the native build's flickgame-services
# (default build/) and the web build (default build-web/, scripts/build-web.sh). Pictures go to
# WEB_BUILD/smoke/. Skipped, saying so, where chromium cannot be installed.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
NATIVE="${1:-$ROOT/build}"
WEB="${2:-$ROOT/build-web}"
if ! command -v chromium >/dev/null; then
  echo "smoke-web: skipped: chromium is not installed (scripts/setup.sh installs it where Debian has it)"
  exit 0
fi
exec node --experimental-websocket --no-warnings "$ROOT/scripts/smoke-web.js" "$NATIVE/server/flickgame-services" \
  "$WEB/www" "$WEB/www-test" "$ROOT/server/services.json" "$WEB/smoke"
