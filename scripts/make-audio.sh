#!/usr/bin/env bash
# make-audio.sh — makes the game's short audio clips in assets/audio/ with sox (run after changing it, or
# scripts/make-content.sh; the files are committed, the build never needs sox: apt-get install sox
# libsox-fmt-base). Every sox runs with -R, so its noise is drawn from the same seed each time and the same
# sox makes the same files; each clip's comment names this script.
#
#   make-audio.sh [--out DIR] [--text-only] [CLIP ...]
#
# --out DIR writes below DIR (in the repository's layout) instead of the repository; --text-only makes
# nothing (the clips are all sound); clip names (music kick goal miss impact net whistle) make only those.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
ONLY=" "
while (($#)); do
  case $1 in
    --out) ROOT="$(mkdir -p "$2" && cd "$2" && pwd)"; shift 2 ;;
    --out=*) ROOT="$(mkdir -p "${1#--out=}" && cd "${1#--out=}" && pwd)"; shift ;;
    --text-only) exit 0 ;;
    -*) echo "make-audio: unknown option $1" >&2; exit 2 ;;
    music | kick | goal | miss | impact | net | whistle) ONLY+="$1 "; shift ;;
    *) echo "make-audio: no clip $1 (music kick goal miss impact net whistle)" >&2; exit 2 ;;
  esac
done
command -v sox >/dev/null || { echo "make-audio: sox is missing: run scripts/setup.sh" >&2; exit 2; }
OUT="$ROOT/assets/audio"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$OUT"
R=22050
want() { [[ "$ONLY" == " " || "$ONLY" == *" $1 "* ]]; }
sox() { command sox -R "$@"; }
NAMED=(--comment "generated_by=scripts/make-audio.sh")  # before each clip's file name

if want music; then
# The match music: an eight-bar loop at 120 bpm (16 s): a plucked chord each beat over a bass
# note per bar and a soft off-beat hat.
chords=("C4 E4 G4" "A3 C4 E4" "F3 A3 C4" "G3 B3 D4" "C4 E4 G4" "A3 C4 E4" "F3 A3 C4" "G3 B3 D4")
basses=(C2 A1 F1 G1 C2 A1 F1 G1)
bars=()
for i in "${!chords[@]}"; do
  read -r a b c <<<"${chords[$i]}"
  sox -n -r $R -c 1 "$TMP/chord.wav" synth 0.5 pluck "$a" pluck "$b" pluck "$c" remix - fade 0 0.5 0.35 gain -10
  sox -n -r $R -c 1 "$TMP/hat.wav" synth 0.05 whitenoise gain -26 highpass 7000 fade 0 0.05 0.04 pad 0.25 0.2
  sox "$TMP/chord.wav" "$TMP/chord.wav" "$TMP/chord.wav" "$TMP/chord.wav" "$TMP/chords.wav"
  sox "$TMP/hat.wav" "$TMP/hat.wav" "$TMP/hat.wav" "$TMP/hat.wav" "$TMP/hats.wav"
  sox -n -r $R -c 1 "$TMP/bass.wav" synth 2 sine "${basses[$i]}" fade 0.01 2 0.3 gain -8
  sox -m "$TMP/chords.wav" "$TMP/hats.wav" "$TMP/bass.wav" "$TMP/bar$i.wav"
  bars+=("$TMP/bar$i.wav")
done
sox "${bars[@]}" -r $R -c 1 "${NAMED[@]}" "$OUT/music.ogg" norm -6
fi

if want kick; then
# The flick: a short thump with a scuff of noise.
sox -n -r $R -c 1 "$TMP/thump.wav" synth 0.18 sine 150-45 fade 0 0.18 0.15 gain -2
sox -n -r $R -c 1 "$TMP/scuff.wav" synth 0.08 pinknoise fade 0 0.08 0.07 gain -14
sox -m "$TMP/thump.wav" "$TMP/scuff.wav" "${NAMED[@]}" "$OUT/kick.ogg" norm -3
fi

if want goal; then
# A goal: a rising bright arpeggio over a swell of crowd noise.
sox -n -r $R -c 1 "$TMP/cheer.wav" synth 1.6 pinknoise band 1200 900 fade 0.25 1.6 0.7 gain -12
sox -n -r $R -c 1 "$TMP/n1.wav" synth 0.14 pluck C5 fade 0 0.14 0.1
sox -n -r $R -c 1 "$TMP/n2.wav" synth 0.14 pluck E5 fade 0 0.14 0.1
sox -n -r $R -c 1 "$TMP/n3.wav" synth 0.14 pluck G5 fade 0 0.14 0.1
sox -n -r $R -c 1 "$TMP/n4.wav" synth 0.6 pluck C6 fade 0 0.6 0.5
sox "$TMP/n1.wav" "$TMP/n2.wav" "$TMP/n3.wav" "$TMP/n4.wav" "$TMP/arp.wav" pad 0 0.58
sox -m "$TMP/cheer.wav" "$TMP/arp.wav" "${NAMED[@]}" "$OUT/goal.ogg" norm -3
fi

if want miss; then
# A miss: a falling, muted two-note groan.
sox -n -r $R -c 1 "$TMP/m1.wav" synth 0.25 triangle 392 fade 0 0.25 0.1 gain -6
sox -n -r $R -c 1 "$TMP/m2.wav" synth 0.5 triangle 330-260 fade 0 0.5 0.4 gain -6
sox "$TMP/m1.wav" "$TMP/m2.wav" "${NAMED[@]}" "$OUT/miss.ogg" lowpass 1800 norm -5
fi

if want impact; then
# The ball touching something: a soft tap.
sox -n -r $R -c 1 "${NAMED[@]}" "$OUT/impact.ogg" synth 0.09 sine 220-90 fade 0 0.09 0.08 norm -8
fi

if want net; then
# The ball in the net: a soft swish of band-passed noise with a low rustle under it.
sox -n -r $R -c 1 "$TMP/swish.wav" synth 0.45 pinknoise band 2600 1800 fade 0.02 0.45 0.35 gain -6
sox -n -r $R -c 1 "$TMP/rustle.wav" synth 0.45 brownnoise lowpass 500 fade 0.01 0.45 0.4 gain -10
sox -m "$TMP/swish.wav" "$TMP/rustle.wav" "${NAMED[@]}" "$OUT/net.ogg" norm -4
fi

if want whistle; then
# The referee's whistle at the end of the match: two short pips and a long blast, a trilled tone.
sox -n -r $R -c 1 "$TMP/pip.wav" synth 0.16 sine 2900 sine 3150 remix - tremolo 28 60 fade 0.01 0.16 0.03 pad 0 0.09
sox -n -r $R -c 1 "$TMP/blast.wav" synth 0.8 sine 2900 sine 3150 remix - tremolo 28 60 fade 0.01 0.8 0.2
sox "$TMP/pip.wav" "$TMP/pip.wav" "$TMP/blast.wav" "${NAMED[@]}" "$OUT/whistle.ogg" norm -4
fi

echo "audio clips written to $OUT"
