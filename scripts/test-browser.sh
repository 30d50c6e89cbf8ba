#!/usr/bin/env bash
# test-browser.sh [NATIVE_BUILD] [WEB_BUILD] — the browser tests (tests/web/*.test.js): Debian's
# chromium, headless with WebGL 2 on SwiftShader, driven by puppeteer-core (tests/web/package-lock.json,
# installed by scripts/setup.sh) on pages that the native build's flickgame-services serves on
# 127.0.0.1. Defaults: build/ and build-web/. Pictures are kept in WEB_BUILD/artefacts/browser/.
# Skipped, saying so, where chromium or the driver cannot be installed.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
NATIVE="$(cd "${1:-$ROOT/build}" && pwd)"
WEB="$(cd "${2:-$ROOT/build-web}" && pwd)"
if [[ -z "${FLICK_CHROMIUM:-}" ]] && ! command -v chromium >/dev/null; then
  echo "test-browser: SKIPPED the browser tests: chromium cannot be installed on this machine"
  exit 0
fi
if [[ ! -d "$ROOT/tests/web/node_modules/puppeteer-core" ]]; then
  echo "test-browser: SKIPPED the browser tests: puppeteer-core is not installed (npm ci in tests/web failed or npm is missing)"
  exit 0
fi
export FLICK_SERVICES="$NATIVE/server/flickgame-services" FLICK_NATIVE_BUILD="$NATIVE" FLICK_WEB_BUILD="$WEB"
export FLICK_BROWSER_ARTEFACTS="$WEB/artefacts/browser"
mkdir -p "$FLICK_BROWSER_ARTEFACTS"
cd "$ROOT/tests/web" || exit 1
# Two files at a time, each with a browser of its own: the pages' frames are held by the tests, so a
# page that draws slowly on a shared machine sees the same game, only later.
node --test --test-concurrency=2 --test-reporter=spec "${@:3}" ./*.test.js
