#!/usr/bin/env bash
# package-deb.sh [BUILD_DIR] — builds the game and the leaderboard service for release (no tests, no
# benchmarks) and packs them as Debian packages with CPack: BUILD_DIR/flickgame_VERSION_ARCH.deb
# and BUILD_DIR/flickgame-services_VERSION_ARCH.deb (default BUILD_DIR: build-package). Their
# Depends are read by dpkg-shlibdeps from every binary and module in them.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build-package}"
"$ROOT/scripts/build.sh" "$BUILD" -DCMAKE_BUILD_TYPE=Release -DFLICK_TESTS=OFF -DFLICK_BENCH=OFF
(cd "$BUILD" && cpack -G DEB >/dev/null)
for deb in "$BUILD"/flickgame*.deb; do
  echo "$deb"
  dpkg-deb -f "$deb" Depends | sed 's/^/  Depends: /'
done
