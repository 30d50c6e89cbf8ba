#!/usr/bin/env bash
# test-web.sh [NATIVE_BUILD] [WEB_BUILD] — the WebAssembly build under Node against the native build:
#   1. the reference match: the same log and the same trace, byte for byte;
#   2. autoplay from "Opening" through two matches with --prefs FILE: the store the Node build
#      writes is read by the native `save show`, and the native build's store by the Node build's.
# Defaults: build/ and build-web/. Prints one line per check and "N passed, N failed".
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
NATIVE="${1:-$ROOT/build}/flickgame"
NODE_GAME="${2:-$ROOT/build-web}/flickgame-node.js"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
passed=0
failed=0
check() {  # check NAME COMMAND...
  local name="$1"
  shift
  if "$@" >"$WORK/check.out" 2>&1; then
    echo "test-web: ok    $name"
    passed=$((passed + 1))
  else
    echo "test-web: FAIL  $name"
    sed 's/^/    /' "$WORK/check.out" | head -40
    failed=$((failed + 1))
  fi
}
node_game() { node "$NODE_GAME" "$@"; }

REFERENCE=(--headless --scene Match --prefs :memory: --input "$ROOT/tests/data/match/reference_swipes.input"
  --seconds 19.8)
"$NATIVE" "${REFERENCE[@]}" --trace "$WORK/native.trace" --snapshot "$WORK/native.json" >"$WORK/native.log" 2>&1
node_game "${REFERENCE[@]}" --trace "$WORK/node.trace" --snapshot "$WORK/node.json" >"$WORK/node.log" 2>&1
check "the reference match logs the same lines" diff "$WORK/native.log" "$WORK/node.log"
check "the reference match's traces are byte-identical" cmp "$WORK/native.trace" "$WORK/node.trace"
# The whole state at the end, every object's place and every field; only the player id the play
# services drew at random differs from run to run.
without_random_id() { awk '/"key": "play_player_id"/ { skip = 3 } skip && /"value":/ { skip = 0; next } { print }' "$1"; }
same_state() { diff <(without_random_id "$WORK/native.json") <(without_random_id "$WORK/node.json"); }
check "the reference match ends in the same state" same_state
check "the reference match ends in Gameover" grep -qx Gameover "$WORK/node.log"

check "every scene and template validates under Node" node_game --validate --assets "$ROOT/assets"

LOOP=(--headless --autoplay --scene Opening --matches 2 --seed 3 --network-country US)
stores_agree() {  # stores_agree WRITER READER: the record one build wrote, as the other shows it
  local writer="$1" reader="$2" store="$WORK/store/prefs.sqlite3"  # one path, as the logs may name it
  rm -rf "$WORK/store" && mkdir -p "$WORK/store"
  if [[ "$writer" == node ]]; then node_game "${LOOP[@]}" --prefs "$store" --trace "$WORK/$writer-loop.trace"
  else "$NATIVE" "${LOOP[@]}" --prefs "$store" --trace "$WORK/$writer-loop.trace"; fi \
    >"$WORK/$writer-loop.log" 2>&1 || { cat "$WORK/$writer-loop.log"; return 1; }
  local shown_by_writer shown_by_reader
  if [[ "$writer" == node ]]; then
    shown_by_writer="$(node_game save show --prefs "$store")" && shown_by_reader="$("$NATIVE" save show --prefs "$store")"
  else
    shown_by_writer="$("$NATIVE" save show --prefs "$store")" && shown_by_reader="$(node_game save show --prefs "$store")"
  fi || return 1
  echo "$writer: $shown_by_writer"
  echo "$reader: $shown_by_reader"
  [[ -n "$shown_by_writer" && "$shown_by_writer" == "$shown_by_reader" && "$shown_by_writer" == *'"MAX_SCORE":'* ]]
}
check "two autoplayed matches from Opening: the native build reads the Node build's store" stores_agree node native
check "two autoplayed matches from Opening: the Node build reads the native build's store" stores_agree native node
check "both builds play the two matches alike" diff "$WORK/native-loop.log" "$WORK/node-loop.log"
check "the two matches' traces are byte-identical" cmp "$WORK/native-loop.trace" "$WORK/node-loop.trace"

# The host's locale is the game's: the language, and the country where no network tells one.
same_start() {
  local opening=(--headless --scene Opening --seconds 8 --prefs :memory:)
  LANG=de_DE.UTF-8 "$NATIVE" "${opening[@]}" >"$WORK/native-de.log" 2>&1
  LANG=de_DE.UTF-8 node_game "${opening[@]}" >"$WORK/node-de.log" 2>&1
  grep -q "COUNTRY NAME :::: DE" "$WORK/node-de.log" && diff "$WORK/native-de.log" "$WORK/node-de.log"
}
check "a German locale starts both builds alike" same_start

# Under Node only the embedded origin answers: any other address fails with one clear line, and the
# run goes on to its end.
no_client() {
  node_game --headless --scene Opening --seconds 6 --prefs :memory: --network-country US \
    --set sheets_base=http://127.0.0.1:9 >"$WORK/offline.log" 2>&1 || return 1
  grep -F "error: http: GET http://127.0.0.1:9/" "$WORK/offline.log" | grep -F "no HTTP client" | grep -q XMLHttpRequest
}
check "a download from another origin fails with a clear line under Node" no_client

echo "test-web: $passed passed, $failed failed"
((failed == 0))
