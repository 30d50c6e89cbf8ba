#!/usr/bin/env bash
# check-tidy.sh [BUILD_DIR] — clang-tidy's configured checks (.clang-tidy: the naming of platform, backend,
# app and service code) over src/platform, src/backends, src/app and server/, headers included, with the build's
# compile commands. Fails on any finding. The web-only backends are compiled by emcc and are not in the native
# build's commands, so they are left out here.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
TIDY="$(command -v clang-tidy-14 || command -v clang-tidy)"
if [[ ! -f "$BUILD/compile_commands.json" ]]; then
  echo "check-tidy: $BUILD/compile_commands.json is missing: build first" >&2
  exit 2
fi
mapfile -t sources < <(python3 - "$BUILD/compile_commands.json" "$ROOT" <<'PY'
import json, os, sys
root = os.path.realpath(sys.argv[2])
dirs = [os.path.join(root, d) + os.sep for d in ("src/platform", "src/backends", "src/app", "server")]
seen = set()
for entry in json.load(open(sys.argv[1])):
    path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(tuple(dirs)) and path not in seen:
        seen.add(path)
        print(path)
PY
)
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -n 8 "$TIDY" -p "$BUILD" --quiet \
  --extra-arg=-Wno-unknown-warning-option --header-filter="^$ROOT/(src/(platform|backends|app)|server)/" 2>/dev/null | grep -E "(warning|error):" | sort -u >"$out" || true
if [[ -s "$out" ]]; then
  cat "$out"
  echo "check-tidy: $(wc -l <"$out") findings in ${#sources[@]} files"
  exit 1
fi
echo "check-tidy: ${#sources[@]} files, no findings"
