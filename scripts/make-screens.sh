#!/usr/bin/env bash
# Renders a picture of every screen a player meets into docs/screens/NAME.png, for the README's
# gallery: the game drawn with no display on the headless player's virtual clock (the offscreen
# video driver), each run with a fixed seed, device, language and network country, so the same
# build draws the same pictures on any machine. Each picture is shrunk to 360x640 and reduced to
# 256 colours (netpbm and pngquant, both in scripts/setup.sh).
#
#   scripts/make-screens.sh [BUILD_DIR]      (default: build)
#
# The lobby and the leaderboard are drawn from a store that has played the reference match and
# a board where twelve made-up players already have scores: they are put there by running
# flickgame-services on the embedded service's own file, on loopback, before the game starts.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
GAME="$BUILD/flickgame"
SERVICES="$BUILD/server/flickgame-services"
OUT="$ROOT/docs/screens"
for tool in "$GAME" "$SERVICES"; do
  [[ -x $tool ]] || { echo "make-screens: $tool is missing: build first (cmake --build build)" >&2; exit 2; }
done
for tool in pngtopnm pamscale pnmtopng pngquant curl; do
  command -v "$tool" >/dev/null || { echo "make-screens: $tool is missing: run scripts/setup.sh" >&2; exit 2; }
done

WORK=$(mktemp -d)
SERVER_PID=""
cleanup() {
  if [[ -n $SERVER_PID ]]; then kill "$SERVER_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
mkdir -p "$OUT"

# Mesa's software rasteriser even where a GPU is present, so that pixels do not depend on it.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
# The machine's own facts (locale, machine id) never reach a picture. COUNTRY=CODE and
# LANGUAGE=NAME before a shot change its network country and system language.
FIXED=(--seed 1 --device-id 5eed5eed5eed0042 --os-text "Linux 6.1")
headless() { "$GAME" --headless --assets "$ROOT/assets" "${FIXED[@]}" --network-country us --system-language English "$@"; }
SWIPES="$ROOT/tests/data/match/reference_swipes.input"

# shot NAME SECONDS [GAME OPTIONS...]: draws the frame at SECONDS into docs/screens/NAME.png. An
# input script is read from standard input (empty: none).
shot() {
  local name=$1 seconds=$2
  shift 2
  local input=()
  cat >"$WORK/$name.input"
  if [[ -s $WORK/$name.input ]]; then input=(--input "$WORK/$name.input"); fi
  local full="$WORK/$name.png"
  if ! "$GAME" --assets "$ROOT/assets" "${FIXED[@]}" --network-country "${COUNTRY:-us}" \
    --system-language "${LANGUAGE:-English}" "$@" "${input[@]}" --seconds "$seconds" \
    --screenshot "$full" >"$WORK/$name.log" 2>&1; then
    echo "make-screens: $name failed:" >&2
    cat "$WORK/$name.log" >&2
    exit 1
  fi
  if grep -q '^error: ' "$WORK/$name.log"; then
    echo "make-screens: $name logged errors:" >&2
    grep '^error: ' "$WORK/$name.log" >&2
    exit 1
  fi
  pngtopnm "$full" 2>/dev/null | pamscale -width 360 -height 640 2>/dev/null | pnmtopng 2>/dev/null \
    >"$WORK/$name.small.png"
  pngquant --force --quality 60-95 --speed 1 --strip --output "$OUT/$name.png" 256 "$WORK/$name.small.png"
  printf '%-22s %6d bytes\n' "$name.png" "$(stat -c %s "$OUT/$name.png")"
}

# A store that has played one match: its best score is on the embedded board, among made-up players.
STORE="$WORK/store"
mkdir -p "$STORE"
# Twelve made-up players sign in from one address, past the config's per-address limits: the seeding server's
# copy of the config has them off.
python3 - "$ROOT/assets/services.json" "$WORK/services.json" <<'PY'
import json, sys
config = json.load(open(sys.argv[1]))
config.update(sign_ins_per_minute=0, new_players_per_hour=0)
json.dump(config, open(sys.argv[2], "w"))
PY
"$SERVICES" --listen 127.0.0.1:0 --config "$WORK/services.json" \
  --storage "sqlite:$STORE/prefs-services.sqlite3" >"$WORK/services.log" 2>&1 &
SERVER_PID=$!
for _ in $(seq 100); do
  grep -q '^listening on ' "$WORK/services.log" && break
  sleep 0.05
done
ADDRESS=$(sed -n 's/^listening on //p' "$WORK/services.log")
[[ -n $ADDRESS ]] || { echo "make-screens: flickgame-services did not start" >&2; cat "$WORK/services.log" >&2; exit 1; }
seed_player() {  # ID NAME SCORE
  local token
  token=$(curl -sf "http://$ADDRESS/v1/sign-in" -H 'Content-Type: application/json' \
    -d "{\"player_id\": \"$1\", \"secret\": \"made-up-player-secret\", \"display_name\": \"$2\"}" |
    sed -n 's/.*"token": *"\([0-9a-f]*\)".*/\1/p')
  curl -sf "http://$ADDRESS/v1/boards/best_score/scores" -H "Authorization: Bearer $token" \
    -H 'Content-Type: application/json' -d "{\"score\": $3}" >/dev/null
}
i=0
for entry in Ana:3 Ben:3 Chloe:3 Dario:1 Emi:1 Farid:1 Goran:1 Hana:1 Ivo:0 Jun:0 Kofi:0 Lena:0; do
  seed_player "made_up_player_$i" "${entry%%:*}" "${entry##*:}"
  i=$((i + 1))
done
kill "$SERVER_PID"
wait "$SERVER_PID" 2>/dev/null || true
SERVER_PID=""
headless --scene Match --prefs "$STORE/prefs.sqlite3" --input "$SWIPES" --seconds 19.9 >"$WORK/match.log"
grep -q '^play services: best on best_score is ' "$WORK/match.log" ||
  { echo "make-screens: the match did not reach the board" >&2; cat "$WORK/match.log" >&2; exit 1; }
# Each run starts from its own copy of that store, so that none sees what another wrote.
played() {
  rm -rf "$WORK/played-$1"
  cp -r "$STORE" "$WORK/played-$1"
  echo "$WORK/played-$1/prefs.sqlite3"
}

# When the flow reaches the lobby and, after PLAY, the match: headless runs of the same flow.
scene_time() { awk -v s="$1" '$3 == "scene" && $4 == s { print $2; exit }' "$WORK/flow.trace"; }
ROBBY_AT=$(headless --prefs "$(played flow)" --seconds 40 --trace "$WORK/flow.trace" >/dev/null && scene_time Robby)
[[ -n $ROBBY_AT ]] || { echo "make-screens: the flow did not reach the lobby" >&2; exit 1; }
at() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", a + b }'; }  # at BASE OFFSET
PLAY_AT=$(at "$ROBBY_AT" 1.5)
echo "$PLAY_AT click UI_NORMAL/Bottom/Play" >"$WORK/play.input"
headless --prefs "$(played flow)" --input "$WORK/play.input" --seconds "$(at "$PLAY_AT" 4)" --trace "$WORK/flow.trace" >/dev/null
MATCH_AT=$(scene_time Match)
[[ -n $MATCH_AT ]] || { echo "make-screens: PLAY did not reach the match" >&2; exit 1; }
# The reference swipes as the match sees them after PLAY, without their restart, SHIFT seconds
# later still; EXTRA lines are times in the match.
match_input() {  # SHIFT [EXTRA...]
  local shift=$1
  shift
  cat "$WORK/play.input"
  grep -v -e Restart -e '^#' -e '^$' "$SWIPES" | awk -v m="$(at "$MATCH_AT" "$shift")" \
    '{ t = $1; $1 = ""; printf "%.6f%s\n", t + m, $0 }'
  if (($#)); then
    printf '%s\n' "$@" | awk -v m="$MATCH_AT" '{ t = $1; $1 = ""; printf "%.6f%s\n", t + m, $0 }'
  fi
}

# Start-up on a first start: the splash, the consent screens, the house ad, the feed and the logo.
shot 01-opening 3.5 --prefs :memory: </dev/null
COUNTRY=de shot 02-consent-eu 5 --prefs :memory: </dev/null
LANGUAGE=Korean shot 03-consent-korean 5.4 --prefs :memory: <<<"5 click UI_0_ALL/UI_CHECKIMG_KOREA/Item0/Box0"
shot 04-house-ad 9 --prefs :memory: </dev/null
shot 05-promotion-feed 15 --prefs :memory: </dev/null
shot 06-logo 26.5 --prefs :memory: </dev/null

# The lobby after one match: its best score and rank, another skin, the board, the exit panel,
# then PLAY and the loading screen.
shot 07-lobby "$(at "$ROBBY_AT" 2)" --prefs "$(played lobby)" </dev/null
shot 08-lobby-skin "$(at "$ROBBY_AT" 2.5)" --prefs "$(played skin)" \
  <<<"$(for t in 0.5 0.7 0.9 1.1 1.3 1.5; do echo "$(at "$ROBBY_AT" $t) click UI_NORMAL/Skin/Right"; done)"
shot 09-leaderboard "$(at "$ROBBY_AT" 2.5)" --prefs "$(played board)" \
  <<<"$(at "$ROBBY_AT" 1) click UI_NORMAL/Bottom/Leaderboard
$(at "$ROBBY_AT" 1.8) click PlayServices/Screen/Board"
shot 10-lobby-exit "$(at "$ROBBY_AT" 2)" --prefs "$(played exit)" <<<"$(at "$ROBBY_AT" 1) key back"
shot 11-loading "$(at "$PLAY_AT" 0.5)" --prefs "$(played loading)" <"$WORK/play.input"

# The match: the swipe hint, a ball in flight, a goal, a miss, the pause panel, the game over,
# then the Lobby button and the interstitial ad it shows.
shot 12-match-start "$(at "$MATCH_AT" 2.9)" --prefs "$(played start)" < <(match_input 0)
shot 13-ball-in-flight "$(at "$MATCH_AT" 4.35)" --prefs "$(played flight)" < <(match_input 0)
shot 14-goal "$(at "$MATCH_AT" 5.6)" --prefs "$(played goal)" < <(match_input 0)
shot 15-miss "$(at "$MATCH_AT" 10.9)" --prefs "$(played miss)" < <(match_input 0)
shot 16-pause "$(at "$MATCH_AT" 7)" --prefs "$(played pause)" < <(match_input 0 "6.5 key back")
shot 17-game-over "$(at "$MATCH_AT" 19.8)" --prefs "$(played over)" < <(match_input 0)
shot 18-interstitial "$(at "$MATCH_AT" 21.6)" --prefs "$(played interstitial)" < <(match_input 0 "20 click UI_OVER/Main")

# The match in Japanese, at its swipe hint. The feed screen and the lobby's first visit write
# English as the language, so it is chosen in the match, which is then restarted from the pause
# panel (past the interstitial ad) to make its texts again.
match_input 0 "0.5 pref Language=int:2" "3.5 key back" "3.7 click UI_PAUSE/Restart" \
  "5 click Ads/Interstitial/Close" | grep -v ' \(down\|move\|up\) ' >"$WORK/japanese.input"
headless --prefs "$(played flow)" --input "$WORK/japanese.input" --seconds "$(at "$MATCH_AT" 8)" \
  --trace "$WORK/flow.trace" >/dev/null
RESTART_AT=$(awk '$3 == "scene" && $4 == "Match" { n++; if (n == 2) { print $2; exit } }' "$WORK/flow.trace")
[[ -n $RESTART_AT ]] || { echo "make-screens: the Japanese match did not restart" >&2; exit 1; }
shot 19-match-japanese "$(at "$RESTART_AT" 2.9)" --prefs "$(played japanese)" <"$WORK/japanese.input"
