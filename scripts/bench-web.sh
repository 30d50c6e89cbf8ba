#!/usr/bin/env bash
# bench-web.sh — the browser build's figures in Debian's headless chromium on this machine (WebGL 2 on
# SwiftShader, checked first), beside the native window's (scripts/bench-window.sh, llvmpipe). The
# pages are served by the native build's flickgame-services --web on 127.0.0.1 and the browser
# resolves no other name. Medians over RUNS runs (default 5), with the smallest and the largest:
#   start-up:  the player's page (www/, real clock) at 390x844 CSS px, DPR 3, a German phone, cold (a
#              fresh browser context each run): navigation -> the first draw call into WebGL 2 (aim
#              2.5 s), -> the game's files downloaded, -> the lobby with every skip tapped by touch
#              (the EU notice accepted, the house ad closed, the feed skipped; each tap once the
#              screen shows, again every second until the game moves on);
#   fps:       an autoplayed match on the test page (clock=real) at 390x844, DPR 2 (DPR=N), over
#              FPS_SECONDS (default 8) after 2 s of the match, at each render scale of SCALES (default
#              "1 0.75 0.5"; the page's own is 0.75): frames per second (aim 60) and the 99th
#              percentile of the frame time; the render scale that reaches 60, else the best;
#   floor:     tests/web/bench/floor.html, a WebGL 2 canvas of the same size and DPR only cleared in
#              every animation frame, at the same scales;
#   uncapped:  the match and the floor again with no frame-rate limit and no vsync;
#   size:      every response of a cold load of the player's page, raw and on the wire as served
#              (CDP's encodedDataLength; flickgame-services gzips what compresses), and the service
#              worker's own fetches (aim: 8 MB in all);
#   memory:    the wasm heap (Module.HEAP8) and the JS heap after a garbage collection (CDP
#              Performance.getMetrics) at the lobby before and after each of MATCHES (default 5)
#              autoplayed matches (test page, virtual clock, render scale 0.5 to go faster), to show
#              whether they stay flat.
# PARTS picks some of "start fps floor size uncapped memory"; NATIVE=0 leaves the native window out
# (else NATIVE_RUNS runs, default RUNS, of NATIVE_SECONDS, default 10). The cores and the load
# average are printed with every figure. Builds what is missing: NATIVE_BUILD (default build/;
# flickgame-services and flickgame) and WEB_BUILD (default build-web/, scripts/build-web.sh).
# Example: RUNS=3 PARTS="start size" NATIVE=0 scripts/bench-web.sh
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
NATIVE_BUILD="${NATIVE_BUILD:-$ROOT/build}"
WEB_BUILD="${WEB_BUILD:-$ROOT/build-web}"
export RUNS="${RUNS:-5}"
if [[ -z "${FLICK_CHROMIUM:-}" ]] && ! command -v chromium >/dev/null; then
  echo "bench-web: chromium is not installed (scripts/setup.sh installs it where Debian has it)" >&2
  exit 1
fi
if [[ -f "$NATIVE_BUILD/CMakeCache.txt" ]]; then
  cmake --build "$NATIVE_BUILD" --target flickgame-services flickgame -j "${JOBS:-6}" >/dev/null
elif [[ ! -x "$NATIVE_BUILD/server/flickgame-services" ]]; then
  "$ROOT/scripts/build.sh" "$NATIVE_BUILD" >/dev/null
fi
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
# Brought up to date (and the browser driver installed by scripts/setup.sh, which it runs).
"$ROOT/scripts/build-web.sh" "$WEB_BUILD" >"$TMP/build-web.log" 2>&1 || { cat "$TMP/build-web.log"; exit 1; }
if [[ ! -d "$ROOT/tests/web/node_modules/puppeteer-core" ]]; then
  echo "bench-web: puppeteer-core is not installed (npm ci in tests/web)" >&2
  exit 1
fi
export FLICK_SERVICES="$NATIVE_BUILD/server/flickgame-services"

node "$ROOT/tests/web/bench/bench.js" "$WEB_BUILD" "$TMP/browser.json"
if [[ "${NATIVE:-1}" == 0 ]]; then exit 0; fi

echo "bench-web: the native window (scripts/bench-window.sh, 720x1280 logical px on llvmpipe)"
RUNS="${NATIVE_RUNS:-$RUNS}" BUILD="$NATIVE_BUILD" "$ROOT/scripts/bench-window.sh" "${NATIVE_SECONDS:-10}" | tee "$TMP/native.txt"

# The two side by side.
python3 - "$TMP/browser.json" "$TMP/native.txt" <<'PY'
import json, re, statistics, sys
b = json.load(open(sys.argv[1]))
native = open(sys.argv[2]).read()
def nat(name):
    m = re.search(re.escape(name) + r"\s+median\s+([\d.]+)", native)
    return float(m.group(1)) if m else None
def med(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None
def fmt(v, unit, digits=0):
    return "-" if v is None else f"{v:.{digits}f} {unit}"
rows = []
if "start" in b:
    rows.append(("first frame drawn", fmt(med([r["firstDraw"] for r in b["start"]["runs"]]), "ms"),
                 fmt(nat("first frame drawn in full"), "ms"), "browser: from the navigation; native: from the process's start"))
    rows.append(("first frame on screen", "-", fmt(nat("first frame on screen"), "ms"), ""))
    rows.append(("lobby, every skip tapped", fmt(med([r["lobby"] for r in b["start"]["runs"]]), "ms"), "-", ""))
if "fps" in b:
    for scale, runs in b["fps"]["runs"].items():
        rows.append((f"match fps, render scale {scale}", fmt(med([r["fps"] for r in runs]), "fps", 1),
                     fmt(nat("capped fps"), "fps", 1) if scale == "0.75" else "",
                     f"browser 390x844 DPR {b['dpr']:g}; native 720x1280; both at render scale 0.75" if scale == "0.75" else ""))
        rows.append((f"frame time p99, render scale {scale}", fmt(med([r["p99"] for r in runs]), "ms", 1),
                     fmt(nat("capped frame time p99"), "ms", 1) if scale == "0.75" else "", ""))
if "memory" in b:
    last = b["memory"]["lobbies"][-1]
    rows.append(("memory at the lobby after the last match",
                 f"wasm {last['wasm'] / 1048576:.1f} MiB + JS {last['jsUsed'] / 1048576:.1f} MiB",
                 fmt(nat("peak RSS"), "MiB", 1) + " peak RSS", "the browser's figure leaves out its processes' own memory"))
print("== browser beside native")
print(f"  {'':42} {'browser':26} {'native':22}")
for name, web, nat_value, note in rows:
    print(f"  {name:42} {web:26} {nat_value:22} {note}")
PY
