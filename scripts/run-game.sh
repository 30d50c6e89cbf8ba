#!/usr/bin/env bash
# run-game.sh [flickgame options...] — sets everything up, builds and runs the game in a window.
# With no options it opens the game at its first scene, "Opening"; any options are passed to
# flickgame as they are, e.g. --headless --autoplay, or --scene Match.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh" "$ROOT/build"
exec "$ROOT/build/flickgame" --assets "$ROOT/assets" "$@"
