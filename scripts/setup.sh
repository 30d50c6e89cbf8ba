#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the game needs.
# Quick and quiet when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsqlite3-dev nlohmann-json3-dev libcli11-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libbullet-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev libepoxy-dev libimgui-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0 xvfb xauth time
  libfontconfig-dev fonts-noto-core fonts-noto-cjk clang-14 libclang-rt-14-dev clang-format-14
  libcurl4-openssl-dev libcpp-httplib-dev redis-server libhiredis-dev xdg-utils libpng-dev libjpeg62-turbo-dev
  file dpkg-dev lintian appstream desktop-file-utils man-db fakeroot
  sox libsox-fmt-base xdotool x11-utils python3
  netpbm pngquant curl
  zlib1g-dev nginx systemd openssl
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
