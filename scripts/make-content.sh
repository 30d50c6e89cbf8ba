#!/usr/bin/env bash
# make-content.sh — remakes every generated file of the game, each script in turn, in the order that
# reproduces the committed files byte for byte (after running it, `git status` shows nothing):
#
#   make-stadium.py            the stadium's meshes, materials and textures; Match's "Stadium"
#   make-models.py             the pitch's and the goal's meshes; Match's "Pitch/Markings" and "Goal/Frame"
#   make-textures.py           the small textures (grass, ball, net, panel, button, logo, ...) and the slices
#   make-startup-scenes.py     Opening, GDPR_MARLWOODS, 1_AD, PROMO_FEED, PROMO_LOGO
#   make-footballer.py         the footballer's meshes, the kit textures and materials
#   make-lobby-scene.py        Robby; Match's "Items" and "Player" (takes the stadium, pitch, goal, footballer)
#   make-ads.py                the local ad network's creatives (assets/ads/)
#   make-icons.py              the desktop icons (packaging/linux/icons/): PNGs from make-textures.py's logo.png, an SVG
#   make-promotion-content.py  the promotion sheet, feeds and posters (assets/promotion/)
#   make-name-table.py         the code points a display name may not hold (server/services/display_name_table.cpp)
#   make-audio.sh              the audio clips (assets/audio/, with sox)
#
#   scripts/make-content.sh [--out DIR] [--text-only]
#
# --out DIR writes below DIR, in the repository's layout, and leaves the tree alone (a script that rewrites
# part of a file reads what an earlier script wrote there, else the tree's file); --text-only writes the
# text files alone (scenes, meshes, materials, slices, sheets, feeds), which is what the drift test
# (scripts/check-content.py, ctest's content_drift) compares. A generated file names its script (in
# "generated_by", a PNG's Software text, a clip's comment): edit the script, not the file, and run this.
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
export PYTHONDONTWRITEBYTECODE=1  # nothing but the outputs is written
STEPS=(make-stadium.py make-models.py make-textures.py make-startup-scenes.py make-footballer.py
       make-lobby-scene.py make-ads.py make-icons.py make-promotion-content.py make-name-table.py make-audio.sh)
for step in "${STEPS[@]}"; do
  case $step in
    *.py) python3 "$HERE/$step" "$@" ;;
    *) "$HERE/$step" "$@" ;;
  esac
done
