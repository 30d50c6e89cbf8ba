#!/usr/bin/env bash
# run-game.sh [flickgame options...] — sets everything up, builds and runs the game.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh" "$ROOT/build"
exec "$ROOT/build/flickgame" --assets "$ROOT/assets" "$@"
