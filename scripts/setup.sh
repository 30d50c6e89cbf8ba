#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the game needs.
# Quick and quiet when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git ccache
  libsqlite3-dev nlohmann-json3-dev libcli11-dev nettle-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libbullet-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev libepoxy-dev libimgui-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0 xvfb xauth time
  libfontconfig-dev fonts-noto-core fonts-noto-cjk clang-14 libclang-rt-14-dev clang-format-14 clang-tidy-14
  libcurl4-openssl-dev libcpp-httplib-dev redis-server libhiredis-dev xdg-utils libpng-dev libjpeg62-turbo-dev
  file dpkg-dev lintian appstream desktop-file-utils man-db fakeroot
  sox libsox-fmt-base xdotool x11-utils python3
  netpbm pngquant curl
  zlib1g-dev nginx systemd openssl tcl
  python3-fonttools
)
# The WebAssembly build's compiler and the browser its pages are checked in: tried apart, so that a
# machine that cannot have them still gets everything else (scripts/test.sh then skips what needs
# them, saying so).
OPTIONAL_PACKAGES=(emscripten chromium)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi

# The WebAssembly build (scripts/build-web.sh) builds its libraries from Debian's source packages,
# which apt-get source finds through a deb-src entry for the release.
SOURCES=/etc/apt/sources.list.d/flickgame-src.sources
updated=""
if [[ ! -f "$SOURCES" ]] && grep -qs '^VERSION_CODENAME=bookworm' /etc/os-release; then
  $SUDO tee "$SOURCES" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $SUDO apt-get update -qq
  updated=1
fi

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  [[ -n "$updated" ]] || $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

optional=()
for p in "${OPTIONAL_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then optional+=("$p"); fi
done
if ((${#optional[@]})); then
  echo "setup: installing ${optional[*]}"
  if ! DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${optional[@]}" >/dev/null; then
    echo "setup: ${optional[*]} cannot be installed here"
  fi
fi

# The browser tests' driver (tests/web/): puppeteer-core, at the versions its lock file pins, with no
# install scripts (it downloads no browser: the tests drive Debian's chromium). npm comes with Node
# where Node is not Debian's; else Debian's npm package.
WEB_TESTS="$(cd "$(dirname "$0")/.." && pwd)/tests/web"
if command -v chromium >/dev/null && ! command -v npm >/dev/null; then
  echo "setup: installing npm"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends npm >/dev/null ||
    echo "setup: npm cannot be installed here"
fi
if command -v chromium >/dev/null && command -v npm >/dev/null &&
  ! cmp -s "$WEB_TESTS/package-lock.json" "$WEB_TESTS/node_modules/.flickgame-lock.json"; then
  echo "setup: installing the browser tests' driver (npm ci in tests/web)"
  if (cd "$WEB_TESTS" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null); then
    cp "$WEB_TESTS/package-lock.json" "$WEB_TESTS/node_modules/.flickgame-lock.json"
  else
    echo "setup: npm ci failed in tests/web; the browser tests will be skipped"
  fi
fi
