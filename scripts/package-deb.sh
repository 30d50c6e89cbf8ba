#!/usr/bin/env bash
# package-deb.sh [BUILD_DIR] — builds the game and the leaderboard service for release (no tests, no
# benchmarks) with Debian's hardening flags (dpkg-buildflags, hardening=+all), packs them as Debian
# packages with CPack — BUILD_DIR/flickgame_VERSION_ARCH.deb and BUILD_DIR/flickgame-services_VERSION_ARCH.deb
# (default BUILD_DIR: build-package) — and checks both with lintian: an error or a warning fails, and so
# does a hardening tag (packaging/README.md says what lintian still reports and why).
#
# A publisher fills in the packages' addresses on the first run, e.g.
#   scripts/package-deb.sh build-package -DFLICK_HOMEPAGE=https://games.example/topbins \
#     -DFLICK_SCREENSHOT_URL=https://games.example/topbins/lobby.png -DFLICK_PACKAGE_MAINTAINER="Name <a@b.example>"
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build-package}"
shift || true
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CPPFLAGS="$(dpkg-buildflags --get CPPFLAGS)"
CFLAGS="$(dpkg-buildflags --get CFLAGS) $CPPFLAGS"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $CPPFLAGS"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
"$ROOT/scripts/build.sh" "$BUILD" -DCMAKE_BUILD_TYPE=Release -DFLICK_TESTS=OFF -DFLICK_BENCH=OFF \
  "-DCMAKE_C_FLAGS=$CFLAGS" "-DCMAKE_CXX_FLAGS=$CXXFLAGS" "-DCMAKE_EXE_LINKER_FLAGS=$LDFLAGS" \
  "-DCMAKE_SHARED_LINKER_FLAGS=$LDFLAGS" "-DCMAKE_MODULE_LINKER_FLAGS=$LDFLAGS" "$@"
rm -f "$BUILD"/flickgame*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)
debs=("$BUILD"/flickgame*.deb)
for deb in "${debs[@]}"; do
  echo "$deb"
  dpkg-deb -f "$deb" Depends | sed 's/^/  Depends: /'
done
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "${debs[@]}"
  hardening="$(lintian --tags hardening-no-relro,hardening-no-bindnow,hardening-no-pie,hardening-no-fortify-functions \
    "${debs[@]}" || true)"
  if [[ -n "$hardening" ]]; then
    echo "$hardening"
    echo "package-deb: built without the hardening flags dpkg-buildflags gives" >&2
    exit 1
  fi
  echo "lintian: no errors, no warnings, every binary hardened"
fi
