#!/usr/bin/env bash
# run-game.sh [flickgame options...] — sets everything up, builds and runs the game in a window.
# With no options it opens the match (the start-up screens and the lobby come later); any options
# are passed to flickgame as they are, e.g. --headless --autoplay, or --scene NAME.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh" "$ROOT/build"
if [[ $# -eq 0 ]]; then set -- --scene Match; fi
exec "$ROOT/build/flickgame" --assets "$ROOT/assets" "$@"
